#pragma once
#include <QIcon>

namespace ff::ui {

// The converter's own icon (the player's default icon is a plain page): a
// page turning into a program, drawn at every size it is asked for.
QIcon ProgramIcon();

} // namespace ff::ui
