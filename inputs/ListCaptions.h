#pragma once
// The duplicate test of the lists: exact, case-sensitive, against the first
// column. Each list carries a hash of its captions, kept in step with the
// list's model whoever changes it, so a test costs the same for ten items
// and for tens of thousands.
#include <QString>

class QTreeWidget;

namespace ff::inputs {

// True when an item of the list has a caption equal to the text.
bool ListViewHasCaption(const QTreeWidget* list, const QString& text);

} // namespace ff::inputs
