// The navigation tree's key index: each keyed node's serial number in the slot its key hashes to,
// brought up to date when a look-up needs it, and the look-ups of a node by key.
#include "nav_tree.h"
#include "nav_tree_parts.h"
#include "text_rules.h"

#include <algorithm>
#include <cstddef>

namespace editor {

using navtree::KeyView;

void NavTree::indexKeys() const
{
    for (int i = indexed_ + 1; i <= count(); ++i) {
        const Node& n = nodes_[static_cast<size_t>(i - 1)];
        if (!n.hasKey())
            continue;
        // A key met again keeps its first node.
        if (keyed(n.keyPrefix(), n.keyRest()) == 0)
            keyAdd(n.keyPrefix(), n.keyRest(), serialOf(i));
    }
    indexed_ = count();
}

namespace {

constexpr int kFreeSlot = 0;
constexpr int kRemovedSlot = -1;

// The same for a key whichever way it is held: its letter, then the rest, unit by unit.
size_t HashKey(char16_t prefix, QStringView rest)
{
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](char16_t c) { h = (h ^ c) * 1099511628211ull; };
    if (prefix != 0)
        mix(prefix);
    for (const QChar c : rest)
        mix(c.unicode());
    return static_cast<size_t>(h ^ (h >> 29));
}

} // namespace

int NavTree::keyed(char16_t prefix, QStringView rest) const
{
    if (keySlots_.empty())
        return 0;
    const size_t mask = keySlots_.size() - 1;
    const KeyView key(prefix, rest);
    for (size_t i = HashKey(prefix, rest) & mask;; i = (i + 1) & mask) {
        const int serial = keySlots_[i];
        if (serial == kFreeSlot)
            return 0;
        if (serial != kRemovedSlot && KeyView(nodes_[static_cast<size_t>(indexOfSerial(serial) - 1)]) == key)
            return serial;
    }
}

void NavTree::keyAdd(char16_t prefix, QStringView rest, int serial) const
{
    if ((keysUsed_ + keysRemoved_ + 1) * 2 > keySlots_.size())
        rehashKeys();
    const size_t mask = keySlots_.size() - 1;
    size_t i = HashKey(prefix, rest) & mask;
    while (keySlots_[i] > 0)
        i = (i + 1) & mask;
    if (keySlots_[i] == kRemovedSlot)
        --keysRemoved_;
    keySlots_[i] = serial;
    ++keysUsed_;
}

void NavTree::keyRemove(char16_t prefix, QStringView rest, int serial)
{
    if (keySlots_.empty())
        return;
    const size_t mask = keySlots_.size() - 1;
    for (size_t i = HashKey(prefix, rest) & mask; keySlots_[i] != kFreeSlot; i = (i + 1) & mask) {
        if (keySlots_[i] == serial) {
            keySlots_[i] = kRemovedSlot;
            --keysUsed_;
            ++keysRemoved_;
            return;
        }
    }
}

void NavTree::rehashKeys() const
{
    // A third full at most afterwards, so that the next many additions find room.
    size_t size = 16;
    while (size < (keysUsed_ + 1) * 3)
        size *= 2;
    std::vector<int> old(size, kFreeSlot);
    old.swap(keySlots_);
    keysUsed_ = 0;
    keysRemoved_ = 0;
    for (const int serial : old)
        if (serial > 0) {
            const Node& n = nodes_[static_cast<size_t>(indexOfSerial(serial) - 1)];
            keyAdd(n.keyPrefix(), n.keyRest(), serial);
        }
}

int NavTree::indexOfSerial(int serial) const
{
    if (serials_.empty())
        return serial;
    // A node never has a higher index than its serial number.
    const size_t bound = std::min(static_cast<size_t>(serial), serials_.size());
    if (bound == static_cast<size_t>(serial) && serials_[bound - 1] == serial)
        return serial;
    const auto end = serials_.begin() + static_cast<std::ptrdiff_t>(bound);
    return static_cast<int>(std::lower_bound(serials_.begin(), end, serial) - serials_.begin()) + 1;
}


int NavTree::find(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    indexKeys();
    const int serial = keyed(0, key);
    return serial == 0 ? 0 : indexOfSerial(serial);
}


int FindRegistrationNode(const NavTree& tree, const QString& number)
{
    for (int i = 1; i <= tree.count(); ++i) {
        if (KeyView(tree.node(i)).rightIs(13, number))
            return i;
    }
    return 0;
}

int FindRegionNode(const NavTree& tree, int64_t regionCode)
{
    for (int i = 1; i <= tree.count(); ++i) {
        const NavTree::Node& n = tree.node(i);
        const QString code = n.keyRest().size() >= 6 ? n.keyRest().last(6).toString() : n.key().right(6);
        if (static_cast<int64_t>(textrules::Val(code)) == regionCode)
            return i;
    }
    return 0;
}

int FindNewEntryNode(const NavTree& tree)
{
    for (int i = tree.count(); i >= 1; --i)
        if (!tree.node(i).hasKey() && tree.node(i).textView() == u"...")
            return i;
    return 0;
}

} // namespace editor
