/*
 * Keeps rendered page images in a list ordered by recency, with a hash index from the packed page
 * and scale key to each list node. Lookups, hits and inserts therefore never search the list, and
 * eviction takes from its tail. insert() replaces any entry with the same key and then evicts
 * until the byte total fits the budget. anyForPage() scans from the front without changing the
 * order.
 */
#include "player/RenderCache.h"

#include <cmath>

namespace ff::player {

// Rounds to thousandths so scales that differ only slightly share a key. For example, 1.25 and
// 1.2504 both give 1250.
int ScaleKey(double devicePixelsPerPoint) { return int(std::lround(devicePixelsPerPoint * 1000.0)); }

RenderCache::RenderCache(qint64 budgetBytes) : m_budget(budgetBytes) {}

QImage RenderCache::find(const RenderKey& key)
{
    const auto it = m_index.find(hash(key));
    if (it == m_index.end())
        return {};
    // splice relinks the node without copying, so the iterator stored in m_index stays valid after
    // the hit moves to the front.
    m_items.splice(m_items.begin(), m_items, it->second);
    return it->second->image;
}

void RenderCache::insert(const RenderKey& key, const QImage& image)
{
    if (const auto it = m_index.find(hash(key)); it != m_index.end()) {
        // The old entry's bytes are taken off first, so a replaced image is not counted twice.
        m_bytes -= it->second->image.sizeInBytes();
        m_items.erase(it->second);
        m_index.erase(it);
    }
    m_items.push_front(Item{key, image});
    m_index[hash(key)] = m_items.begin();
    m_bytes += image.sizeInBytes();
    // Keep at least the newest image, however large.
    while (m_bytes > m_budget && m_items.size() > 1) {
        const Item& old = m_items.back();
        m_bytes -= old.image.sizeInBytes();
        m_index.erase(hash(old.key));
        m_items.pop_back();
    }
}

QImage RenderCache::anyForPage(int page) const
{
    for (const Item& i : m_items)
        if (i.key.page == page)
            return i.image;
    return {};
}

void RenderCache::clear()
{
    m_items.clear();
    m_index.clear();
    m_bytes = 0;
}

} // namespace ff::player
