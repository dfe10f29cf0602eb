#include "nav_tree.h"

#include "errors.h"
#include "large_pages.h"
#include "messages.h"
#include "text_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace editor {

namespace {

[[noreturn]] void KeyNotUnique()
{
    throw platform::AppError(platform::err::kKeyNotUnique, platform::kAppSource, platform::msg::KeyNotUnique({}));
}

[[noreturn]] void NoSuchNode()
{
    throw platform::AppError(platform::err::kIndexOutOfBounds, platform::kAppSource, platform::msg::IndexOutOfBounds());
}

} // namespace

namespace {

// A key as its letter (0: none) and the rest, compared without building it.
struct KeyView {
    char16_t prefix = 0;
    QStringView rest;

    explicit KeyView(const NavTree::Node& n) : prefix(n.keyPrefix()), rest(n.keyRest()) {}
    KeyView(char16_t prefix, QStringView rest) : prefix(prefix), rest(rest) {}

    qsizetype size() const { return rest.size() + (prefix != 0 ? 1 : 0); }
    // Whether the key's last n characters (all of them when it is no longer) are `tail`.
    bool rightIs(qsizetype n, QStringView tail) const
    {
        // A longer key has at least n characters after its letter.
        return size() <= n ? *this == KeyView(0, tail) : rest.last(n) == tail;
    }
    bool operator==(const KeyView& other) const
    {
        if (size() != other.size())
            return false;
        if (prefix == other.prefix)
            return SameUnits(rest, other.rest);
        if (prefix != 0 && other.prefix != 0)
            return false;
        const KeyView& bare = prefix == 0 ? *this : other;
        const KeyView& lettered = prefix == 0 ? other : *this;
        return bare.rest.front() == QChar(lettered.prefix) && SameUnits(bare.rest.sliced(1), lettered.rest);
    }

private:
    // Texts of the same length compared unit by unit, as every node is compared with the one
    // added before it.
    static bool SameUnits(QStringView a, QStringView b)
    {
        return a.empty() || std::memcmp(a.utf16(), b.utf16(), static_cast<size_t>(a.size()) * sizeof(char16_t)) == 0;
    }
};

// Room for the texts of a few thousand nodes, from the heap's ordinary blocks.
constexpr size_t kTextBlock = 16 * 1024;

// UTF-8 that QUtf8StringView::isValidUtf8() accepted, as UTF-16 (what QString::fromUtf8 gives for
// it); answers the units written.
size_t DecodeValidUtf8(const unsigned char* in, const unsigned char* end, char16_t* out)
{
    char16_t* const start = out;
    while (in < end) {
        const char32_t c = *in;
        if (c < 0x80) {
            *out++ = static_cast<char16_t>(c);
            in += 1;
        } else if (c < 0xE0) {
            *out++ = static_cast<char16_t>(((c & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else if (c < 0xF0) {
            *out++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3F));
            in += 3;
        } else {
            const char32_t code = ((c & 0x07) << 18) | ((in[1] & 0x3Fu) << 12) | ((in[2] & 0x3Fu) << 6) | (in[3] & 0x3F);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            in += 4;
        }
    }
    return static_cast<size_t>(out - start);
}

} // namespace

// ---- Texts

char16_t* NavTree::Texts::room(size_t size)
{
    while (block_ < blocks_.size() && used_ + size > sizes_[block_]) {
        ++block_;
        used_ = 0;
    }
    if (block_ == blocks_.size()) {
        const size_t room = std::max(size, kTextBlock);
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(room));
        sizes_.push_back(room);
        used_ = 0;
    }
    char16_t* out = blocks_[block_].get() + used_;
    used_ += size;
    return out;
}

const char16_t* NavTree::Texts::keep(QStringView text)
{
    const size_t size = static_cast<size_t>(text.size());
    if (size == 0)
        return nullptr;
    char16_t* out = room(size);
    std::copy(text.utf16(), text.utf16() + size, out);
    return out;
}

QStringView NavTree::Texts::keepUtf8(QUtf8StringView text)
{
    const size_t size = static_cast<size_t>(text.size());
    if (size == 0)
        return {};
    // Never more UTF-16 units than UTF-8 bytes: the room is taken first, the rest given back.
    char16_t* const out = room(size);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t units = 0;
    size_t i = 0;
    for (; i < size && in[i] < 0x80; ++i) // nearly always all of it: numbers, area codes
        out[units++] = in[i];
    if (i < size) {
        // QString::fromUtf8 drops a byte-order mark at the start.
        const bool mark = i == 0 && size >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF;
        if (!mark && QUtf8StringView(text.data() + i, text.size() - static_cast<qsizetype>(i)).isValidUtf8()) {
            units += DecodeValidUtf8(in + i, in + size, out + units);
        } else {
            // Read as Statement::text() reads it, a mark dropped and faulty bytes replaced.
            const QString decoded = QString::fromUtf8(text.data(), text.size());
            std::copy(decoded.utf16(), decoded.utf16() + decoded.size(), out);
            units = static_cast<size_t>(decoded.size());
        }
    }
    used_ -= size - units;
    return {out, static_cast<qsizetype>(units)};
}

void NavTree::Texts::unkeep(QStringView kept)
{
    // Only from the end of the block being filled; room left behind in a block before it stays
    // unused until the next reset.
    const size_t size = static_cast<size_t>(kept.size());
    if (size != 0 && size <= used_ && kept.utf16() + size == blocks_[block_].get() + used_)
        used_ -= size;
}

void NavTree::Texts::reset()
{
    block_ = 0;
    used_ = 0;
}

void NavTree::Texts::reserve(size_t units)
{
    if (!blocks_.empty() || units <= kTextBlock)
        return;
    blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
    sizes_.push_back(units);
    block_ = 0;
    used_ = 0;
    platform::AdviseLargePages(blocks_.back().get(), units * sizeof(char16_t));
}

// ---- NavTree

QString NavTree::Node::key() const
{
    const QStringView rest = keyRest();
    if (prefix_ == 0)
        return rest.toString();
    QString key(rest.size() + 1, Qt::Uninitialized);
    key[0] = QChar(prefix_);
    std::copy(rest.begin(), rest.end(), key.begin() + 1);
    return key;
}

NavTree::NavTree(const NavTree& other)
    : nodes_(other.nodes_), serials_(other.serials_), nextSerial_(other.nextSerial_), top_(other.top_),
      lists_(other.lists_), counting_(other.counting_), keySlots_(other.keySlots_), keysUsed_(other.keysUsed_),
      keysRemoved_(other.keysRemoved_), indexed_(other.indexed_),
      selected_(other.selected_), generation_(other.generation_), outOfTurn_(other.outOfTurn_)
{
    // The copied nodes still point at the other tree's texts: each gets its own.
    for (Node& n : nodes_) {
        const QStringView key(n.ownKey_, n.ownKeySize_);
        setTexts(n, n.textView(), n.tagView());
        n.ownKey_ = texts_.keep(key);
    }
}

NavTree& NavTree::operator=(const NavTree& other)
{
    if (this != &other)
        *this = NavTree(other);
    return *this;
}

void NavTree::clear()
{
    // A tree is mostly rebuilt with about as many nodes as before: room for them and their texts
    // is kept. Not for the key index, which the builders of long lists leave empty (their keys
    // arrive in order).
    nodes_.clear();
    texts_.reset();
    serials_.clear();
    nextSerial_ = 1;
    top_.clear();
    lists_.clear();
    outOfTurn_ = false;
    keySlots_ = {};
    keysUsed_ = 0;
    keysRemoved_ = 0;
    indexed_ = 0;
    selected_ = 0;
    ++generation_;
}

void NavTree::reserve(int nodes, int topLevel)
{
    const auto n = static_cast<size_t>(std::max(0, nodes));
    const Node* before = nodes_.data();
    nodes_.reserve(n);
    // A list of 100,000 registrations fills 6 MB of nodes: its first build would spend a fifth of
    // its time in page faults.
    if (nodes_.data() != before)
        platform::AdviseLargePages(nodes_.data(), nodes_.capacity() * sizeof(Node));
    counting_.reserve(n);
    top_.reserve(static_cast<size_t>(std::max(0, topLevel)));
    // A registration number is 13 units, kept once as the text and tag of its node; an area's code
    // and name are a little longer but come once for many numbers.
    constexpr size_t kUnitsPerNode = 14;
    constexpr size_t kMostUnits = size_t{1} << 24; // 32 MB: beyond, the blocks come as they fill
    texts_.reserve(std::min(n * kUnitsPerNode, kMostUnits));
}

NavTree::Node& NavTree::at(int index)
{
    if (index < 1 || index > count())
        NoSuchNode();
    return nodes_[static_cast<size_t>(index - 1)];
}

const NavTree::Node& NavTree::node(int index) const
{
    if (index < 1 || index > count())
        NoSuchNode();
    return nodes_[static_cast<size_t>(index - 1)];
}

std::span<const int> NavTree::childrenOf(int parent) const
{
    if (parent == 0)
        return top_;
    const Node& n = node(parent);
    if (n.list_ >= 0)
        return lists_[static_cast<size_t>(n.list_)];
    if (n.childCount_ == 0)
        return {};
    return {counting_.data() + (n.firstChild_ - 1), static_cast<size_t>(n.childCount_)};
}

std::vector<int>& NavTree::listOf(Node& n)
{
    if (n.list_ < 0) {
        std::vector<int> run(static_cast<size_t>(n.childCount_));
        for (int i = 0; i < n.childCount_; ++i)
            run[static_cast<size_t>(i)] = n.firstChild_ + i;
        lists_.push_back(std::move(run));
        n.list_ = static_cast<int>(lists_.size()) - 1;
        outOfTurn_ = true;
    }
    return lists_[static_cast<size_t>(n.list_)];
}

void NavTree::placeUnder(int parent, int index, int row)
{
    std::vector<int>& siblings = parent == 0 ? top_ : listOf(at(parent));
    siblings.insert(siblings.begin() + row, index);
    if (parent != 0)
        ++at(parent).childCount_;
    for (size_t r = static_cast<size_t>(row); r < siblings.size(); ++r)
        at(siblings[r]).row = static_cast<int>(r);
}

void NavTree::setTexts(Node& n, QStringView text, QStringView tag)
{
    n.text_ = texts_.keep(text);
    n.textSize_ = static_cast<int>(text.size());
    // A tag that reads as the text (a registration's number) is kept once.
    n.tag_ = tag == text ? n.text_ : texts_.keep(tag);
    n.tagSize_ = static_cast<int>(tag.size());
}

void NavTree::setKey(Node& n, QStringView key)
{
    n.prefix_ = 0;
    n.keyFrom_ = KeyFrom::Own;
    n.ownKey_ = nullptr;
    n.ownKeySize_ = 0;
    if (key.isEmpty())
        return;
    const QStringView rest = key.sliced(1);
    if (key == n.textView()) {
        n.keyFrom_ = KeyFrom::Text;
    } else if (key == n.tagView()) {
        n.keyFrom_ = KeyFrom::Tag;
    } else if (rest == n.textView() || rest == n.tagView()) {
        n.keyFrom_ = rest == n.textView() ? KeyFrom::Text : KeyFrom::Tag;
        n.prefix_ = key.front().unicode();
    } else {
        n.ownKey_ = texts_.keep(key);
        n.ownKeySize_ = static_cast<int>(key.size());
    }
}

int NavTree::add(int parent, const QString& key, const QString& text, const QString& tag)
{
    return append(parent, key, text, tag, Taken::Refuse);
}

int NavTree::addIfNew(int parent, const QString& key, const QString& text, const QString& tag)
{
    return append(parent, key, text, tag, Taken::Skip);
}

int NavTree::addInOrder(int parent, const QString& key, const QString& text, const QString& tag)
{
    if (!key.isEmpty() && !nodes_.empty() && KeyView(nodes_.back()) == KeyView(0, key))
        return 0;
    return append(parent, key, text, tag, Taken::Vouched);
}

int NavTree::addInOrder(int parent, char16_t prefix, KeyFrom from, QStringView text, QStringView tag)
{
    Q_ASSERT(from != KeyFrom::Own);
    const QStringView rest = from == KeyFrom::Text ? text : tag;
    if (prefix == 0 && rest.isEmpty()) // no key
        return addInOrder(parent, QString(), text.toString(), tag.toString());
    if (!nodes_.empty() && KeyView(nodes_.back()) == KeyView(prefix, rest))
        return 0;
    if (parent != 0)
        node(parent); // an unknown parent is refused before anything changes
    // Vouched for: indexed at the first look-up.
    Node& n = push(parent);
    setTexts(n, text, tag);
    n.prefix_ = prefix;
    n.keyFrom_ = from;
    return count();
}

int NavTree::addInOrder(int parent, char16_t prefix, KeyFrom from, QUtf8StringView text, QUtf8StringView tag)
{
    Q_ASSERT(from != KeyFrom::Own);
    if (text.isEmpty() || tag.isEmpty())
        return addInOrder(parent, prefix, from, QString::fromUtf8(text.data(), text.size()),
                          QString::fromUtf8(tag.data(), tag.size()));
    // Decoded where the tree keeps its texts, and given back when the node is not added.
    const QStringView keptText = texts_.keepUtf8(text);
    const bool same = (text.data() == tag.data() && text.size() == tag.size()) ||
                      std::string_view(text.data(), static_cast<size_t>(text.size())) ==
                          std::string_view(tag.data(), static_cast<size_t>(tag.size()));
    const QStringView keptTag = same ? keptText : texts_.keepUtf8(tag);
    const auto giveBack = [&] {
        if (!same)
            texts_.unkeep(keptTag);
        texts_.unkeep(keptText);
    };
    if (!nodes_.empty() && KeyView(nodes_.back()) == KeyView(prefix, from == KeyFrom::Text ? keptText : keptTag)) {
        giveBack();
        return 0;
    }
    if (parent != 0 && (parent < 0 || parent > count())) {
        giveBack();
        NoSuchNode(); // an unknown parent is refused before anything changes
    }
    Node& n = push(parent);
    n.text_ = keptText.utf16();
    n.textSize_ = static_cast<int>(keptText.size());
    n.tag_ = keptTag.utf16();
    n.tagSize_ = static_cast<int>(keptTag.size());
    n.prefix_ = prefix;
    n.keyFrom_ = from;
    return count();
}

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

NavTree::Node& NavTree::push(int parent)
{
    const int index = count() + 1;
    int row = 0;
    if (parent == 0) {
        row = static_cast<int>(top_.size());
        top_.push_back(index);
    } else {
        Node& p = at(parent);
        row = p.childCount_;
        if (p.list_ < 0 && (p.childCount_ == 0 || p.firstChild_ + p.childCount_ == index)) {
            if (p.childCount_ == 0) {
                p.firstChild_ = index;
                if (index != parent + 1)
                    outOfTurn_ = true;
            }
        } else {
            listOf(p).push_back(index);
        }
        ++p.childCount_;
        if (counting_.size() < static_cast<size_t>(index)) {
            const int from = static_cast<int>(counting_.size()) + 1;
            for (int i = from; i <= index; ++i)
                counting_.push_back(i);
        }
    }
    if (!serials_.empty())
        serials_.push_back(nextSerial_);
    ++nextSerial_;
    Node& n = nodes_.emplace_back();
    n.parent = parent;
    n.row = row;
    return n;
}

int NavTree::append(int parent, const QString& key, const QString& text, const QString& tag, Taken taken)
{
    if (parent != 0)
        node(parent); // an unknown parent is refused before anything changes
    const int index = count() + 1;
    if (!key.isEmpty() && taken != Taken::Vouched) {
        indexKeys();
        if (keyed(0, key) != 0) {
            if (taken == Taken::Refuse)
                KeyNotUnique();
            return 0;
        }
    }
    Node& n = push(parent);
    setTexts(n, text, tag);
    setKey(n, key);
    if (!key.isEmpty() && taken != Taken::Vouched)
        keyAdd(0, key, serialOf(index));
    if (indexed_ == index - 1 && (key.isEmpty() || taken != Taken::Vouched))
        indexed_ = index;
    return index;
}

int NavTree::insertBefore(int before, const QString& key, const QString& text, const QString& tag)
{
    const Node& sibling = node(before);
    const int parent = sibling.parent;
    const int row = sibling.row;
    indexKeys();
    if (!key.isEmpty() && keyed(0, key) != 0)
        KeyNotUnique();
    Node& n = nodes_.emplace_back();
    n.parent = parent;
    n.row = row;
    setTexts(n, text, tag);
    setKey(n, key);
    if (!serials_.empty())
        serials_.push_back(nextSerial_);
    ++nextSerial_;
    const int index = count();
    if (!key.isEmpty())
        keyAdd(0, key, serialOf(index));
    indexed_ = index;
    placeUnder(parent, index, row);
    return index;
}

int NavTree::find(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    indexKeys();
    const int serial = keyed(0, key);
    return serial == 0 ? 0 : indexOfSerial(serial);
}

void NavTree::setNode(int index, const QString& key, const QString& text, const QString& tag)
{
    indexKeys();
    Node& n = at(index);
    const QString old = n.key();
    const int serial = serialOf(index);
    if (key != old && !key.isEmpty() && keyed(0, key) != 0)
        KeyNotUnique();
    // The index reads the key from the node: the old key leaves it before the node changes.
    if (key != old && !old.isEmpty())
        keyRemove(0, old, serial);
    setTexts(n, text, tag);
    setKey(n, key);
    if (key != old && !key.isEmpty())
        keyAdd(0, key, serial);
}

void NavTree::swapTextAndTag()
{
    for (Node& n : nodes_) {
        std::swap(n.text_, n.tag_);
        std::swap(n.textSize_, n.tagSize_);
        if (n.keyFrom_ != KeyFrom::Own)
            n.keyFrom_ = n.keyFrom_ == KeyFrom::Text ? KeyFrom::Tag : KeyFrom::Text;
    }
}

void NavTree::remove(int index)
{
    const Node& gone = node(index);
    if (gone.childCount_ != 0)
        throw std::logic_error("NavTree::remove: the node has children");
    const int parent = gone.parent;
    const size_t row = static_cast<size_t>(gone.row);
    const size_t pos = static_cast<size_t>(index - 1);

    if (index <= indexed_) {
        if (gone.hasKey())
            keyRemove(gone.keyPrefix(), gone.keyRest(), serialOf(index));
        --indexed_;
    }

    if (parent != 0 && at(parent).list_ < 0) {
        // A run stays a run, one shorter: the siblings after the node move up one row.
        Node& p = at(parent);
        for (int i = index + 1; i < p.firstChild_ + p.childCount_; ++i)
            --at(i).row;
        if (--p.childCount_ == 0)
            p.firstChild_ = 0;
    } else {
        if (parent != 0)
            --at(parent).childCount_;
        std::vector<int>& siblings = parent == 0 ? top_ : listOf(at(parent));
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
        for (size_t r = row; r < siblings.size(); ++r)
            at(siblings[r]).row = static_cast<int>(r);
    }
    if (serials_.empty()) {
        // The serial numbers part from the indexes from now on.
        serials_.resize(nodes_.size());
        for (size_t i = 0; i < serials_.size(); ++i)
            serials_[i] = static_cast<int>(i) + 1;
    }
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(pos));
    serials_.erase(serials_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (serials_.empty())
        nextSerial_ = 1; // no node left, and the key index holds none: numbered afresh

    const auto follow = [index](int& n) {
        if (n > index)
            --n;
    };
    for (int& n : top_)
        follow(n);
    // When every node is at the top level no node has a parent or children to follow: a long
    // flat list is left alone.
    if (top_.size() != nodes_.size()) {
        // While every parent's children are one run right after it, a parent before the removed
        // node has its run before it too: only the nodes after it have numbers to follow.
        for (size_t i = outOfTurn_ ? 0 : pos; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            // A parent is always added before its children: only the nodes that moved can have
            // a parent that moved.
            if (i >= pos)
                follow(n.parent);
            if (n.list_ >= 0) {
                for (int& child : lists_[static_cast<size_t>(n.list_)])
                    follow(child);
            } else if (n.childCount_ != 0) {
                // A run after the node moves down whole; one that held it keeps its first index.
                follow(n.firstChild_);
            }
        }
    }
    if (selected_ == index)
        selected_ = 0;
    else
        follow(selected_);
    ++generation_;
}

void NavTree::select(int index)
{
    if (index != 0)
        node(index);
    selected_ = index;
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

// ---- The model over the tree

NavTreeModel::NavTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

NavTreeModel::Fill::Fill(NavTreeModel& model) : model_(model)
{
    model_.beginResetModel();
}

NavTreeModel::Fill::~Fill()
{
    model_.endResetModel();
    Q_EMIT model_.selectionSet(model_.tree_.selected());
}

void NavTreeModel::clear()
{
    Fill fill(*this);
    fill.tree().clear();
}

int NavTreeModel::add(int parent, const QString& key, const QString& text, const QString& tag)
{
    const int row = static_cast<int>(tree_.childrenOf(parent).size());
    if (!key.isEmpty() && tree_.find(key))
        return tree_.add(parent, key, text, tag); // refused before the view hears of it
    beginInsertRows(indexOf(parent), row, row);
    const int index = tree_.add(parent, key, text, tag);
    endInsertRows();
    return index;
}

int NavTreeModel::insertBefore(int before, const QString& key, const QString& text, const QString& tag)
{
    const NavTree::Node& sibling = tree_.node(before);
    if (!key.isEmpty() && tree_.find(key))
        return tree_.insertBefore(before, key, text, tag);
    beginInsertRows(indexOf(sibling.parent), sibling.row, sibling.row);
    const int index = tree_.insertBefore(before, key, text, tag);
    endInsertRows();
    return index;
}

void NavTreeModel::setNode(int index, const QString& key, const QString& text, const QString& tag)
{
    tree_.setNode(index, key, text, tag);
    const QModelIndex i = indexOf(index);
    Q_EMIT dataChanged(i, i);
}

void NavTreeModel::remove(int node)
{
    const NavTree::Node& gone = tree_.node(node);
    if (!tree_.childrenOf(node).empty()) {
        tree_.remove(node); // refused before the view hears of it
        return;
    }
    if (tree_.selected() == node)
        select(0);
    beginRemoveRows(indexOf(gone.parent), gone.row, gone.row);
    tree_.remove(node);
    // A model index carries its node number, which every node after the removed one has just
    // given up for one less: the indexes the view keeps (current, expanded) follow, and the
    // removed node's are dropped. In rising order, so that no index takes a number another one
    // still holds.
    QModelIndexList kept = persistentIndexList();
    std::sort(kept.begin(), kept.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.internalId() < b.internalId(); });
    QModelIndexList from, to;
    for (const QModelIndex& i : kept) {
        const int n = nodeOf(i);
        if (n < node)
            continue;
        from << i;
        to << (n == node ? QModelIndex() : createIndex(i.row(), i.column(), static_cast<quintptr>(n - 1)));
    }
    changePersistentIndexList(from, to);
    endRemoveRows();
}

void NavTreeModel::select(int index)
{
    tree_.select(index);
    Q_EMIT selectionSet(index);
}

void NavTreeModel::swapTextAndTag()
{
    tree_.swapTextAndTag();
    // One notice per level that has nodes.
    const auto notify = [this](int parent) {
        const auto& children = tree_.childrenOf(parent);
        if (!children.empty())
            Q_EMIT dataChanged(indexOf(children.front()), indexOf(children.back()));
    };
    notify(0);
    for (int i = 1; i <= tree_.count(); ++i)
        notify(i);
}

int NavTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<int>(index.internalId()) : 0;
}

QModelIndex NavTreeModel::indexOf(int node) const
{
    if (node < 1 || node > tree_.count())
        return {};
    return createIndex(tree_.node(node).row, 0, static_cast<quintptr>(node));
}

QModelIndex NavTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto& children = tree_.childrenOf(nodeOf(parent));
    if (row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QModelIndex NavTreeModel::parent(const QModelIndex& child) const
{
    const int node = nodeOf(child);
    return node == 0 ? QModelIndex() : indexOf(tree_.node(node).parent);
}

int NavTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(tree_.childrenOf(nodeOf(parent)).size());
}

int NavTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant NavTreeModel::data(const QModelIndex& index, int role) const
{
    const int node = nodeOf(index);
    if (node == 0)
        return {};
    const NavTree::Node& n = tree_.node(node);
    switch (role) {
    case Qt::DisplayRole:
        return n.text();
    case KeyRole:
        return n.key();
    case TagRole:
        return n.tag();
    default:
        return {};
    }
}

Qt::ItemFlags NavTreeModel::flags(const QModelIndex& index) const
{
    const int node = nodeOf(index);
    if (node < 1 || node > tree_.count())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return tree_.hasChildren(node) ? flags : flags | Qt::ItemNeverHasChildren;
}

} // namespace editor
