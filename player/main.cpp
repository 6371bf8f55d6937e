// The player: shows the document carried at the end of its own file.
#include "player/PlayerApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return ff::player::RunPlayer(app);
}
