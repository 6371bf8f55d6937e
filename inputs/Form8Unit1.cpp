#include "inputs/Form8Unit1.h"

#include "inputs/ListCaptions.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace ff::inputs {

namespace {
std::chrono::microseconds g_eventInterval = std::chrono::milliseconds(10);
}

void TForm8::setEventInterval(std::chrono::microseconds interval) { g_eventInterval = interval; }

TForm8::TForm8(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Form8"));
    setFixedSize(430, 144);

    Memo1 = new QLineEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrame(false);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setGeometry(16, 24, 398, 40);
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    Memo1->setPalette(p);

    Button1 = new QPushButton(QStringLiteral("Cancle"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(172, 96, 86, 28);
    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm8::Timer1Timer);
}

void TForm8::Button1Click() { stopped = true; }

void TForm8::done(int result)
{
    stopped = true;
    QDialog::done(result);
}

void TForm8::Timer1Timer()
{
    j = 0;
    Timer1->stop();
    // "Cancle" pressed before the scan began still cancels it.
    const bool cancelledEarly = stopped;
    stopped = false;
    if (!sdirr.isEmpty() && !cancelledEarly)
        ScanFolder(sdirr);
    updateFolderLine();
    close();
    stopped = false;
}

void TForm8::ScanFolder(const QString& folder) { ScanFolderTree(folder, *this); }

void TForm8::showFolder(const QString& folder)
{
    // The line is laid out when the window gets to repaint, not for every folder
    // passed on the way.
    m_folder = folder;
    m_folderShown = false;
}

void TForm8::updateFolderLine()
{
    if (m_folderShown)
        return;
    Memo1->setText(m_folder);
    Memo1->setToolTip(m_folder);
    m_folderShown = true;
}

bool TForm8::processMessages()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastEvents >= m_nextEvents) {
        updateFolderLine();
        QApplication::processEvents();
        m_lastEvents = std::chrono::steady_clock::now();
        // A long list takes longer to lay out again: the scan keeps at least
        // two thirds of its time for itself however long that gets.
        if (g_eventInterval.count() > 0)
            m_nextEvents = std::max<std::chrono::steady_clock::duration>(g_eventInterval, 2 * (m_lastEvents - now));
    }
    return stopped;
}

bool TForm8::hasCaption(const QString& path) { return listview1 && ListViewHasCaption(listview1, path); }

void TForm8::append(const QString& path)
{
    if (!listview1)
        return;
    new QTreeWidgetItem(listview1, QStringList{path});
    j = 1;
}

} // namespace ff::inputs
