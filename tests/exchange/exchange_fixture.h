#pragma once
// A registration database of the template with a few registrations of every kind, and helpers to
// read any database's registration tables back.
#include "db.h"
#include "program_state.h"
#include "test_support.h"

#include <QFile>
#include <QStringList>

namespace exchange_testing {

inline const QStringList kKindTables = {QStringLiteral("查明"), QStringLiteral("占用"), QStringLiteral("停办"),
                                        QStringLiteral("压覆")};
inline const QStringList kChildTables = {QStringLiteral("登记"), QStringLiteral("报告"), QStringLiteral("质量"),
                                         QStringLiteral("资源储量"), QStringLiteral("坐标")};

// Adds a registration: its 登记 row, a row in the kind table its first digit names (with the region),
// and one row in each of 报告, 质量 (two), 资源储量 and 坐标.
inline void AddRegistration(db::Connection& conn, const QString& number, int region, const QString& filler = QStringLiteral("x"))
{
    const int kind = number.left(1).toInt();
    conn.insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), number}, {QStringLiteral("填表人"), filler}});
    if (kind >= 1 && kind <= 4)
        conn.insertRow(kKindTables.at(kind - 1),
                       {{QStringLiteral("登记号"), number}, {QStringLiteral("行政区代码"), region}});
    conn.insertRow(QStringLiteral("报告"), {{QStringLiteral("登记号"), number}});
    conn.insertRow(QStringLiteral("质量"), {{QStringLiteral("登记号"), number}, {QStringLiteral("矿产代码"), 1}});
    conn.insertRow(QStringLiteral("质量"), {{QStringLiteral("登记号"), number}, {QStringLiteral("矿产代码"), 2}});
    conn.insertRow(QStringLiteral("资源储量"), {{QStringLiteral("登记号"), number}});
    conn.insertRow(QStringLiteral("坐标"), {{QStringLiteral("登记号"), number}, {QStringLiteral("矿权坐标"), filler}});
}

// Every row of the registration tables, all four kinds included, a line a row in rowid order.
inline QString DumpAll(db::Connection& conn, const QString& where = {})
{
    QString out;
    QStringList tables = kChildTables;
    tables << kKindTables;
    for (const QString& table : tables) {
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT * FROM \"%1\" %2 ORDER BY rowid").arg(table, where));
        for (size_t r = 0; r < rs.rowCount(); ++r) {
            out += table + u':';
            for (const db::Value& v : rs.row(r))
                out += (v.isNull() ? QStringLiteral("<null>") : v.toText()) + u'|';
            out += u'\n';
        }
    }
    return out;
}

// Every value with its stored type, row by row in stored order, of the tables given.
inline QString TypedDump(db::Connection& c, const QStringList& tables)
{
    QString out;
    for (const QString& table : tables) {
        QStringList values;
        for (const db::Column& col : c.tableColumns(table))
            values << QStringLiteral("quote(%1)").arg(db::QuoteIdentifier(col.name));
        const db::Recordset rs = c.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                             .arg(values.join(QStringLiteral("||'|'||")), db::QuoteIdentifier(table)));
        for (size_t r = 0; r < rs.rowCount(); ++r)
            out += table + u':' + rs.row(r)[0].toText() + u'\n';
    }
    return out;
}

// A registration's rows of one table, each value quoted with its type, without the row `skip`.
inline QStringList RowsOf(db::Connection& c, const QString& table, const QString& number, int64_t skip = -1)
{
    QStringList values;
    for (const db::Column& col : c.tableColumns(table))
        values << QStringLiteral("quote(%1)").arg(db::QuoteIdentifier(col.name));
    const db::Recordset rs = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE 登记号 = ? AND rowid <> ? ORDER BY rowid")
                                         .arg(values.join(QStringLiteral("||'|'||")), db::QuoteIdentifier(table)),
                                     {db::Value(number), db::Value(skip)});
    QStringList out;
    for (size_t r = 0; r < rs.rowCount(); ++r)
        out << rs.row(r)[0].toText();
    return out;
}

// The numbers of one table in rowid order.
inline QStringList Numbers(db::Connection& conn, const QString& table)
{
    QStringList out;
    const db::Recordset rs = conn.query(QStringLiteral("SELECT \"登记号\" FROM \"%1\" ORDER BY rowid").arg(table));
    for (size_t r = 0; r < rs.rowCount(); ++r)
        out << rs.row(r)[0].toText();
    return out;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace exchange_testing
