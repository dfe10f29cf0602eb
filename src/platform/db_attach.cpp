#include "db_attach.h"

#include <QFileInfo>
#include <QUrl>

namespace db {

namespace {

// The file attached to a connection under a name; empty when none is.
QString FileOf(const Connection& conn, const QString& name)
{
    const Recordset rs = conn.query(QStringLiteral("PRAGMA database_list"));
    for (size_t i = 0; i < rs.rowCount(); ++i)
        if (rs.row(i).at(1).toText() == name)
            return rs.row(i).at(2).toText();
    return {};
}

bool SameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString MainFile(const Connection& conn) { return FileOf(conn, QStringLiteral("main")); }

AttachedFile::AttachedFile(const Connection& source, Connection& target, const QString& alias, bool inTransaction)
    : target_(target), alias_(alias)
{
    try {
        const QString file = MainFile(source);
        if (target.inTransaction() != inTransaction || file.isEmpty() || SameFile(file, MainFile(target)))
            return;
        // Read-only: a statement naming a table the target lacks must never write into the source.
        const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
        target_.execute(QStringLiteral("ATTACH DATABASE ? AS ") + QuoteIdentifier(alias_), {Value(uri)});
        attached_ = true;
    } catch (const std::exception&) {
        // Refused: the rows go one by one.
    }
}

AttachedFile::~AttachedFile()
{
    if (attached_)
        try {
            target_.detach(alias_);
        } catch (const std::exception&) {
            // Left attached: the next run copies row by row.
        }
}

bool HasAttached(const Connection& target, const Connection& source, const QString& alias)
{
    return SameFile(FileOf(target, alias), MainFile(source));
}

} // namespace db
