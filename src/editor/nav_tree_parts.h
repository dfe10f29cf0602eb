#pragma once
// What the navigation tree's own source files share: its errors, its texts decoded from UTF-8
// straight into its own room, and its keys read as their letter and the rest, compared without
// building them.
#include "nav_tree.h"

#include <QUtf8StringView>
#include <cstddef>
#include <cstring>

namespace editor::navtree {

[[noreturn]] void KeyNotUnique();
[[noreturn]] void NoSuchNode();

// The text as QString::fromUtf8 decodes it (a byte-order mark at the start dropped, faulty bytes
// replaced), written to `out`, which has room for text.size() units: never more units than bytes.
// Answers the units written.
size_t DecodeUtf8(QUtf8StringView text, char16_t* out);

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

} // namespace editor::navtree
