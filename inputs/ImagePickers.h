#pragma once
// The picture pickers of the "Logo" and "Watermark" pages and the watermark's
// font and colour dialogs, all through the program's one dialog seam. Each
// acts on the page's own controls; a cancelled dialog changes nothing.
#include "platform/Dialogs.h"
#include "settings/FontDescriptor.h"

#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QWidget;

namespace ff::inputs {

// Dialog filters, as "Name|patterns" pairs.
inline const QString kIconFilter = QStringLiteral("Icons (*.ico)|*.ico;*.ICO");
inline const QString kJpegFilter = QStringLiteral("JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg");
// The picture dialog's filter is PictureDialogFilter() (util/PictureFile.h).

// `SpeedButton5`: the chosen icon's path into `Edit6`; its content is not checked.
void PickIcon(QWidget* parent, QLineEdit* Edit6);
// `SpeedButton3` and `SpeedButton6` (one shared picture dialog): the path into `Edit3` or `Edit7`.
void PickPicture(QWidget* parent, QLineEdit* target);
// `SpeedButton1`: loads the chosen file as JPEG and shows its size in
// `Label60` and `Label61`, or shows "Error Image file format!" and leaves them;
// either way the path goes into `Edit37`.
void PickWatermarkImage(QWidget* parent, QLineEdit* Edit37, QLabel* Label60, QLabel* Label61);

// `BitBtn6`'s font dialog: scalable fonts with their effects. It opens with
// the font last chosen in it (at first Tahoma, 11 pixels high), not with the
// watermark's current font.
class WatermarkFontDialog {
public:
    WatermarkFontDialog();
    // On confirmation `font` takes the chosen face, size and effects, and the
    // chosen colour where the dialog offers one (otherwise it keeps its own).
    bool run(QWidget* parent, FontRecord& font);
    const QFont& lastFont() const { return m_last; }

private:
    QFont m_last;
};

// `BitBtn8` and `BitBtn7` share one colour dialog, preset to the colour it
// changes (the font colour or the background colour of `Edit32`).
bool PickColour(QWidget* parent, int32_t& colour);

} // namespace ff::inputs
