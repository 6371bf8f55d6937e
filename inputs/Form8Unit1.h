#pragma once
// The folder-scan window of "Add Folders": scans a folder tree into the source
// list, showing the folder it is in, until the tree is done or "Cancle" (or the
// close box) stops it.
#include "inputs/FolderScan.h"

#include <QDialog>
#include <chrono>

class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace ff::inputs {

class TForm8 : public QDialog, private TreeScanHost {
    Q_OBJECT
public:
    explicit TForm8(QWidget* owner);

    bool stopped = false;           // set by "Cancle" and by closing the window
    QString sdirr;                  // the folder to scan, without trailing delimiters
    int j = 0;                      // 1 once a file has been added
    QTreeWidget* listview1 = nullptr; // the list that receives the files

    QLineEdit* Memo1 = nullptr;     // the folder being scanned, on one line
    QPushButton* Button1 = nullptr; // "Cancle"
    QTimer* Timer1 = nullptr;       // 100 ms, starts the scan

    void Button1Click();
    void Timer1Timer();
    void ScanFolder(const QString& folder);

    // Every entry of a scan gives pending window events their turn once this
    // much time has passed since the last (and at least twice as long as those
    // took, since the growing list takes longer to lay out); zero lets them
    // through at every entry. Processing them costs as much as reading a
    // hundred entries and lays the whole list out again, so doing it for every
    // entry of a large tree would take most of the scan's time, while a
    // few milliseconds are far below what a user notices.
    static void setEventInterval(std::chrono::microseconds interval);

    void done(int result) override;

private:
    void showFolder(const QString& folder) override;
    bool processMessages() override;
    bool hasCaption(const QString& path) override;
    void append(const QString& path) override;

    void updateFolderLine();

    std::chrono::steady_clock::time_point m_lastEvents{};
    std::chrono::steady_clock::duration m_nextEvents{};
    QString m_folder;
    bool m_folderShown = true;
};

} // namespace ff::inputs
