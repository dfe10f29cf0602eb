#pragma once
// Many short texts kept compactly: their UTF-8 bytes one after another in blocks of 1 MB and one
// end offset per text, so 300,000 registration numbers or findings take a few MB instead of one
// object each. A list that grows while a window shows it never moves what it holds: a new block is
// started when one is full, and the offsets are kept in a double-ended queue, so a large list grows
// without copying itself (which at 300,000 findings froze the window for a tenth of a second).
// Header-only: the outside components compile it without linking the program's libraries.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <deque>
#include <vector>

namespace platform {

class CompactTexts {
public:
    void append(QByteArrayView utf8)
    {
        if (blocks_.empty() || blocks_.back().size() + utf8.size() > kBlock) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlock, utf8.size()));
            firstOfBlock_.push_back(size());
        }
        blocks_.back().append(utf8);
        ends_.push_back(static_cast<quint32>(blocks_.back().size()));
    }
    void append(const QString& text) { append(QByteArrayView(text.toUtf8())); }
    // Gives back what growing left unused.
    void squeeze()
    {
        if (!blocks_.empty())
            blocks_.back().squeeze();
        ends_.shrink_to_fit();
    }
    void clear() { *this = CompactTexts(); }

    int size() const { return static_cast<int>(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }
    QByteArrayView utf8(int i) const
    {
        // The block holding text i: the last one whose first text is not after it.
        const auto block = static_cast<size_t>(
            std::upper_bound(firstOfBlock_.begin(), firstOfBlock_.end(), i) - firstOfBlock_.begin() - 1);
        const auto at = static_cast<size_t>(i);
        const quint32 begin = i == firstOfBlock_[block] ? 0 : ends_[at - 1];
        return QByteArrayView(blocks_[block].constData() + begin, static_cast<qsizetype>(ends_[at] - begin));
    }
    QString at(int i) const { return QString::fromUtf8(utf8(i)); }

private:
    static constexpr qsizetype kBlock = 1 << 20;

    std::vector<QByteArray> blocks_;
    std::vector<int> firstOfBlock_; // the index of each block's first text
    std::deque<quint32> ends_;      // each text's end within its block
};

} // namespace platform
