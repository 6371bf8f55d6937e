/*
 * Opens file, font and colour dialogs through the dialogs:: calls and writes what they return into
 * the page's controls or into a font or colour value. Each picker returns early, or returns false,
 * when the dialog yields an empty path or no choice, so its target keeps its value.
 * WatermarkFontDialog keeps the font last confirmed in it between runs, and each run opens from
 * that font.
 */
#include "inputs/ImagePickers.h"

#include "util/PictureFile.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace ff::inputs {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("Pickers", text);
}

// The cursor goes back to position 0 so that a path longer than the field shows its beginning, not
// its end.
void setPath(QLineEdit* edit, const QString& path)
{
    edit->setText(path);
    edit->setCursorPosition(0);
}
} // namespace

void PickIcon(QWidget* parent, QLineEdit* Edit6)
{
    const QString file = dialogs::openFile(parent, tr("Select an icon"), kIconFilter);
    if (!file.isEmpty())
        setPath(Edit6, file);
}

void PickPicture(QWidget* parent, QLineEdit* target)
{
    const QString file = dialogs::openFile(parent, tr("Select a picture"), PictureDialogFilter());
    if (!file.isEmpty())
        setPath(target, file);
}

void PickWatermarkImage(QWidget* parent, QLineEdit* Edit37, QLabel* Label60, QLabel* Label61)
{
    const QString file = dialogs::openFile(parent, tr("Select a JPEG picture"), kJpegFilter);
    // A cancelled dialog gives an empty path: the labels and Edit37 stay as they are.
    if (file.isEmpty())
        return;
    const QImage jpeg = LoadJpeg(file);
    if (jpeg.isNull()) {
        dialogs::message(parent, QStringLiteral("Error Image file format!"));
    } else {
        Label60->setText(QStringLiteral("Width: ") + QString::number(jpeg.width()));
        Label61->setText(QStringLiteral("Height: ") + QString::number(jpeg.height()));
    }
    // The path goes in even when the JPEG failed to load; in that case the labels keep the size
    // they showed before.
    setPath(Edit37, file);
}

WatermarkFontDialog::WatermarkFontDialog() : m_last(QStringLiteral("Tahoma"))
{
    m_last.setPixelSize(11);
}

bool WatermarkFontDialog::run(QWidget* parent, FontRecord& font)
{
    // The dialog keeps no colour of its own to show: it starts from the text's.
    const auto choice = dialogs::chooseFont(parent, {m_last, ToQColor(font.colour)});
    // A cancel leaves both m_last and the record unchanged.
    if (!choice)
        return false;
    m_last = choice->font;
    // An invalid colour from the dialog means no colour was chosen, so the record's own colour is
    // applied again along with the new face.
    ApplyQFont(choice->font, choice->colour.isValid() ? choice->colour : ToQColor(font.colour), font);
    return true;
}

bool PickColour(QWidget* parent, int32_t& colour)
{
    const auto chosen = dialogs::chooseColour(parent, ToQColor(colour));
    // A cancel and an invalid colour are handled the same way: colour keeps its value and the
    // caller gets false.
    if (!chosen || !chosen->isValid())
        return false;
    colour = FromQColor(*chosen);
    return true;
}

} // namespace ff::inputs
