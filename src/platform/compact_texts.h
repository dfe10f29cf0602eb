#pragma once
// Many short texts kept compactly: every text's UTF-8 bytes in one buffer and one end offset per
// text, so 300,000 registration numbers or findings take a few MB instead of one object each.
// Header-only: the outside components compile it without linking the program's libraries.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace platform {

class CompactTexts {
public:
    void append(QByteArrayView utf8)
    {
        bytes_.append(utf8);
        ends_.push_back(static_cast<quint32>(bytes_.size()));
    }
    void append(const QString& text) { append(QByteArrayView(text.toUtf8())); }
    void reserve(qsizetype texts) { ends_.reserve(static_cast<size_t>(texts)); }
    // Gives back what growing left unused.
    void squeeze()
    {
        bytes_.squeeze();
        ends_.shrink_to_fit();
    }
    void clear() { *this = CompactTexts(); }

    int size() const { return static_cast<int>(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }
    QByteArrayView utf8(int i) const
    {
        const auto at = static_cast<size_t>(i);
        const quint32 begin = at == 0 ? 0 : ends_[at - 1];
        return QByteArrayView(bytes_.constData() + begin, static_cast<qsizetype>(ends_[at] - begin));
    }
    QString at(int i) const { return QString::fromUtf8(utf8(i)); }

private:
    QByteArray bytes_;
    std::vector<quint32> ends_;
};

} // namespace platform
