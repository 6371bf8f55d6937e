/*
 * Runs one background thread that renders pages from a document of its own. request replaces the
 * queue under m_mutex and wakes run, which renders one key at a time outside the lock. Finished
 * images collect in m_results until takeResults swaps them out. m_abort is polled by Poppler
 * through shouldAbort and cancels the render in flight when it is no longer wanted or the renderer
 * is destroyed.
 */
#include "player/PageRenderer.h"

#include <QVariant>
#include <utility>
#include <poppler-qt6.h>

namespace ff::player {

PageRenderer::PageRenderer(QObject* parent) : QObject(parent) {}

PageRenderer::~PageRenderer()
{
    {
        // Stopping and emptying the queue happen under the lock, so run sees both when it wakes.
        // The abort flag then cuts short a render in flight before join waits for it.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_abort = true;
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool PageRenderer::setDocument(const PdfSource& source)
{
    // A renderer holds one document, so once the thread runs, further calls are refused.
    if (m_thread.joinable())
        return false;
    m_doc = OpenDocument(source);
    if (!m_doc.usable())
        return false;
    m_doc.doc->setRenderHint(Poppler::Document::Antialiasing);
    m_doc.doc->setRenderHint(Poppler::Document::TextAntialiasing);
    m_thread = std::thread([this] { run(); });
    return true;
}

void PageRenderer::request(const QVector<RenderKey>& keys)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.assign(keys.begin(), keys.end());
        // The render in flight is cancelled only when the new list no longer wants it. Otherwise
        // it finishes and is taken out of the queue.
        if (m_busy && !keys.contains(m_current))
            m_abort = true;
        // The page in flight is not rendered twice.
        if (m_busy)
            std::erase(m_queue, m_current);
    }
    m_cv.notify_one();
}

std::vector<PageRenderer::Result> PageRenderer::takeResults()
{
    std::lock_guard lock(m_mutex);
    // m_results is left empty, so the next finished page emits resultsReady again.
    return std::exchange(m_results, {});
}

bool PageRenderer::shouldAbort(const QVariant& closure)
{
    // The closure carries this renderer's address as an integer, passed in by run.
    auto* self = reinterpret_cast<PageRenderer*>(closure.value<quintptr>());
    return self->m_abort.load(std::memory_order_relaxed);
}

void PageRenderer::run()
{
    for (;;) {
        RenderKey key;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            // m_busy is false while waiting, so request then neither aborts nor filters anything.
            // A stop wins over queued work.
            m_cv.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            key = m_queue.front();
            m_queue.pop_front();
            m_current = key;
            m_busy = true;
            // The flag is cleared under the lock for each new job, so an abort meant for the
            // previous page does not cancel this one.
            m_abort = false;
        }
        QImage image;
        if (std::unique_ptr<Poppler::Page> page = m_doc.doc->page(key.page)) {
            // scaleKey is device pixels per point times 1000, so a key of 2000 gives 2000 x 72 /
            // 1000 = 144 dots per inch.
            const double dpi = key.scaleKey * 72.0 / 1000.0;
            // The four -1 arguments ask for the whole page. Rendering runs without the lock, so
            // request can run meanwhile.
            image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                                        &PageRenderer::shouldAbort, QVariant::fromValue(quintptr(this)));
        }
        // An aborted render is dropped even if it completed, and so is a page that could not be
        // read.
        if (m_abort || image.isNull())
            continue;
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_results.empty();
            m_results.push_back({key, std::move(image)});
        }
        // Only the first waiting result emits the signal; later ones join the batch the receiver
        // will take.
        if (first)
            emit resultsReady();
    }
}

} // namespace ff::player
