#include "resources/CarriedStub.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelmora Folioforge Pro"));
    ff::registerCarriedStub();
    QMainWindow w;
    w.setObjectName(QStringLiteral("TFormMain"));
    w.setWindowTitle(QStringLiteral("Zelmora Folioforge Pro"));
    w.resize(800, 560);
    w.show();
    return app.exec();
}
