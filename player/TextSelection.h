#pragma once
// Text selected by dragging over the pages, in reading order, and copied to
// the clipboard. Only made when the output allows copies: an output that
// blocks screen copies gets no selection and no copy at all.
#include "player/PageView.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QVector>

namespace Poppler {
class Document;
}

namespace ff::player {

class TextSelection : public QObject, public PageOverlay {
    Q_OBJECT
public:
    // `doc` is the window's document (this thread's); both must outlive the selection.
    TextSelection(PageView* view, Poppler::Document* doc, QObject* parent = nullptr);
    ~TextSelection() override;

    // Selects the words from one viewport point to another.
    void selectBetween(QPoint from, QPoint to);
    void clear();
    bool hasSelection() const { return m_from.page >= 0; }
    QString selectedText() const;
    // Puts the selected text on the clipboard; false when nothing is selected.
    bool copy() const;

    void paintPage(QPainter& painter, int page, const QRect& rect) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Word {
        QRectF box; // page fractions
        QString text;
        bool spaceAfter = false;
        bool lineEnd = false;
    };
    struct Place {
        int page = -1;
        int word = -1;
    };
    const QVector<Word>& wordsOf(int page);
    Place placeAt(QPoint viewportPos);
    // The selected words of a page: [first, last], or {0, -1}.
    std::pair<int, int> selectedOn(int page) const;

    PageView* m_view;
    Poppler::Document* m_doc;
    QHash<int, QVector<Word>> m_words;
    Place m_from, m_to; // in reading order
    QPoint m_anchor;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace ff::player
