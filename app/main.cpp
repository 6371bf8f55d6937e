/*
 * Starts the desktop converter: application setup, carried stub registration, then the main
 * window's event loop.
 */
#include "app/MainFormUnit.h"
#include "resources/CarriedStub.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ff::ui::InitApplication(app);
    ff::registerCarriedStub();
    ff::ui::TFormMain w;
    w.show();
    return app.exec();
}
