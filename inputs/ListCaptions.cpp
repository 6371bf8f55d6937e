/*
 * Attaches to each list a child QObject that counts the list's top-level first-column captions in
 * a QHash. The object is found again by its object name, so every test on the same list shares one
 * index. Row inserts and removals adjust the counts as they happen. Text edits, resets and moves
 * only mark the index dirty, and the next contains() rebuilds it from the model.
 */
#include "inputs/ListCaptions.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QTreeWidget>

namespace ff::inputs {

namespace {

// Counts rather than a set: a list filled from elsewhere may hold a caption
// twice, and removing one of them must leave the other found.
class CaptionIndex : public QObject {
public:
    // Parented to the list, the index is destroyed along with the list.
    explicit CaptionIndex(QTreeWidget* list) : QObject(list), m_model(list->model())
    {
        setObjectName(QStringLiteral("ff_caption_index"));
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
            // Child rows are ignored because only top-level captions are tested. While the index
            // is dirty, the coming recount will include these rows anyway.
            if (parent.isValid() || m_dirty)
                return;
            for (int r = first; r <= last; ++r)
                ++m_counts[caption(r)];
        });
        // Runs before the removal so that caption(r) can still read the rows that are leaving.
        connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid() || m_dirty)
                        return;
                    for (int r = first; r <= last; ++r) {
                        auto it = m_counts.find(caption(r));
                        // A caption's entry is erased when its count reaches zero, so contains()
                        // reports only captions that are still present.
                        if (it != m_counts.end() && --it.value() == 0)
                            m_counts.erase(it);
                    }
                });
        // Texts changed in place, or everything at once: recount on the next test.
        connect(m_model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& tl, const QModelIndex&, const QList<int>&) {
                    // A changed range that starts past column 0 cannot include a caption.
                    if (tl.column() == 0)
                        m_dirty = true;
                });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_dirty = true; });
        connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] { m_dirty = true; });
        // The index is built on the first test, so this count takes in the items the list already
        // holds.
        recount();
    }

    bool contains(const QString& text)
    {
        if (m_dirty)
            recount();
        return m_counts.contains(text);
    }

private:
    QString caption(int row) const { return m_model->index(row, 0).data(Qt::DisplayRole).toString(); }

    void recount()
    {
        m_counts.clear();
        const int n = m_model->rowCount();
        m_counts.reserve(n);
        for (int r = 0; r < n; ++r)
            ++m_counts[caption(r)];
        m_dirty = false;
    }

    QAbstractItemModel* m_model;
    QHash<QString, int> m_counts;
    bool m_dirty = false;
};

CaptionIndex* IndexOf(const QTreeWidget* list)
{
    // A test on a const list may still have to create and attach the index, which needs a
    // non-const parent.
    auto* l = const_cast<QTreeWidget*>(list);
    // Only CaptionIndex takes this object name.
    auto* index = l->findChild<QObject*>(QStringLiteral("ff_caption_index"), Qt::FindDirectChildrenOnly);
    return index ? static_cast<CaptionIndex*>(index) : new CaptionIndex(l);
}

} // namespace

bool ListViewHasCaption(const QTreeWidget* list, const QString& text) { return IndexOf(list)->contains(text); }

} // namespace ff::inputs
