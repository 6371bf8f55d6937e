#pragma once
// The source PDF list of the "conversion" page and its output folder field:
// "Add files", "Add Folder", "Add Folders", "Remove", "Remove All" and the
// output folder picker. The page owns the controls; this gives them their
// behaviour.
#include <QObject>
#include <QStringList>

class QAbstractButton;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace ff::inputs {

struct SourceListControls {
    QTreeWidget* ListView1 = nullptr;
    QAbstractButton* bitb1 = nullptr;   // "Add files"
    QAbstractButton* bitb2 = nullptr;   // "Add Folder"
    QAbstractButton* BitBtn9 = nullptr; // "Add Folders"
    QAbstractButton* bitb3 = nullptr;   // "Remove"
    QAbstractButton* bitb4 = nullptr;   // "Remove All"
    QLineEdit* Edit2 = nullptr;         // output folder
    QAbstractButton* SpeedButton2 = nullptr;
};

class SourceListController : public QObject {
    Q_OBJECT
public:
    // The window of `owner` owns the dialogs and the folder-scan window.
    SourceListController(const SourceListControls& controls, QWidget* owner);

    void bitb1Click();
    void bitb2Click();
    void BitBtn9Click();
    void bitb3Click();
    void bitb4Click();
    void SpeedButton2Click();
    void UpdateSourceButtons();

    // Files and folders dropped from the file manager: PDF files as "Add files"
    // takes them, each folder one level deep as "Add Folder".
    void addDropped(const QStringList& paths);

private:
    // Appends the folder's PDF files; true when any was appended.
    bool addFolderLevel(const QString& folder);

    SourceListControls c;
    QWidget* m_owner;
};

} // namespace ff::inputs
