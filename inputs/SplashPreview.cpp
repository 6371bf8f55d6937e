/*
 * Turns one picture panel's settings into a plan for the preview window and runs that window.
 * PlanPreview maps the close mode, hold seconds and fade boxes to SplashSettings and picks the
 * background from the file. RunPreview checks the file, hides the main window, loads the picture,
 * applies the plan to a TForm5 and runs it modally. A guard object shows the main window again
 * however RunPreview returns after the hide.
 */
#include "inputs/SplashPreview.h"

#include "inputs/Unit5.h"
#include "platform/Dialogs.h"
#include "settings/ConversionSettings.h"
#include "util/PictureFile.h"

#include <QCoreApplication>
#include <QWidget>

namespace ff::inputs {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("Preview", text);
}
} // namespace

PreviewPlan PlanPreview(const PreviewRequest& request)
{
    PreviewPlan plan;
    SplashSettings& s = plan.settings;
    // A click closes the window only when auto close is off.
    s.clickclose = !request.autoClose;
    if (request.autoClose) {
        const auto seconds = ParseHoldSeconds(request.seconds);
        if (!seconds) {
            plan.error = tr("\"Auto close after\" needs a whole number of seconds; \"%1\" is not one.").arg(request.seconds);
            // Returns at once with the error set and the settings only partly filled; RunPreview
            // then shows just the message.
            return plan;
        }
        s.closetime = *seconds;
    }
    s.firsttrans = request.appear;
    s.secondtrans = request.disappear;
    plan.background = SplashBackgroundFor(request.file);
    const QString ext = UpperExtension(request.file);
    if (ShowsWithoutFades(request.file)) {
        s.firsttrans = s.secondtrans = false;
    } else if ((ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF")) && request.role == PictureRole::Before) {
        // Only the picture before the document; the one after keeps its fades.
        s.firsttrans = s.secondtrans = false;
    }
    return plan;
}

void RunPreview(QWidget* mainWindow, const PreviewRequest& request, SplashClock* clock)
{
    auto message = [mainWindow](const QString& text) { dialogs::message(mainWindow, text); };
    if (!NamesExistingFile(request.file)) {
        message(QStringLiteral("Please select an image file!"));
        return;
    }
    // Whatever happens from here, the main window comes back.
    struct ShowAgain {
        QWidget* w;
        ~ShowAgain()
        {
            if (w)
                w->show();
        }
    } showAgain{mainWindow};
    if (mainWindow)
        mainWindow->hide();

    QString loadError;
    const QImage picture = LoadPicture(request.file, &loadError);
    if (picture.isNull()) {
        message(tr("The picture \"%1\" cannot be shown: %2").arg(request.file, loadError));
        return;
    }
    const PreviewPlan plan = PlanPreview(request);
    if (!plan.error.isEmpty()) {
        message(plan.error);
        return;
    }

    RealSplashClock wallClock;
    // A null clock falls back to wallClock. wallClock is declared before form, so it is destroyed
    // after form and outlives every use the form makes of it.
    TForm5 form(clock ? *clock : static_cast<SplashClock&>(wallClock));
    form.setPicture(picture);
    form.setBackground(plan.background);
    form.sequence().apply(plan.settings);
    form.exec();
}

} // namespace ff::inputs
