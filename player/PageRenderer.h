#pragma once
// Renders pages off the user-interface thread. Holds a document of its own,
// so the window's document is never shared. A new request replaces the
// waiting ones and aborts a render in flight that is no longer wanted.
// Finished pages wait until taken: resultsReady() says there are some, and a
// window may also take them just before it paints, so a page finished while
// the window was still being built shows in its very first frame.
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
    struct Result {
        RenderKey key;
        QImage image;
    };
    std::vector<Result> takeResults();

signals:
    // Emitted from the render thread when results start to wait.
    void resultsReady();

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
    std::vector<Result> m_results;
};

} // namespace ff::player
