#pragma once
// The embedded-font list of the "Embedded fonts" page and its four buttons.
#include <QObject>
#include <QStringList>

class QAbstractButton;
class QTreeWidget;
class QWidget;

namespace ff::inputs {

struct FontListControls {
    QTreeWidget* ListViewfont = nullptr;
    QAbstractButton* Button5 = nullptr;  // "Add files"
    QAbstractButton* Button17 = nullptr; // "Add folder"
    QAbstractButton* Button9 = nullptr;  // "Remove"
    QAbstractButton* Button12 = nullptr; // "Remove all"
};

class FontListController : public QObject {
    Q_OBJECT
public:
    // The buttons keep the state they have: they are first brought in line with
    // the list by its first change.
    FontListController(const FontListControls& controls, QWidget* owner);

    void Button5Click();
    void Button17Click();
    void Button9Click();
    void Button12Click();
    void UpdateFontButtons();

    // Font files dropped from the file manager, and folders one level deep.
    void addDropped(const QStringList& paths);

private:
    bool addFolderLevel(const QString& folder);

    FontListControls c;
    QWidget* m_owner;
    bool m_hadItems = false;
};

} // namespace ff::inputs
