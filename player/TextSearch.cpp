/*
 * Runs text searches on one worker thread that opens its own copy of the document, and queues one
 * result per page for the caller to take. start() and cancel() only change the shared request
 * under m_mutex and wake the thread. The thread takes the newest search number and walks every
 * page once, wrapping round from the start page. A later start() or cancel() makes it drop the
 * page in hand and wait again. SearchMatches gathers the page results and steps between matches in
 * document order.
 */
#include "player/TextSearch.h"

#include <poppler-qt6.h>

#include <utility>

namespace ff::player {

TextSearch::TextSearch(PdfSource source, int pageCount, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_pageCount(std::max(0, pageCount))
{
}

TextSearch::~TextSearch()
{
    {
        std::lock_guard lock(m_mutex);
        // m_stop is set under the lock so the thread's wait predicate cannot miss it. The join
        // then waits for any page in progress to finish.
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int TextSearch::start(const QString& text, bool matchCase, int firstPage)
{
    int id;
    {
        std::lock_guard lock(m_mutex);
        // Each start raises the number, which is how the thread and the results tell a newer
        // search from an older one.
        id = ++m_search;
        m_text = text;
        m_matchCase = matchCase;
        // An out-of-range start page is clamped. For example, 12 with 10 pages starts at page 9.
        m_firstPage = m_pageCount > 0 ? std::clamp(firstPage, 0, m_pageCount - 1) : 0;
        m_results.clear();
    }
    // The document is opened on the search thread, at the first search.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_cv.notify_one();
    return id;
}

void TextSearch::cancel()
{
    std::lock_guard lock(m_mutex);
    ++m_search;
    // Marking the newest number as taken keeps a waiting thread asleep. A thread in the middle of
    // a search sees that its id no longer equals m_search and stops after its current page.
    m_taken = m_search; // nothing left to begin
    m_text.clear();
    m_results.clear();
}

bool TextSearch::isRunning() const
{
    std::lock_guard lock(m_mutex);
    // This is also true between start() and the thread picking the search up, while m_taken still
    // lags m_search.
    return m_busy || m_taken != m_search;
}

std::vector<TextSearch::PageResult> TextSearch::takeResults()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_results, {});
}

void TextSearch::run()
{
    OpenedDocument doc = OpenDocument(m_source);
    // If the document is not usable, every page still yields an empty result, so the search still
    // completes.
    const bool usable = doc.usable();
    for (;;) {
        int id, first;
        QString text;
        Poppler::Page::SearchFlags flags;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            m_cv.wait(lock, [this] { return m_stop || m_taken != m_search; });
            if (m_stop)
                return;
            // Only the newest request is taken; any number skipped in between is never searched.
            id = m_taken = m_search;
            text = m_text;
            first = m_firstPage;
            flags = m_matchCase ? Poppler::Page::NoSearchFlags : Poppler::Page::IgnoreCase;
            m_busy = true;
        }
        for (int k = 0; k < m_pageCount; ++k) {
            // For example, 10 pages from page 7 visits pages 7, 8, 9, 0 and so on up to 6.
            const int page = (first + k) % m_pageCount;
            PageResult r{id, page, {}};
            if (usable) {
                if (std::unique_ptr<Poppler::Page> p = doc.doc->page(page)) {
                    const QSizeF size = p->pageSizeF();
                    // Hits are divided by the page size to become fractions. A page with a zero
                    // size gives no hits instead of dividing by zero.
                    if (size.width() > 0 && size.height() > 0)
                        for (const QRectF& hit : p->search(text, flags))
                            r.hits.append(QRectF(hit.x() / size.width(), hit.y() / size.height(),
                                                 hit.width() / size.width(), hit.height() / size.height()));
                }
            }
            bool firstWaiting = false;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop || m_search != id)
                    break; // cancelled or replaced: this page's result is not wanted
                // The signal goes out only when the queue goes from empty to non-empty, so a slow
                // taker gets one notice per batch rather than one per page.
                firstWaiting = m_results.empty();
                m_results.push_back(std::move(r));
            }
            if (firstWaiting)
                emit resultsReady();
        }
    }
}

void SearchMatches::reset(int pageCount, int startPage)
{
    m_hits = QVector<QVector<QRectF>>(std::max(0, pageCount));
    m_done = QVector<bool>(std::max(0, pageCount), false);
    m_searched = m_total = 0;
    m_start = pageCount > 0 ? std::clamp(startPage, 0, pageCount - 1) : 0;
    m_current = {};
    m_wrapped = false;
}

void SearchMatches::addPage(int page, QVector<QRectF> hits)
{
    // Out-of-range and repeated pages are ignored, so the counts stay right if a page arrives
    // twice.
    if (page < 0 || page >= pageCount() || m_done[page])
        return;
    m_done[page] = true;
    ++m_searched;
    m_total += int(hits.size());
    m_hits[page] = std::move(hits);
}

const QVector<QRectF>& SearchMatches::hitsOn(int page) const
{
    static const QVector<QRectF> none;
    return page >= 0 && page < pageCount() ? m_hits[page] : none;
}

int SearchMatches::ordinal() const
{
    // The place depends on every earlier page's hits, so it is given only once all pages are in.
    if (!complete() || !m_current.valid())
        return 0;
    int n = 0;
    for (int p = 0; p < m_current.page; ++p)
        n += int(m_hits[p].size());
    // For example, pages 0 and 1 with 2 and 3 hits and a current match of {2, 0} give 6.
    return n + m_current.index + 1;
}

SearchMatches::Step SearchMatches::step(bool forward)
{
    const int n = pageCount();
    if (n == 0)
        return Step::NoMatch;
    int page = m_current.valid() ? m_current.page : m_start;
    if (!m_done[page])
        return Step::Waiting;
    // Without a current match, stand just before (forward) or after
    // (backward) the start page's matches.
    int index = m_current.valid() ? m_current.index : (forward ? -1 : int(m_hits[page].size()));
    const int next = index + (forward ? 1 : -1);
    if (next >= 0 && next < m_hits[page].size()) {
        m_current = {page, next};
        m_wrapped = false;
        return Step::Moved;
    }
    for (int s = 1; s <= n; ++s) {
        // Visits every other page once in the chosen direction and comes back to the same page
        // after n steps, where it takes the first or last match when wrapping round. An unsearched
        // page on the way stops the step with Waiting.
        const int q = forward ? (page + s) % n : (page - s + n) % n;
        if (!m_done[q])
            return Step::Waiting;
        if (m_hits[q].isEmpty())
            continue;
        m_current = {q, forward ? 0 : int(m_hits[q].size()) - 1};
        // The step has wrapped when the match lies at or before the page it moved from, going
        // forward. For example, moving from page 8 to page 2 of 10 wraps.
        m_wrapped = forward ? q <= page : q >= page;
        return Step::Moved;
    }
    return Step::NoMatch;
}

} // namespace ff::player
