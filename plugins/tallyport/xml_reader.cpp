#include "xml_reader.h"

#include "registration_shape.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace tallyport {

qsizetype FileShape::rowsOf(const QString& table) const
{
    for (const auto& [name, count] : tables)
        if (name == table)
            return count;
    return 0;
}

namespace {

// The file's bytes as the XML reader asks for them, straight from the disk, beating before each
// piece: even one long value keeps the caller's window alive. A stop ends the data, so the reader
// fails at once. The bytes are checked as UTF-8 on their way (the reader would put replacement
// characters in place of bytes that are not), and a file that grows past the limit while it is
// read is refused as one that started larger.
class FileFeed : public QIODevice {
public:
    explicit FileFeed(const QString& path) : file_(path) {}
    bool openFile()
    {
        if (!file_.open(QIODevice::ReadOnly) || file_.size() > regshape::kLargestXmlFileBytes)
            return false;
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool fileTooLarge() const { return file_.size() > regshape::kLargestXmlFileBytes; }
    // Whether the bytes were UTF-8 to the end (a sequence cut at the end of the file is not) and the
    // file was read whole.
    bool sound() const { return !failed_ && !utf8_.hasError() && !cutAtTheEnd(); }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        if (failed_ || stopWanted())
            return -1;
        const qint64 n = file_.read(data, size);
        if (n < 0 || file_.error() != QFileDevice::NoError || (read_ += n) > regshape::kLargestXmlFileBytes) {
            failed_ = true;
            return -1;
        }
        (void)utf8_(QByteArrayView(data, n));
        tail_ = (tail_ + QByteArray(data + n - std::min<qint64>(n, 3), std::min<qint64>(n, 3))).right(3);
        if (utf8_.hasError()) {
            failed_ = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return failed_ ? 0 : file_.bytesAvailable() + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return failed_ || file_.atEnd(); }

private:
    // Whether the last bytes open a sequence the file never completes (the decoder keeps such bytes
    // for the next piece, which never comes).
    bool cutAtTheEnd() const
    {
        for (qsizetype i = tail_.size() - 1; i >= 0; --i) {
            const auto b = static_cast<unsigned char>(tail_[i]);
            if (b < 0x80)
                return false;
            if (b >= 0xC0) {
                const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                return tail_.size() - i < length;
            }
        }
        return false;
    }

    QFile file_;
    QByteArray tail_;
    qint64 read_ = 0;
    bool failed_ = false;
    QStringDecoder utf8_{QStringConverter::Utf8};
};

// A long text copied a piece at a time, beating between pieces: the reader hands a value over whole,
// and copying tens of megabytes at once would keep the caller's window waiting.
void appendBeating(QString& text, QStringView piece)
{
    constexpr qsizetype kPiece = 1 << 20;
    if (piece.size() <= kPiece) {
        text += piece;
        return;
    }
    text.reserve(text.size() + piece.size());
    for (qsizetype at = 0; at < piece.size(); at += kPiece) {
        beat();
        text += piece.mid(at, std::min(kPiece, piece.size() - at));
    }
}

// The text of the current element, which holds nothing but text (an unresolved entity reference
// or an element inside it is damage); kept only when asked for.
QString elementText(QXmlStreamReader& x, bool keep)
{
    QString text;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::Characters:
            if (keep)
                appendBeating(text, x.text());
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EndElement:
            return text;
        default:
            throw Failure("damaged");
        }
    }
    throw Failure("damaged or truncated");
}

