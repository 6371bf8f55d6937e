#pragma once
// How the window of a start or end picture shows its own background through
// the picture's transparent parts; the same for the converter's preview and
// the player.
#include "util/SplashSequence.h"

class QImage;
class QWidget;

namespace ff {

// Painted; clear (".PNG": the picture's alpha shows what is behind); or cut
// away where the picture is transparent (".GIF": works without a compositor too).
enum class SplashBackground { Painted, Clear, ColourKey };
SplashBackground SplashBackgroundFor(const QString& path);

// Sets up `window` for `background` around `picture` (as shown, after scaling).
void ApplySplashBackground(QWidget* window, SplashBackground background, const QImage& picture);

} // namespace ff
