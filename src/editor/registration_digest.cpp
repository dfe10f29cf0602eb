/*
 * Fingerprints a registration's rows with SHA-256 and uses the result to guard writes. Values go
 * into the hash with their kind, and numbers and lengths in a fixed form, so that equal digests
 * mean equal stored rows. A guarded write compares, writes and takes the new digest inside one
 * transaction; a mismatch leaves as an exception carrying the digest found.
 */
#include "registration_digest.h"

#include "ui_service.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <cstring>

namespace editor {

namespace {

void addNumber(QCryptographicHash& h, quint64 n)
{
    // A fixed byte order keeps digests independent of the machine's own.
    const quint64 le = qToLittleEndian(n);
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&le), sizeof le));
}

void addBytes(QCryptographicHash& h, QByteArrayView bytes)
{
    // The length goes first, so "ab" then "c" does not hash like "a" then "bc".
    addNumber(h, static_cast<quint64>(bytes.size()));
    h.addData(bytes);
}

} // namespace

QByteArray RegistrationDigest(const db::Connection& conn, const QString& number)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // A table the file lacks (a damaged file) has no rows to compare; the load reports it.
    const QStringList present = conn.tableNames();
    for (const char* table : {"登记", "查明", "报告", "质量", "资源储量", "坐标"}) {
        if (!present.contains(QString::fromUtf8(table))) {
            // Differs from the "t" of a table that is present but has no matching rows.
            h.addData(QByteArrayView("x", 1));
            continue;
        }
        // Without a fixed row order, unchanged rows could give a different digest.
        db::Statement st = conn.prepare(QStringLiteral("SELECT rowid, * FROM ") + db::QuoteIdentifier(QString::fromUtf8(table)) +
                                        QStringLiteral(" WHERE \"登记号\"=? ORDER BY rowid"));
        st.bind({db::Value(number)});
        // Each table's rows end with a mark, so a row cannot pass for one of the next table.
        const int columns = st.columnCount();
        while (st.next()) {
            h.addData(QByteArrayView("r", 1));
            for (int i = 0; i < columns; ++i) {
                const db::Value::Kind kind = st.kind(i);
                // The kind keeps integer 1 apart from text "1", and NULL from empty text.
                const char tag = static_cast<char>('0' + static_cast<int>(kind));
                h.addData(QByteArrayView(&tag, 1));
                switch (kind) {
                case db::Value::Kind::Null:
                    break;
                case db::Value::Kind::Integer:
                    addNumber(h, static_cast<quint64>(st.value(i).toInt64()));
                    break;
                case db::Value::Kind::Real: {
                    const double d = st.value(i).toDouble();
                    quint64 bits = 0;
                    // The exact bits are hashed, so no rounding to text can hide a small change.
                    std::memcpy(&bits, &d, sizeof bits);
                    addNumber(h, bits);
                    break;
                }
                default:
                    addBytes(h, st.utf8(i));
                    break;
                }
            }
        }
        h.addData(QByteArrayView("t", 1));
    }
    return h.result();
}

void CheckUnchanged(const db::Connection& conn, const QString& number, const QByteArray& expected)
{
    if (expected.isEmpty())
        return;
    QByteArray now = RegistrationDigest(conn, number);
    if (now != expected)
        throw RegistrationChanged(std::move(now));
}

void WriteIfUnchanged(db::Connection& conn, const QString& number, QByteArray& expected, const std::function<void()>& write)
{
    db::Transaction tx(conn);
    CheckUnchanged(conn, number, expected);
    write();
    // Taken before the commit, so it covers this write's rows and not a later change from another
    // desk.
    QByteArray after = expected.isEmpty() ? QByteArray() : RegistrationDigest(conn, number);
    tx.commit();
    // Set only once the commit has succeeded; after a failure the caller still holds the old
    // digest.
    expected = std::move(after);
}

} // namespace editor

namespace KCUTIL {

int AskChangedElsewhere()
{
    ui::Current().restorePointer();
    return ui::MsgBox(QString::fromUtf8(editor::kChangedElsewhere), ui::vbYesNoCancel | ui::vbQuestion,
                      QStringLiteral("提示"));
}

} // namespace KCUTIL
