// Pictures of the converter's main window, one per page, and of its About
// box. Run under an X server (make screenshots uses Xvfb); writes
// <folder>/main-<page>.png and <folder>/about.png. Stored defaults are not
// read: the window starts over an empty defaults folder.
#include "app/MainFormUnit.h"
#include "app/unitFormABOUT.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

bool save(QWidget* w, const QString& path)
{
    QApplication::processEvents();
    QPixmap shot;
    if (QScreen* s = w->screen(); s && QGuiApplication::platformName() == QLatin1String("xcb"))
        shot = s->grabWindow(w->winId());
    if (shot.isNull())
        shot = w->grab();
    const bool ok = shot.save(path);
    std::printf("%s: %s\n", qPrintable(path), ok ? "ok" : "FAILED");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    ff::ui::InitApplication(app);
    const QString outDir = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs")).absolutePath();
    QDir().mkpath(outDir);

    ff::ui::TFormMain w;
    // A session in progress: two documents, an output folder, the panels open.
    ff::ConversionSettings s = w.settings();
    s.sourcefiles = {QStringLiteral("/home/author/Documents/Annual report 2026.pdf"),
                     QStringLiteral("/home/author/Documents/Product catalogue.pdf")};
    s.outputfolder = QStringLiteral("/home/author/Published/");
    s.useicon = true;
    s.showimagebefore = true;
    s.embedfonts = true;
    s.watertype = 1;
    s.allowapprun = true;
    w.applySettings(s);
    w.show();

    int failures = 0;
    const char* names[] = {"conversion", "common", "logo", "fonts", "watermark", "exclusion"};
    QTimer::singleShot(300, &w, [&] {
        for (int i = 0; i < w.PageControl1->count(); ++i) {
            w.PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            QThread::msleep(100);
            failures += !save(&w, outDir + QStringLiteral("/main-%1.png").arg(QLatin1String(names[i])));
        }
        ff::ui::TAboutBox about(&w);
        about.show();
        QTimer::singleShot(300, &about, [&] {
            failures += !save(&about, outDir + QStringLiteral("/about.png"));
            about.close();
            app.quit();
        });
        about.exec();
    });
    app.exec();
    return failures ? 1 : 0;
}
