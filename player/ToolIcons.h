#pragma once
// The tool bar's icons, drawn in the palette's text colour so they suit light
// and dark themes and stay sharp at any pixel ratio.
#include <QIcon>
#include <QString>

namespace ff::player {

// "print", "previous", "next", "zoom-out", "zoom-in", "actual-size",
// "whole-page", "fit-width", "full-screen", "exit-full-screen", "website".
QIcon ToolIcon(const QString& name);

} // namespace ff::player
