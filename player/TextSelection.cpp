/*
 * Lets the user drag across the page view to select words, paints the selection over the pages and
 * copies it as text. An event filter on the view's viewport turns a left press, followed by a move
 * past the drag distance, into selectBetween(). That maps both points to a page and word and puts
 * them in order. Word boxes come from the document's text layer as page fractions and are cached
 * per page. selectedOn() gives each page's index range to both painting and text extraction.
 */
#include "player/TextSelection.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <poppler-qt6.h>

#include <cmath>
#include <limits>

namespace ff::player {

namespace {
constexpr int kMaxCachedPages = 64;
}

TextSelection::TextSelection(PageView* view, Poppler::Document* doc, QObject* parent)
    : QObject(parent), m_view(view), m_doc(doc)
{
    setObjectName(QStringLiteral("textSelection"));
    // The filter goes on the viewport because that is where the mouse events arrive. Registering
    // as an overlay makes the view call paintPage().
    m_view->viewport()->installEventFilter(this);
    m_view->addOverlay(this);
}

TextSelection::~TextSelection()
{
    // Both registrations are undone, so the view no longer calls into this object.
    m_view->viewport()->removeEventFilter(this);
    m_view->removeOverlay(this);
}

const QVector<TextSelection::Word>& TextSelection::wordsOf(int page)
{
    auto it = m_words.find(page);
    if (it != m_words.end())
        return *it;
    // When 64 pages are cached, the whole cache is emptied instead of trimmed, so it never holds
    // more than 64 pages.
    if (m_words.size() >= kMaxCachedPages)
        m_words.clear();
    QVector<Word> words;
    // A null document or a missing page caches an empty list, so that page is not asked for again
    // until the cache is emptied.
    if (std::unique_ptr<Poppler::Page> p = m_doc ? m_doc->page(page) : nullptr) {
        const QSizeF size = p->pageSizeF();
        if (size.width() > 0 && size.height() > 0)
            for (const auto& box : p->textList()) {
                const QRectF b = box->boundingBox();
                // lineEnd is taken from the word having no next word, which marks the last word of
                // a line.
                words.append({QRectF(b.x() / size.width(), b.y() / size.height(), b.width() / size.width(),
                                     b.height() / size.height()),
                              box->text(), box->hasSpaceAfter(), box->nextWord() == nullptr});
            }
    }
    return *m_words.insert(page, words);
}

TextSelection::Place TextSelection::placeAt(QPoint pos)
{
    const auto [first, last] = m_view->visiblePages();
    if (last < first)
        return {};
    // The page under the point, or the nearest one in sight.
    int page = first;
    int best = std::numeric_limits<int>::max();
    for (int p = first; p <= last; ++p) {
        const QRect r = m_view->pageRectOnViewport(p);
        // Only vertical distance counts: 0 inside the page's rows, and otherwise the gap to its
        // top or bottom edge. The first page with the least distance wins.
        const int d = pos.y() < r.top() ? r.top() - pos.y() : pos.y() > r.bottom() ? pos.y() - r.bottom() : 0;
        if (d < best) {
            best = d;
            page = p;
        }
    }
    const QVector<Word>& words = wordsOf(page);
    // Word -1 marks a page that has no text.
    if (words.isEmpty())
        return {page, -1};
    const QRect r = m_view->pageRectOnViewport(page);
    const QPointF f((pos.x() - r.left()) / double(r.width()), (pos.y() - r.top()) / double(r.height()));
    // The word under the point; else the nearest, a line away counting far more than a word away.
    int word = 0;
    double bestD = std::numeric_limits<double>::max();
    for (int i = 0; i < words.size(); ++i) {
        const QRectF& b = words[i].box;
        const double dx = f.x() < b.left() ? b.left() - f.x() : f.x() > b.right() ? f.x() - b.right() : 0;
        const double dy = f.y() < b.top() ? b.top() - f.y() : f.y() > b.bottom() ? f.y() - b.bottom() : 0;
        // Weighting dy by 1000 makes a vertical gap outweigh nearly any horizontal one. For
        // example, a word 0.01 below counts 10, more than a word 0.9 across on the same line.
        const double d = dy * 1000 + dx;
        if (d < bestD) {
            bestD = d;
            word = i;
        }
    }
    return {page, word};
}

void TextSelection::selectBetween(QPoint from, QPoint to)
{
    Place a = placeAt(from), b = placeAt(to);
    // Orders the two ends so that m_from comes first in reading order, whichever way the drag
    // went.
    if (a.page > b.page || (a.page == b.page && a.word > b.word))
        std::swap(a, b);
    // There is nothing to select when no page was found, or when both ends are on one page without
    // text. A textless page at one end of a range over several pages is kept, with word -1.
    if (a.page < 0 || (a.page == b.page && a.word < 0)) {
        clear();
        return;
    }
    m_from = a;
    m_to = b;
    m_view->viewport()->update();
}

void TextSelection::clear()
{
    if (!hasSelection())
        return;
    m_from = m_to = {};
    m_view->viewport()->update();
}

std::pair<int, int> TextSelection::selectedOn(int page) const
{
    if (!hasSelection() || page < m_from.page || page > m_to.page)
        return {0, -1};
    // Only pages whose words are already cached count, because this const method does not load
    // them.
    const auto it = m_words.constFind(page);
    if (it == m_words.cend() || it->isEmpty())
        return {0, -1};
    // Word -1 on the first page is read as 0, and the last index is capped to the page's word
    // count.
    const int first = page == m_from.page ? std::max(0, m_from.word) : 0;
    const int last = page == m_to.page ? m_to.word : int(it->size()) - 1;
    return {first, std::min(last, int(it->size()) - 1)};
}

QString TextSelection::selectedText() const
{
    QString out;
    for (int p = m_from.page; hasSelection() && p <= m_to.page; ++p) {
        const auto [first, last] = selectedOn(p);
        if (last < first)
            continue;
        const QVector<Word>& words = m_words[p];
        // Pages are joined by a newline unless the text already ends with one.
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out += QLatin1Char('\n');
        for (int i = first; i <= last; ++i) {
            out += words[i].text;
            if (i < last)
                out += words[i].lineEnd ? QStringLiteral("\n") : words[i].spaceAfter ? QStringLiteral(" ") : QString();
        }
    }
    return out;
}

bool TextSelection::copy() const
{
    const QString text = selectedText();
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

void TextSelection::paintPage(QPainter& painter, int page, const QRect& rect)
{
    const auto [first, last] = selectedOn(page);
    if (last < first)
        return;
    const QVector<Word>& words = m_words[page];
    painter.setPen(Qt::NoPen);
    // A translucent fill, so the text stays readable under the highlight.
    painter.setBrush(QColor(48, 140, 255, 90));
    for (int i = first; i <= last; ++i) {
        const QRectF& b = words[i].box;
        // The fractions are scaled to the page rectangle the view passes in.
        painter.drawRect(QRectF(rect.left() + b.left() * rect.width(), rect.top() + b.top() * rect.height(),
                                b.width() * rect.width(), b.height() * rect.height()));
    }
}

bool TextSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            m_anchor = e->position().toPoint();
            // A new press drops any earlier selection.
            clear();
        }
        return false; // a click still follows links
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint pos = e->position().toPoint();
        // Movement below the platform's drag distance still counts as a click. Once dragging has
        // begun, every move updates the selection.
        if (!m_dragging && (pos - m_anchor).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_dragging = true;
        selectBetween(m_anchor, pos);
        // Moves during a drag are consumed so the view does not act on them as well.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_pressed = false;
        // The end of a drag is no click on a link.
        return std::exchange(m_dragging, false);
    }
    default: return false;
    }
}

} // namespace ff::player
