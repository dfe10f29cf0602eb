#include "registration_store.h"

#include "errors.h"
#include "field_helpers.h"
#include "form_table.h"
#include "messages.h"
#include "registration_digest.h"
#include "registration_numbers.h"
#include "stored_values.h"

namespace editor {

namespace {

const QString kKey = QStringLiteral("登记号");

// Writes one row found under the loaded number, or adds it; answers whether it was added.
bool writeRow(db::Connection& conn, const QString& table, const RegistrationWrite& w, const ColumnTexts& texts,
              const std::vector<std::pair<QString, db::Value>>& extra)
{
    std::vector<std::pair<QString, db::Value>> values;
    const auto& columns = conn.tableColumns(table);
    const auto typeOf = [&](const QString& name) -> int {
        for (const auto& c : columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return c.type;
        throw platform::AppError(platform::err::kItemNotFound, QStringLiteral("Database"),
                                 platform::msg::ItemNotFound(table + u'.' + name));
    };
    const auto set = [&](const QString& column, const db::Value& v) {
        for (auto& [c, old] : values)
            if (c == column) {
                old = v;
                return;
            }
        values.emplace_back(column, v);
    };
    for (const auto& [column, text] : texts)
        if (const auto v = KCUTIL::TextToFieldValue(typeOf(column), text))
            set(column, *v);
    for (const auto& [column, v] : extra)
        set(column, v);
    set(kKey, db::Value(w.number));

    // A new registration has no stored row to find.
    if (!w.storedNumber.isEmpty()) {
        const db::Recordset found =
            conn.query(QStringLiteral("SELECT rowid AS \"(rowid)\", * FROM ") + db::QuoteIdentifier(table) +
                           QStringLiteral(" WHERE \"登记号\"=? ORDER BY rowid LIMIT 1"),
                       {db::Value(w.storedNumber)});
        if (!found.empty()) {
            // An empty box over a Null leaves the Null: saving what was loaded changes nothing.
            std::erase_if(values, [&](const std::pair<QString, db::Value>& cv) {
                return cv.second.kind() == db::Value::Kind::Text && cv.second.toText().isEmpty() &&
                       found.hasField(cv.first) && found.field(cv.first).isNull();
            });
            conn.updateRows(table, values, QStringLiteral("rowid=?"), {found.field(0)});
            return false;
        }
    }
    conn.insertRow(table, values);
    return true;
}

bool holds(const db::Connection& conn, const QString& table, const QString& number)
{
    return !conn.query(QStringLiteral("SELECT 1 FROM ") + db::QuoteIdentifier(table) +
                           QStringLiteral(" WHERE \"登记号\"=? LIMIT 1"),
                       {db::Value(number)})
                .empty();
}

} // namespace

ColumnTexts ColumnTextsOfBoxes(const QStringList& columns, const QStringList& texts, const DateTextOf& dateText)
{
    ColumnTexts out;
    for (int i = 0; i < columns.size(); ++i) {
        const QString text = i < texts.size() ? texts[i] : QString();
        if (IsDateColumn(columns[i])) {
            out.emplace_back(columns[i], dateText ? dateText(i)
                                                  : KCUTIL::JoinDateParts(text, texts.value(i + 1), texts.value(i + 2)));
            i += 2;
        } else {
            out.emplace_back(columns[i], text);
        }
    }
    return out;
}

QString PhoneTextToStore(const QString& stored, const QString& first, const QString& second)
{
    if (!stored.isEmpty()) {
        const PhoneParts shown = SplitPhone(stored);
        if (shown.first == first && shown.second == second)
            return stored;
    }
    return first + u'-' + second;
}

QString KindTableOf(const db::Connection& conn, const QString& number)
{
    for (const char* name : {"查明", "占用", "停办", "压覆"}) {
        const QString table = QString::fromUtf8(name);
        if (conn.hasTable(table) && holds(conn, table, number))
            return table;
    }
    return {};
}

bool SaveRegistrationRows(db::Connection& conn, const RegistrationWrite& w, QByteArray* digestAfter)
{
    db::Transaction tx(conn);
    // Saving a registration that is gone would bring back part of it (without its reserves), or a
    // second copy of a renumbered one. The rows it was loaded from tell: its 登记 row, and the row of
    // its kind (a registration kept in 占用, say, has no 查明 row to lose).
    if (!w.storedNumber.isEmpty() &&
        (!holds(conn, QStringLiteral("登记"), w.storedNumber) ||
         (!w.kindTable.isEmpty() && !holds(conn, w.kindTable, w.storedNumber))))
        throw RegistrationGone();
    // Another desk's change since the load is never overwritten without the clerk's word.
    if (!w.storedNumber.isEmpty())
        CheckUnchanged(conn, w.storedNumber, w.loadedDigest);
    // A number that another registration holds is never written over.
    if (w.number != w.storedNumber && holds(conn, QStringLiteral("登记"), w.number))
        throw NumberTaken();

    QString storedPhone;
    bool phoneNull = false; // stored, and Null
    if (!w.storedNumber.isEmpty()) {
        const db::Recordset phone =
            conn.query(QStringLiteral("SELECT \"电话号码\" FROM \"查明\" WHERE \"登记号\"=? ORDER BY rowid LIMIT 1"),
                       {db::Value(w.storedNumber)});
        if (!phone.empty() && !phone.field(0).isNull())
            storedPhone = phone.field(0).toText();
        phoneNull = !phone.empty() && phone.field(0).isNull();
    }
    std::vector<std::pair<QString, db::Value>> areaExtra;
    // Two empty boxes over no number leave it Null, as any empty box does.
    if (!(phoneNull && w.phoneFirst.isEmpty() && w.phoneSecond.isEmpty()))
        areaExtra.emplace_back(QStringLiteral("电话号码"),
                               db::Value(PhoneTextToStore(storedPhone, w.phoneFirst, w.phoneSecond)));
    areaExtra.insert(areaExtra.end(), {{QStringLiteral("东经起"), db::Value(w.rightsExtent.lonFrom)},
                                       {QStringLiteral("东经止"), db::Value(w.rightsExtent.lonTo)},
                                       {QStringLiteral("北纬起"), db::Value(w.rightsExtent.latFrom)},
                                       {QStringLiteral("北纬止"), db::Value(w.rightsExtent.latTo)}});

    const bool added = writeRow(conn, QStringLiteral("登记"), w, w.registration, {});
    writeRow(conn, QStringLiteral("查明"), w, w.area, areaExtra);
    writeRow(conn, QStringLiteral("报告"), w, w.report, {});
    // The reserve rows follow the number they were entered under.
    if (!w.storedNumber.isEmpty() && w.storedNumber != w.number)
        for (const char* table : {"质量", "资源储量"})
            conn.execute(QStringLiteral("UPDATE ") + db::QuoteIdentifier(QString::fromUtf8(table)) +
                             QStringLiteral(" SET \"登记号\"=? WHERE \"登记号\"=?"),
                         {db::Value(w.number), db::Value(w.storedNumber)});
    writeRow(conn, QStringLiteral("坐标"), w, w.coordinates, {});
    conn.execute(QStringLiteral("UPDATE \"坐标\" SET \"矿权坐标\"=? WHERE \"登记号\"=?"), {db::Value(w.rightsString), db::Value(w.number)});
    conn.execute(QStringLiteral("UPDATE \"坐标\" SET \"计算坐标\"=? WHERE \"登记号\"=?"), {db::Value(w.calcString), db::Value(w.number)});
    QByteArray after = digestAfter ? RegistrationDigest(conn, w.number) : QByteArray();
    tx.commit();
    if (digestAfter)
        *digestAfter = std::move(after);
    return added;
}

void DeleteRegistrationRows(db::Connection& conn, const QString& number)
{
    db::Transaction tx(conn);
    for (const char* table : {"登记", "查明", "报告", "质量", "资源储量", "坐标"})
        conn.execute(QStringLiteral("DELETE FROM ") + db::QuoteIdentifier(QString::fromUtf8(table)) +
                         QStringLiteral(" WHERE \"登记号\"=?"),
                     {db::Value(number)});
    tx.commit();
}

} // namespace editor
