/*
 * LastPositionStore keeps one INI group per output identifier and validates it on load;
 * LastPosition watches the window, applying a stored position on the first Show and saving the
 * current one on Close or application quit, at most once. current() and apply() convert scroll bar
 * values to page-relative fractions and back, so a saved spot survives a change of window size or
 * zoom.
 */
#include "player/LastPosition.h"

#include "player/PageView.h"
#include "player/PlayerWindow.h"
#include "player/PrintCountStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSettings>

#include <cmath>

namespace ff::player {

namespace {
QString groupFor(const QString& identifier)
{
    // Keys the group through PrintCountStore::settingsName, so both stores name an output alike in
    // the shared file.
    return QStringLiteral("lastposition/") + PrintCountStore::settingsName(identifier);
}

std::optional<ZoomMode> modeNamed(const QString& name)
{
    // An unknown name gives nullopt, which makes load() reject the whole entry.
    for (ZoomMode m : {ZoomMode::ActualSize, ZoomMode::WholePage, ZoomMode::FitWidth, ZoomMode::Custom})
        if (ZoomModeName(m) == name)
            return m;
    return std::nullopt;
}
} // namespace

LastPositionStore::LastPositionStore(QString file) : m_file(std::move(file)) {}

LastPositionStore::LastPositionStore() : m_file(PrintCountStore::settingsFile()) {}

std::optional<ViewPosition> LastPositionStore::load(const QString& identifier) const
{
    if (identifier.trimmed().isEmpty())
        return std::nullopt;
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(groupFor(identifier));
    bool okPage = false, okTop = false, okLeft = false, okZoom = false;
    ViewPosition v;
    v.page = s.value(QStringLiteral("page")).toInt(&okPage);
    v.top = s.value(QStringLiteral("top")).toDouble(&okTop);
    // Left defaults to 0 when absent; every other numeric key must be present and readable.
    v.left = s.value(QStringLiteral("left"), 0).toDouble(&okLeft);
    v.zoom = s.value(QStringLiteral("zoom")).toDouble(&okZoom);
    const auto mode = modeNamed(s.value(QStringLiteral("mode")).toString());
    // Anything other than the text "1" reads as false.
    v.thumbnails = s.value(QStringLiteral("thumbnails")).toString() == QLatin1String("1");
    if (!okPage || !okTop || !okLeft || !okZoom || !mode || v.page < 0 || !std::isfinite(v.top) ||
        !std::isfinite(v.left) || !std::isfinite(v.zoom) || v.zoom <= 0)
        return std::nullopt;
    v.mode = *mode;
    // Readable values are clamped, not rejected: top 1.3 becomes 1.0, zoom 50 becomes 20.
    v.top = std::clamp(v.top, 0.0, 1.0);
    v.left = std::clamp(v.left, 0.0, 1.0);
    v.zoom = std::clamp(v.zoom, 0.05, 20.0);
    return v;
}

void LastPositionStore::save(const QString& identifier, const ViewPosition& v) const
{
    if (identifier.trimmed().isEmpty())
        return;
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(groupFor(identifier));
    s.setValue(QStringLiteral("page"), v.page);
    s.setValue(QStringLiteral("top"), QString::number(v.top, 'f', 4));
    s.setValue(QStringLiteral("left"), QString::number(v.left, 'f', 4));
    s.setValue(QStringLiteral("mode"), ZoomModeName(v.mode));
    s.setValue(QStringLiteral("zoom"), QString::number(v.zoom, 'f', 4));
    s.setValue(QStringLiteral("thumbnails"), v.thumbnails ? QStringLiteral("1") : QStringLiteral("0"));
    s.endGroup();
    // Written at once, since save may run from aboutToQuit with no later chance.
    s.sync();
}

LastPosition::LastPosition(PlayerWindow* window, LastPositionStore store, QString identifier)
    : QObject(window), m_window(window), m_store(std::move(store)), m_identifier(std::move(identifier))
{
    m_window->installEventFilter(this);
    // Ended from outside (logout, a signal): the window gets no close event.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LastPosition::save);
}

LastPosition::~LastPosition() = default;

ViewPosition LastPosition::current(const PlayerWindow* window)
{
    const PageView* v = window->pageView();
    ViewPosition p;
    const int y = v->verticalScrollBar()->value();
    // A negative result from pageAt is treated as the first page.
    p.page = std::max(0, v->layout().pageAt(y));
    QRect r = v->layout().pageRect(p.page);
    if (y > r.bottom() && p.page + 1 < v->pageCount())
        r = v->layout().pageRect(++p.page); // in the gap above the next page: that page's start
    // E.g. a page at y 1000, 800 high, with the scroll bar at 1200 gives top 0.25.
    p.top = r.height() > 0 ? std::clamp(double(y - r.top()) / r.height(), 0.0, 1.0) : 0.0;
    const int width = v->layout().contentSize().width();
    p.left = width > 0 ? std::clamp(double(v->horizontalScrollBar()->value()) / width, 0.0, 1.0) : 0.0;
    p.mode = v->zoomMode();
    p.zoom = v->zoom();
    p.thumbnails = window->thumbnailsShown();
    return p;
}

void LastPosition::apply(PlayerWindow* window, const ViewPosition& p)
{
    PageView* v = window->pageView();
    window->setThumbnailsShown(p.thumbnails);
    // Fitted modes recompute their zoom from the current viewport instead of the saved number.
    if (p.mode == ZoomMode::Custom)
        v->setZoom(p.zoom);
    else
        v->setZoomMode(p.mode);
    // Clamped so a position saved for a longer document opens on the last page.
    v->goToPage(std::clamp(p.page, 0, std::max(0, v->pageCount() - 1)), p.top);
    // Set after zoom and page so the content width is the one at the restored zoom.
    v->horizontalScrollBar()->setValue(int(std::lround(p.left * v->layout().contentSize().width())));
}

void LastPosition::save()
{
    // m_saved keeps a Close followed by aboutToQuit to one write.
    if (m_saved || !m_shown)
        return; // never shown: nothing was read
    m_saved = true;
    m_store.save(m_identifier, current(m_window));
}

bool LastPosition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show && !m_shown) {
            // The page column has its size by now, so fitted zooms come out right.
            m_shown = true;
            if (const auto p = m_store.load(m_identifier)) {
                apply(m_window, *p);
                m_restored = true;
            }
        } else if (event->type() == QEvent::Close) {
            save();
        }
    }
    // Events are never consumed, so the window still handles Show and Close itself.
    return QObject::eventFilter(watched, event);
}

} // namespace ff::player
