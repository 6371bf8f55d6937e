#pragma once
// The "Preview" buttons of the start and end pictures: the picture in the
// preview window with the panel's closing and fade settings, while the main
// window is hidden.
#include "util/SplashBackground.h"

#include <QImage>
#include <QString>

class QWidget;

namespace ff::inputs {

enum class PictureRole { Before, After }; // `Button21`, `Button13`

// The controls of one picture panel.
struct PreviewRequest {
    PictureRole role = PictureRole::Before;
    QString file;          // `Edit3` / `Edit7`
    bool autoClose = true; // `RadioButton1` / `RadioButton3` selected
    QString seconds;       // `Edit5` / `Edit8`, as typed
    bool appear = false;   // `CheckBox4` / `CheckBox9`
    bool disappear = false; // `CheckBox5` / `CheckBox10`
};

// The window's sequence settings for a request and its picture file's
// extension; an error text when the seconds are needed and are no whole number.
struct PreviewPlan {
    SplashSettings settings;
    SplashBackground background = SplashBackground::Painted;
    QString error;
};
PreviewPlan PlanPreview(const PreviewRequest& request);

// Runs the preview command; its messages go through the dialog seam. `clock`
// drives the fades (null: the wall clock). The main window is shown again on
// every way out once it was hidden.
void RunPreview(QWidget* mainWindow, const PreviewRequest& request, SplashClock* clock = nullptr);

} // namespace ff::inputs
