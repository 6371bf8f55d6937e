#pragma once
// The player's run: read the own file, set up the working folder, open the
// window. Scripted runs (tests, benchmarks, screenshots) are driven by
// environment variables:
//   FOLIOFORGE_PLAYER_REPORT=<file>      what the package holds, no window
//   FOLIOFORGE_PLAYER_STATE=<file>       the window's state once its pages show, then close
//   FOLIOFORGE_PLAYER_SCREENSHOT=<png>   a picture of the window once its pages show, then close
//
// The player reads its own file, or the one named by "--document <file>" (how
// the launcher of an output that carries the viewer's libraries starts it).
class QApplication;

namespace ff::player {

int RunPlayer(QApplication& app);

} // namespace ff::player
