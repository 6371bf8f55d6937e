#pragma once
// Finds text in the document page by page, on a thread of its own with a
// document of its own, so a long document never holds up the window. A new
// search stops the one before; destroying the object cancels and waits.
// Results wait until taken: resultsReady() says there are some.
#include "player/PdfSource.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ff::player {

class TextSearch : public QObject {
    Q_OBJECT
public:
    TextSearch(PdfSource source, int pageCount, QObject* parent = nullptr);
    ~TextSearch() override;

    // Searches every page once, from `firstPage` to the end, then from the
    // first page round to where it began. Returns the search's number.
    int start(const QString& text, bool matchCase, int firstPage);
    // Stops the search in flight; its remaining results are dropped.
    void cancel();
    // A search is being worked on.
    bool isRunning() const;
    int pageCount() const { return m_pageCount; }

    struct PageResult {
        int search = 0;        // the number start() gave
        int page = -1;
        QVector<QRectF> hits;  // page fractions (0..1 from the top left), in reading order
    };
    std::vector<PageResult> takeResults();

signals:
    // Emitted from the search thread when results start to wait.
    void resultsReady();

private:
    void run();

    PdfSource m_source;
    int m_pageCount;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_busy = false;
    int m_search = 0;      // the latest search
    int m_taken = -1;      // the search the thread has begun
    QString m_text;
    bool m_matchCase = false;
    int m_firstPage = 0;
    std::vector<PageResult> m_results;
};

// The matches of one search as its pages come in, and the steps from match
// to match. Pages not yet searched hold a step back until they are.
class SearchMatches {
public:
    struct Match {
        int page = -1;
        int index = -1;
        bool valid() const { return page >= 0; }
        bool operator==(const Match&) const = default;
    };
    enum class Step { Moved, Waiting, NoMatch };

    // A fresh search of `pageCount` pages that starts at `startPage`.
    void reset(int pageCount, int startPage);
    void addPage(int page, QVector<QRectF> hits);

    int pageCount() const { return int(m_hits.size()); }
    int searchedPages() const { return m_searched; }
    bool complete() const { return m_searched == pageCount(); }
    int total() const { return m_total; }
    const QVector<QRectF>& hitsOn(int page) const;
    Match current() const { return m_current; }
    // The current match's place among all (from 1), once every page is searched; 0 before.
    int ordinal() const;
    // Whether the last step went past the end (forward) or the start (backward).
    bool wrapped() const { return m_wrapped; }

    // To the next (or previous) match after the current one; without a
    // current match, the first one from the start page on (or the last one
    // up to the end of the start page).
    Step step(bool forward);

private:
    QVector<QVector<QRectF>> m_hits;
    QVector<bool> m_done;
    int m_searched = 0;
    int m_total = 0;
    int m_start = 0;
    Match m_current;
    bool m_wrapped = false;
};

} // namespace ff::player
