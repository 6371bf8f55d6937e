#pragma once
// Where a watermark goes and how it is drawn, for the screen and for paper
// alike. Coordinates are logical pixels of an area (the page column on screen,
// a page on paper) with its top left at 0,0.
#include "player/FeatureOptions.h"

#include <QImage>
#include <QRect>

class QPainter;
class QRandomGenerator;

namespace ff::player {

// The watermark's pixels are 1/96 inch, as on a screen at actual size.
constexpr double kWatermarkDpi = 96.0;
// Seconds between the moves of a watermark placed at random.
constexpr int kRandomWatermarkSeconds = 3;

class Watermark {
public:
    Watermark() = default;
    // `imageBytes` is the carried picture of the image form.
    Watermark(const WatermarkOptions& options, const QByteArray& imageBytes);

    bool isActive() const;
    const WatermarkOptions& options() const { return m_options; }
    const QImage& image() const { return m_image; }
    bool hasAddress() const { return !m_options.address.trimmed().isEmpty(); }

    // The box in an area of the given size; a random placement draws its place
    // from `rng` (null: the global generator).
    QRect boxIn(QSize area, QRandomGenerator* rng = nullptr) const;
    // Draws the watermark into `box`. `logicalDpi` ties the font's point size
    // to the painter's logical pixels.
    void paint(QPainter& painter, const QRect& box, double logicalDpi) const;
    // Draws it on a printed page, `page` being the page's place in device
    // pixels at `dotsPerInch`: in the same place on the page as on a screen
    // showing the page at actual size from its top left corner.
    void paintOnPage(QPainter& painter, const QRect& page, double dotsPerInch) const;

private:
    WatermarkOptions m_options;
    QImage m_image;
};

// The picture of the image form: decoded as JPEG whatever the carried file
// was called; other picture formats are still recognised by their content.
QImage DecodeWatermarkImage(const QByteArray& bytes);

} // namespace ff::player
