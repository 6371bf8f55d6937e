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

    // Pending window events are let through at every entry of a scan, at most
    // this often; zero lets them through every time. Processing them costs as
    // much as reading a hundred entries, so a scan that did it for every entry
    // of a large tree would spend nearly all its time there, while a few
    // milliseconds are far below what a user notices.
    static void setEventInterval(std::chrono::microseconds interval);

    void done(int result) override;

private:
    void showFolder(const QString& folder) override;
    bool processMessages() override;
    bool hasCaption(const QString& path) override;
    void append(const QString& path) override;

    std::chrono::steady_clock::time_point m_lastEvents{};
};

} // namespace ff::inputs
