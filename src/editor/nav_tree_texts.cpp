// The navigation tree's texts: the blocks that hold them, one room a node, and UTF-8 decoded
// straight into that room.
#include "nav_tree.h"
#include "nav_tree_parts.h"

#include <QStringDecoder>
#include <algorithm>

namespace editor {

namespace {

// Room for the texts of a few thousand nodes, from the heap's ordinary blocks.
constexpr size_t kTextBlock = 16 * 1024;

} // namespace

// Bytes below 0x80 are one unit each and are copied as they are; the decoder is set up only when
// another byte turns up, and then overwrites what was copied.
size_t navtree::DecodeUtf8(QUtf8StringView text, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = static_cast<size_t>(text.size());
    size_t i = 0;
    for (; i < size && in[i] < 0x80; ++i) // nearly always all of it: numbers, area codes
        out[i] = in[i];
    if (i == size)
        return size;
    // Decoded whole again: a byte-order mark is dropped only at the start of the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(text.data(), text.size()));
    return static_cast<size_t>(end - reinterpret_cast<const QChar*>(out));
}

NavTree::Texts::Block NavTree::Texts::NewBlock(size_t units)
{
    // The deleter is given the unit count as well, so the block keeps the size it was allocated
    // with.
    return Block(platform::LargePagesAllocator<char16_t>().allocate(units), Free{units});
}

// Hands out consecutive units from the current block, moving on when the rest is too short: with
// 16380 of 16384 units used, a request for 10 starts the next block. Texts already handed out stay
// where they are, since blocks_ holds pointers to the blocks. A request above kTextBlock gets a
// block of its own size.
char16_t* NavTree::Texts::room(size_t size)
{
    while (block_ < blocks_.size() && used_ + size > sizes_[block_]) {
        ++block_;
        used_ = 0;
    }
    if (block_ == blocks_.size()) {
        const size_t room = std::max(size, kTextBlock);
        blocks_.push_back(NewBlock(room));
        sizes_.push_back(room);
        used_ = 0;
    }
    char16_t* out = blocks_[block_].get() + used_;
    used_ += size;
    return out;
}

// Keeps the blocks for reuse. Later calls of room() write over the old texts, so no node may still
// point to them.
void NavTree::Texts::reset()
{
    block_ = 0;
    used_ = 0;
}

void NavTree::Texts::reserve(size_t units)
{
    // Acts only before the first block exists; a small need is left to room(), which allocates
    // kTextBlock units anyway.
    if (!blocks_.empty() || units <= kTextBlock)
        return;
    blocks_.push_back(NewBlock(units));
    sizes_.push_back(units);
    block_ = 0;
    used_ = 0;
}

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

QStringView NavTree::Node::ownKey() const
{
    if (!ownKey_)
        return {};
    // The key follows whatever comes last. Text of 5 units and a separate tag of 3 put it at 8; a
    // shared tag, with tagAt_ 0 and size 5, puts it at 5.
    const char16_t* at = text_ + std::max(textSize_, tagAt_ + tagSize_);
    const qsizetype size = static_cast<qsizetype>(at[0]) | (static_cast<qsizetype>(at[1]) << 16);
    return {at + 2, size};
}

void NavTree::layTexts(Node& n, QStringView text, QStringView tag, QStringView ownKey)
{
    // A tag that reads as the text (a registration's number) is kept once.
    const bool shared = tag == text;
    const size_t textUnits = static_cast<size_t>(text.size());
    const size_t tagUnits = shared ? 0 : static_cast<size_t>(tag.size());
    // Two units in front of the key hold its length, which ownKey() reads back.
    const size_t keyUnits = ownKey.isEmpty() ? 0 : 2 + static_cast<size_t>(ownKey.size());
    const size_t total = textUnits + tagUnits + keyUnits;
    // With nothing to store the pointer is null and all sizes are 0, so the copies below touch
    // nothing.
    char16_t* const room = total != 0 ? texts_.room(total) : nullptr;
    std::copy(text.utf16(), text.utf16() + textUnits, room);
    if (!shared)
        std::copy(tag.utf16(), tag.utf16() + tagUnits, room + textUnits);
    n.text_ = room;
    n.textSize_ = static_cast<int>(text.size());
    n.tagAt_ = shared ? 0 : static_cast<int>(textUnits);
    n.tagSize_ = static_cast<int>(tag.size());
    n.ownKey_ = keyUnits != 0;
    if (n.ownKey_) {
        char16_t* const at = room + textUnits + tagUnits;
        const auto size = static_cast<quint32>(ownKey.size());
        // Low half first: a length of 70000 is stored as 4464 and 1, since 65536 + 4464 = 70000.
        at[0] = static_cast<char16_t>(size & 0xFFFF);
        at[1] = static_cast<char16_t>(size >> 16);
        std::copy(ownKey.utf16(), ownKey.utf16() + ownKey.size(), at + 2);
    }
}

// Stores the key as a reference to the text or tag where it can, with a letter in front if needed:
// key "r4711" with text "4711" keeps only the letter 'r'. Only a key that matches neither way
// takes room of its own.
void NavTree::keepTexts(Node& n, QStringView text, QStringView tag, QStringView key)
{
    n.prefix_ = 0;
    n.keyFrom_ = KeyFrom::Own;
    QStringView own;
    if (!key.isEmpty()) {
        // Taken only from a key that is not empty, as sliced(1) needs one character. A one-letter
        // key leaves an empty rest, which matches an empty text or tag.
        const QStringView rest = key.sliced(1);
        if (key == text) {
            n.keyFrom_ = KeyFrom::Text;
        } else if (key == tag) {
            n.keyFrom_ = KeyFrom::Tag;
        } else if (rest == text || rest == tag) {
            n.keyFrom_ = rest == text ? KeyFrom::Text : KeyFrom::Tag;
            n.prefix_ = key.front().unicode();
        } else {
            own = key;
        }
    }
    layTexts(n, text, tag, own);
}

// Appends a node whose key is its text or tag, with an optional letter in front. The key is
// compared with the last node's only, and a repeat answers 0; an equal key further back is not
// noticed here.
int NavTree::addInOrder(int parent, char16_t prefix, KeyFrom from, QUtf8StringView text, QUtf8StringView tag)
{
    Q_ASSERT(from != KeyFrom::Own);
    if (text.isEmpty() || tag.isEmpty())
        return addInOrder(parent, prefix, from, QString::fromUtf8(text.data(), text.size()),
                          QString::fromUtf8(tag.data(), tag.size()));
    // Decoded into one room where the tree keeps its texts, and given back when the node is not added.
    const bool same = (text.data() == tag.data() && text.size() == tag.size()) ||
                      std::string_view(text.data(), static_cast<size_t>(text.size())) ==
                          std::string_view(tag.data(), static_cast<size_t>(tag.size()));
    const size_t textBytes = static_cast<size_t>(text.size());
    const size_t tagBytes = same ? 0 : static_cast<size_t>(tag.size());
    // Asked for in bytes, because the number of units is known only after decoding and is never
    // larger.
    char16_t* const room = texts_.room(textBytes + tagBytes);
    const size_t textUnits = navtree::DecodeUtf8(text, room);
    // The tag starts right after the units actually written. "Köln" (5 bytes, 4 units) with "0221"
    // asks for 9, keeps 8 and gives 1 back.
    const size_t tagUnits = same ? textUnits : navtree::DecodeUtf8(tag, room + textUnits);
    const size_t kept = textUnits + (same ? 0 : tagUnits);
    texts_.giveBack(textBytes + tagBytes - kept);
    const QStringView keptText(room, static_cast<qsizetype>(textUnits));
    const QStringView keptTag(same ? room : room + textUnits, static_cast<qsizetype>(tagUnits));
    // Checked ahead of the parent, so a repeated key answers 0 even when the parent is unknown.
    if (!nodes_.empty() &&
        navtree::KeyView(nodes_.back()) == navtree::KeyView(prefix, from == KeyFrom::Text ? keptText : keptTag)) {
        texts_.giveBack(kept);
        return 0;
    }
    if (parent != 0 && (parent < 0 || parent > count())) {
        texts_.giveBack(kept);
        navtree::NoSuchNode(); // an unknown parent is refused before anything changes
    }
    // From here on nothing is refused, so the room stays with the node.
    Node& n = push(parent);
    n.text_ = room;
    n.textSize_ = static_cast<int>(textUnits);
    n.tagAt_ = same ? 0 : static_cast<int>(textUnits);
    n.tagSize_ = static_cast<int>(tagUnits);
    n.prefix_ = prefix;
    n.keyFrom_ = from;
    return count();
}

} // namespace editor
