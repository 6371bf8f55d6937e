#include "app/unitFormABOUT.h"

#include "app/ProgramIcon.h"
#include "util/Maker.h"
#include "util/Version.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ff::ui {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // The customize hint with only the title, system menu and close hints leaves a title bar with
    // just a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(374, 205);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 358, 153);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(16, 16, 32, 32);
    // Rendered at the dialog's device pixel ratio so the 32 by 32 icon stays sharp on high-DPI
    // screens.
    ProgramIcon->setPixmap(ui::ProgramIcon().pixmap(QSize(32, 32), devicePixelRatio()));

    // The name comes from QApplication::applicationName, so it shows whatever the running
    // application set.
    ProductName = new QLabel(QApplication::applicationName(), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    ProductName->setGeometry(64, 18, 280, 18);

    Version = new QLabel(QStringLiteral("Version: ") + QString::fromLatin1(version::kText), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(64, 44, 280, 16);

    Copyright = new QLabel(QString::fromLatin1(maker::kCopyright), Panel1);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setGeometry(64, 110, 280, 16);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(150, 170, 75, 25);
    // The default button, so Enter closes the box.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick() { accept(); }

} // namespace ff::ui
