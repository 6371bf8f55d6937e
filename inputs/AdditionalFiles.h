#pragma once
// The additional-file list of the "conversion" page ("Name", "Full Name",
// "Size(KB)") with its buttons, and the window's name list kept in step with it.
#include <QObject>
#include <QStringList>

class QAbstractButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ff::inputs {

// The row of one additional file: its name, its full path and its size in
// kilobytes, as it is when the row is made.
QTreeWidgetItem* MakeAdditionalFileItem(const QString& path);

struct AdditionalFileControls {
    QTreeWidget* ListView2 = nullptr;
    QAbstractButton* Button30 = nullptr; // "Add files"
    QAbstractButton* Button29 = nullptr; // "Remove"
    QAbstractButton* Button31 = nullptr; // "Remove all"
};

class AdditionalFilesController : public QObject {
    Q_OBJECT
public:
    // The window of `owner` owns the file dialog. `listviewstring2` is the
    // window's name list; it must outlive the list.
    AdditionalFilesController(const AdditionalFileControls& controls, QStringList& listviewstring2, QWidget* owner);

    void Button30Click();
    void Button29Click();
    void Button31Click();
    void ListView2SelectItem();

    // Adds one file by the rules of "Add files"; false when it was skipped
    // (no such file, or a file of that name is listed).
    bool addFile(const QString& path);
    // Files dropped from the file manager; folders are passed over.
    void addDropped(const QStringList& paths);

private:
    AdditionalFileControls c;
    QStringList& m_names;
    QWidget* m_owner;
};

} // namespace ff::inputs
