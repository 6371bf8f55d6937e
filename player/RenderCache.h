#pragma once
// Rendered pages kept for reuse, least recently used dropped first once the
// byte budget is spent.
#include <QImage>
#include <list>
#include <unordered_map>

namespace ff::player {

struct RenderKey {
    int page = 0;
    int scaleKey = 0; // device pixels per point times 1000
    bool operator==(const RenderKey&) const = default;
};
int ScaleKey(double devicePixelsPerPoint);

class RenderCache {
public:
    explicit RenderCache(qint64 budgetBytes = 256LL << 20);

    // Null image when absent; a hit becomes the most recent.
    QImage find(const RenderKey& key);
    void insert(const RenderKey& key, const QImage& image);
    // Any rendering of the page (the most recent), to stand in while the
    // wanted scale is rendered.
    QImage anyForPage(int page) const;
    bool contains(const RenderKey& key) const { return m_index.count(hash(key)) != 0; }
    void clear();
    qint64 bytes() const { return m_bytes; }
    int size() const { return int(m_items.size()); }

private:
    struct Item {
        RenderKey key;
        QImage image;
    };
    static quint64 hash(const RenderKey& k) { return (quint64(quint32(k.page)) << 32) | quint32(k.scaleKey); }

    qint64 m_budget;
    qint64 m_bytes = 0;
    std::list<Item> m_items; // most recent first
    std::unordered_map<quint64, std::list<Item>::iterator> m_index;
};

} // namespace ff::player
