#pragma once
// Renders pages off the user-interface thread. Holds a document of its own,
// loaded from the same bytes, so the window's document is never shared.
// A new request replaces the waiting ones and aborts a render in flight that
// is no longer wanted; results come back through rendered().
#include "player/PdfSource.h"
#include "player/RenderCache.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace Poppler {
class Document;
}

namespace ff::player {

class PageRenderer : public QObject {
    Q_OBJECT
public:
    explicit PageRenderer(QObject* parent = nullptr);
    ~PageRenderer() override;

    // Opens the document and starts the render thread. False when it does
    // not open as a document.
    bool setDocument(const PdfSource& source);
    // Wanted renders, most urgent first (scaleKey: device pixels per point x 1000).
    void request(const QVector<RenderKey>& keys);

signals:
    void rendered(int page, int scaleKey, const QImage& image);

private:
    void run();
    static bool shouldAbort(const QVariant& closure);

    OpenedDocument m_doc;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<RenderKey> m_queue;
    bool m_stop = false;
    bool m_busy = false;
    RenderKey m_current;
    std::atomic<bool> m_abort{false};
};

} // namespace ff::player