// One table's rows, each checked for its layout and handed on.
qsizetype readRows(QXmlStreamReader& x, const QString& table, const RowSink* rows)
{
    qsizetype count = 0;
    while (x.readNextStartElement()) {
        if (x.name() != QStringLiteral("row"))
            throw Failure("damaged");
        beat();
        Row r;
        while (x.readNextStartElement()) {
            if (x.name() != QStringLiteral("v"))
                throw Failure("damaged");
            const QStringView c = x.attributes().value(QStringLiteral("c"));
            const QStringView type = x.attributes().value(QStringLiteral("t"));
            if (c.isEmpty() || type.size() != 1 || !QStringLiteral("nirtsb").contains(type))
                throw Failure("damaged");
            for (const auto& [seen, value] : r.values)
                if (seen.compare(c, Qt::CaseInsensitive) == 0)
                    throw Failure("a column given twice");
            Value v;
            v.type = type[0].toLatin1();
            QString column = c.toString();
            v.text = elementText(x, rows != nullptr);
            // Without a taker the names alone are kept, to find a column given twice.
            r.values.emplace_back(std::move(column), std::move(v));
        }
        ++count;
        if (rows)
            (*rows)(table, r);
    }
    return count;
}

// The file the reader gives, checked as it goes.
FileShape parseFile(QXmlStreamReader& x, const Format& format, const QString& system, const QString& keyTag,
                    const QStringList& allowed, const RowSink* rows, bool keyOnly)
{
    FileShape shape;
    bool haveKey = false;
    // The format has no document type: a file with one (entities above all, which the reader would
    // drop unresolved from the values) is refused.
    while (!x.atEnd() && x.readNext() != QXmlStreamReader::StartElement)
        if (x.tokenType() == QXmlStreamReader::DTD)
            throw Failure("a document type declaration");
    if (x.tokenType() != QXmlStreamReader::StartElement || x.name() != kRoot ||
        x.attributes().value(QStringLiteral("format")) != format.id || x.attributes().value(QStringLiteral("system")) != system)
        throw Failure("not a file of this format");
    if (!x.documentEncoding().isEmpty() && x.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        throw Failure("not UTF-8");
    while (x.readNextStartElement()) {
        if (x.name() == QStringLiteral("header")) {
            x.skipCurrentElement();
        } else if (x.name() == QStringLiteral("key")) {
            if (haveKey || x.attributes().value(QStringLiteral("tag")) != keyTag ||
                x.attributes().value(QStringLiteral("name")) != format.keyName)
                throw Failure("another key");
            shape.key = elementText(x, true);
            haveKey = true;
            if (keyOnly)
                return shape;
        } else if (x.name() == QStringLiteral("table")) {
            const QString table = x.attributes().value(QStringLiteral("name")).toString();
            if (!allowed.contains(table))
                throw Failure("a table not asked for");
            // A table given twice would add its rows twice.
            for (const auto& [seen, count] : shape.tables)
                if (seen == table)
                    throw Failure("a table given twice");
            shape.tables.emplace_back(table, readRows(x, table, rows));
        } else {
            throw Failure("damaged");
        }
    }
    if (x.hasError())
        throw Failure("damaged or truncated");
    // Nothing may follow the root element but comments and white space.
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction ||
            token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid ||
            (token == QXmlStreamReader::Characters && x.isWhitespace()))
            continue;
        throw Failure("content after the root element");
    }
    if (x.hasError() || !haveKey || shape.key.trimmed().isEmpty())
        throw Failure("damaged or truncated");
    return shape;
}

} // namespace

FileShape readFile(const QString& xmlPath, const Format& format, const QString& system, const QString& keyTag,
                   const QStringList& allowed, const RowSink* rows, bool keyOnly)
{
    FileFeed feed(xmlPath);
    if (!feed.openFile())
        throw Failure(feed.fileTooLarge() ? "too large for a registration" : "cannot read the file");
    QXmlStreamReader x(&feed);
    try {
        FileShape shape = parseFile(x, format, system, keyTag, allowed, rows, keyOnly);
        if (!keyOnly && !feed.sound())
            throw Failure("not UTF-8, or not read whole");
        return shape;
    } catch (const Failure&) {
        // A stop ends the data the reader gets; what it then makes of the file is no fault of the file.
        if (stopAsked)
            throw Stopped("stopped");
        throw;
    }
}

} // namespace tallyport
