#pragma once
// The find bar: Ctrl+F opens it, Enter and F3 go to the next match, Shift+Enter
// and Shift+F3 to the previous one, Esc closes it. Every match on the pages
// in sight is highlighted and the current one is scrolled into view. The
// search runs on a thread of its own (TextSearch); closing the bar stops it.
#include "player/PageView.h"
#include "player/TextSearch.h"

#include <QTimer>
#include <QToolBar>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ff::player {

class FindBar : public QToolBar, public PageOverlay {
    Q_OBJECT
public:
    // `view` must outlive the bar; the search opens its own document from `source`.
    FindBar(PageView* view, const PdfSource& source, QWidget* parent = nullptr);
    ~FindBar() override;

    // Shows the bar with its text selected, ready to type.
    void open();
    // Hides the bar, stops the search and removes the highlights.
    void closeBar();
    // Searches for `text` now, as if typed and confirmed.
    void find(const QString& text);
    void findNext();
    void findPrevious();

    QLineEdit* field() const { return m_field; }
    const SearchMatches& matches() const { return m_matches; }
    const TextSearch& search() const { return m_search; }
    QString statusText() const;

    void paintPage(QPainter& painter, int page, const QRect& rect) override;

signals:
    // The current match changed and is in view.
    void matchShown(int page);
    // Every page has been searched (also when nothing matched).
    void searchFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSearch();
    void takeResults();
    void step(bool forward);
    void tryPending();
    void updateStatus();

    enum class Pending { None, Next, Previous };

    PageView* m_view;
    TextSearch m_search;
    SearchMatches m_matches;
    int m_searchId = 0;
    QString m_searchedText;
    bool m_searchedCase = false;
    bool m_active = false; // a search of the field's text has begun
    Pending m_pending = Pending::None;
    bool m_noMatch = false;
    bool m_lastForward = true;
    QTimer m_typing;
    QLineEdit* m_field = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace ff::player
