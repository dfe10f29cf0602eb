// Builds the template database from its text sources: a schema script and one row file per table.
// Usage: make_template <schema.sql> <rows folder> <output file>
#include "db.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Opens without text mode, so a CR before a line feed survives and loadRows has to strip it.
// Throws if the file cannot be opened.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

// A row file: the first line names the columns, TAB between fields, "\N" for Null.
void loadRows(db::Connection& conn, const QString& path)
{
    // Only the last suffix is dropped: "a.b.tsv" loads table "a.b".
    const QString table = QFileInfo(path).completeBaseName();
    const QStringList lines = readText(path).split(u'\n');
    if (lines.isEmpty())
        return;
    const QStringList header = lines[0].trimmed().split(u'\t');
    QStringList quoted, marks;
    for (const QString& h : header) {
        quoted << db::QuoteIdentifier(h);
        marks << QStringLiteral("?");
    }
    // Names cannot be bound as parameters, so they are quoted into the SQL. Header "a TAB b" in
    // t.tsv gives, quoting aside, INSERT INTO t (a,b) VALUES (?,?).
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO ") + db::QuoteIdentifier(table) + " (" +
                                        quoted.join(u',') + ") VALUES (" + marks.join(u',') + ")");
    for (int n = 1; n < lines.size(); ++n) {
        QString line = lines[n];
        // Only the CR goes; trimming would also eat a trailing TAB, which marks an empty last
        // field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Covers the empty piece after a final newline. A one-column table therefore cannot hold a
        // row of empty text.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        // lines[0] is the header, so lines[n] is reported as file line n + 1.
        if (fields.size() != header.size())
            throw std::runtime_error(QStringLiteral("%1:%2: %3 fields, header has %4")
                                         .arg(path).arg(n + 1).arg(fields.size()).arg(header.size())
                                         .toStdString());
        db::Params params;
        // Null is recognised on the raw text before conversion; an empty field is still passed on
        // as a value.
        for (int i = 0; i < fields.size(); ++i)
            params.push_back(fields[i] == QStringLiteral("\\N")
                                 ? db::Value()
                                 : conn.convertForColumn(table, header[i], db::Value(fields[i])));
        insert.run(params);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_template <schema.sql> <rows folder> <output>\n");
        return 2;
    }
    const QString schema = QString::fromLocal8Bit(argv[1]);
    const QDir rows(QString::fromLocal8Bit(argv[2]));
    const QString output = QString::fromLocal8Bit(argv[3]);
    const QString temp = output + QStringLiteral(".tmp");
    try {
        // Clears what an interrupted run may have left.
        QFile::remove(temp);
        auto conn = db::Connection::Create(temp);
        db::Transaction tx(*conn);
        conn->executeScript(readText(schema));
        for (const QFileInfo& fi : rows.entryInfoList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
            loadRows(*conn, fi.absoluteFilePath());
        tx.commit();
        // VACUUM cannot run inside a transaction, so it follows the commit.
        conn->execute(QStringLiteral("VACUUM"));
        conn.reset();
        // QFile::rename does not overwrite, so the old output goes first, and only once the new
        // database is complete.
        QFile::remove(output);
        if (!QFile::rename(temp, output))
            throw std::runtime_error("cannot write " + output.toStdString());
    } catch (const platform::AppError& e) {
        std::fprintf(stderr, "make_template: %s\n", qPrintable(e.description()));
        QFile::remove(temp);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_template: %s\n", e.what());
        QFile::remove(temp);
        return 1;
    }
    return 0;
}
