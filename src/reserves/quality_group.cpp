/*
 * Loads, checks, saves and deletes the component rows that the quality dialog edits as one group
 * of the 质量 table. groupWhere turns a QualityGroupKey into the condition that the load, the delete
 * and the placeholder check share, so they agree on which rows belong. The expected order is
 * LoadQualityGroup, then ValidateQualityBoxes with its rowCount, then SaveQualityGroup, which
 * deletes the group and inserts the filled lines anew. Save and delete can both leave a group
 * empty, and keepPlaceholder then decides whether it gets a bare row.
 */
#include "quality_group.h"

#include "db.h"
#include "field_helpers.h"
#include "ui_service.h"

namespace reserves {

namespace {

const QString kQuality = QStringLiteral("质量");

// The group's condition and its bound values.
QString groupWhere(const QualityGroupKey& key, db::Params& params)
{
    // Bound in the order of the question marks: an average group ends with these three values, an
    // ordinary one adds two more.
    params = {key.regNumber, key.mineral, static_cast<int>(key.statObject)};
    QString where = QStringLiteral("\"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=?");
    if (key.average)
        return where + QStringLiteral(" AND \"均值标识\"<>0");
    // Type and grade are bound as text, because 质量 holds them as text such as "12";
    // HasOwnReserveRows binds numbers for 资源储量.
    params.push_back(QString::number(key.oreType));
    params.push_back(QString::number(key.oreGrade));
    return where + QStringLiteral(" AND \"矿石类型\"=? AND \"矿石品级\"=? AND \"均值标识\"=0");
}

int deleteGroup(db::Connection& conn, const QualityGroupKey& key)
{
    db::Params params;
    const QString where = groupWhere(key, params);
    return conn.execute(QStringLiteral("DELETE FROM \"质量\" WHERE ") + where, params);
}

void keepPlaceholder(db::Connection& conn, const QualityGroupKey& key, int16_t orderBase)
{
    // Runs after the group's delete, so that the check for an existing row finds none left. An
    // average group gets no placeholder.
    if (!key.average && HasOwnReserveRows(conn, key.regNumber, key.mineral, key.statObject, key.oreType, key.oreGrade))
        EnsurePlaceholderQualityRow(conn, key.regNumber, key.mineral, key.statObject, key.oreType, key.oreGrade,
                                    orderBase);
}

} // namespace

bool IsQualityValueBox(int box) { return box >= 3 && box <= 30 && box % 3 == 0; }

QString QualityBoxColumn(int box)
{
    // Boxes 0 and 1 go first, since the remainder would take them for a value and a unit box. Of
    // the others, box 5 leaves 2 (a name), box 30 leaves 0 (a value) and box 31 leaves 1 (a unit).
    if (box == 0)
        return QStringLiteral("矿石类型");
    if (box == 1)
        return QStringLiteral("矿石品级");
    switch (box % 3) {
    case 2:
        return QStringLiteral("组分名");
    case 0:
        return QStringLiteral("组分值");
    default:
        return QStringLiteral("组分单位");
    }
}

QualityGroupKey ContextQualityGroup(const ReserveContext& c, bool average)
{
    // Type and grade go along for an average group too: groupWhere ignores them, but
    // LoadQualityGroup falls back on them for boxes 0 and 1.
    return {c.CurrentRegNumber, c.EditRowMineralCode, c.EditRowStatObject, average, c.EditRowOreType, c.EditRowOreGrade};
}

QualityLoad LoadQualityGroup(const db::Connection& conn, const QualityGroupKey& key)
{
    QualityLoad load;
    db::Params params;
    const QString where = groupWhere(key, params);
    db::Recordset rs = conn.query(
        QStringLiteral("SELECT * FROM \"质量\" WHERE ") + where + QStringLiteral(" ORDER BY \"显示序号\""), params);
    load.rowCount = static_cast<int>(rs.rowCount());
    for (int n = 1; !rs.eof() && n <= kQualityLineCount; ++n, rs.moveNext()) {
        load.boxes[0] = KCUTIL::FieldText(rs, QStringLiteral("矿石类型"));
        load.boxes[1] = KCUTIL::FieldText(rs, QStringLiteral("矿石品级"));
        load.boxes[QualityNameBox(n)] = KCUTIL::FieldText(rs, QStringLiteral("组分名"));
        load.boxes[QualityUnitBox(n)] = KCUTIL::FieldText(rs, QStringLiteral("组分单位"));
        if (rs.field(QStringLiteral("组分值")).toDouble() != 0)
            load.boxes[QualityValueBox(n)] = KCUTIL::FieldNumberText(rs, QStringLiteral("组分值"));
    }
    // A group without rows, or rows without these texts, shows the key's own numbers.
    if (load.boxes[0].isEmpty())
        load.boxes[0] = QString::number(key.oreType);
    if (load.boxes[1].isEmpty())
        load.boxes[1] = QString::number(key.oreGrade);
    return load;
}

ui::Verdict ValidateQualityBoxes(const QualityBoxes& boxes, bool average, int storedRows, int& focusBox,
                                 const ui::Ask& ask)
{
    focusBox = -1;
    const QString title = QString::fromUtf8(kPromptTitle);
    if (average && boxes[0].trimmed().isEmpty() && boxes[1].trimmed().isEmpty())
        ask(QStringLiteral("请填写平均组分含量描述信息：矿石类型/矿石品级！"), ui::vbInformation, title);
    for (int k = 1; k <= kQualityLineCount; ++k) {
        // A line passes with none or all three of its boxes empty. Name and value without a unit
        // count as 1 empty box and stop the save, with no box to focus.
        const bool empty[] = {boxes[QualityNameBox(k)].isEmpty(), boxes[QualityValueBox(k)].isEmpty(),
                              boxes[QualityUnitBox(k)].isEmpty()};
        const int emptyCount = empty[0] + empty[1] + empty[2];
        if (emptyCount == 0 || emptyCount == 3)
            continue;
        return {false, ui::Notice{QStringLiteral("请将第") + QString::number(k) + QStringLiteral("组数据填写完整！"),
                                  ui::vbInformation, title}};
    }
    // The column holds numbers: a line that will be stored needs a value that reads as one.
    for (int k = 1; k <= kQualityLineCount; ++k) {
        const bool stored = !boxes[QualityNameBox(k)].trimmed().isEmpty() ||
                            !boxes[QualityValueBox(k)].trimmed().isEmpty() ||
                            !boxes[QualityUnitBox(k)].trimmed().isEmpty();
        const TypedNumber value = ReadTypedNumber(boxes[QualityValueBox(k)]);
        // Null is refused too: a value of blanks alone passes the loop above but reads as null. A
        // line blank in all three boxes is not stored, so its value does not matter.
        if (stored && (!value.ok || value.null)) {
            focusBox = QualityValueBox(k);
            return {false, ui::Notice{QString::fromUtf8(kNotNumberText), ui::vbInformation, title}};
        }
    }
    // The question comes from 11 stored rows on. Any answer but OK stops the save with an empty
    // notice, since the user has just decided.
    if (storedRows > kQualityLineCount &&
        ask(QStringLiteral("保存将删除第10行以后的数据，确定要保存吗？"), ui::vbOKCancel, title) != ui::vbOK)
        return {false, {}};
    return {};
}

// Expects boxes that passed ValidateQualityBoxes: ok is not tested below, and text that is no
// number would be stored as the 0 that ReadTypedNumber returns with it.
int SaveQualityGroup(db::Connection& conn, const QualityGroupKey& key, const QualityBoxes& boxes, int16_t orderBase)
{
    db::Transaction tx(conn);
    deleteGroup(conn, key);
    int written = 0;
    for (int k = 1; k <= kQualityLineCount; ++k) {
        const QString& name = boxes[QualityNameBox(k)];
        const QString& value = boxes[QualityValueBox(k)];
        const QString& unit = boxes[QualityUnitBox(k)];
        if (name.trimmed().isEmpty() && value.trimmed().isEmpty() && unit.trimmed().isEmpty())
            continue;
        const TypedNumber number = ReadTypedNumber(value);
        conn.insertRow(kQuality, {{QStringLiteral("登记号"), key.regNumber},
                                  {QStringLiteral("矿产代码"), key.mineral},
                                  {QStringLiteral("统计对象"), static_cast<int>(key.statObject)},
                                  {QStringLiteral("矿石类型"), key.average ? boxes[0] : QString::number(key.oreType)},
                                  {QStringLiteral("矿石品级"), key.average ? boxes[1] : QString::number(key.oreGrade)},
                                  {QStringLiteral("组分名"), name},
                                  {QStringLiteral("组分值"), number.null ? db::Value() : db::Value(number.value)},
                                  {QStringLiteral("组分单位"), unit},
                                  {QStringLiteral("均值标识"), key.average},
                                  {QStringLiteral("显示序号"), orderBase + k}});
        ++written;
    }
    if (written == 0)
        keepPlaceholder(conn, key, orderBase);
    tx.commit();
    return written;
}

void DeleteQualityGroup(db::Connection& conn, const QualityGroupKey& key, int16_t orderBase)
{
    db::Transaction tx(conn);
    deleteGroup(conn, key);
    keepPlaceholder(conn, key, orderBase);
    tx.commit();
}

bool HasOwnReserveRows(const db::Connection& conn, const QString& regNumber, int32_t mineral, int16_t statObject,
                       int32_t oreType, int16_t oreGrade)
{
    const auto rs = conn.query(
        QStringLiteral("SELECT 1 FROM \"资源储量\" WHERE \"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND "
                       "\"矿石类型\"=? AND \"矿石品级\"=? AND \"扣矿区编号\" IS NULL LIMIT 1"),
        {regNumber, mineral, static_cast<int>(statObject), oreType, static_cast<int>(oreGrade)});
    return !rs.empty();
}

void EnsurePlaceholderQualityRow(db::Connection& conn, const QString& regNumber, int32_t mineral, int16_t statObject,
                                 int32_t oreType, int16_t oreGrade, int16_t orderBase)
{
    const QualityGroupKey key{regNumber, mineral, statObject, false, oreType, oreGrade};
    db::Params params;
    const QString where = groupWhere(key, params);
    // One row of the group is enough, with components or without, so a second call adds nothing.
    if (!conn.query(QStringLiteral("SELECT 1 FROM \"质量\" WHERE ") + where + QStringLiteral(" LIMIT 1"), params)
             .empty())
        return;
    conn.insertRow(kQuality, {{QStringLiteral("登记号"), regNumber},
                              {QStringLiteral("矿产代码"), mineral},
                              {QStringLiteral("统计对象"), static_cast<int>(statObject)},
                              {QStringLiteral("矿石类型"), QString::number(oreType)},
                              {QStringLiteral("矿石品级"), QString::number(oreGrade)},
                              {QStringLiteral("均值标识"), false},
                              {QStringLiteral("显示序号"), orderBase + 1}});
}

QStringList ComponentListItems(const db::Connection& conn, int32_t mineral)
{
    QStringList items{QString()};
    // Grouping lists a pair once however many cb04 rows carry it, and min(rowid) gives it the
    // place of its first row.
    const auto rs = conn.query(QStringLiteral("SELECT \"品质\", \"品质名\" FROM \"cb04\" WHERE \"矿产代码\"=? "
                                              "GROUP BY \"品质\", \"品质名\" ORDER BY min(rowid)"),
                               {mineral});
    for (size_t i = 0; i < rs.rowCount(); ++i)
        items << rs.row(i)[0].toText() + QStringLiteral("（") + rs.row(i)[1].toText() + QStringLiteral("）");
    return items;
}

QStringList UnitListItems(const db::Connection& conn, int32_t mineral)
{
    QStringList items{QString()};
    const auto rs = conn.query(QStringLiteral("SELECT \"品质单位名\" FROM \"cb04\" WHERE \"矿产代码\"=? "
                                              "GROUP BY \"品质单位名\" ORDER BY min(rowid)"),
                               {mineral});
    for (size_t i = 0; i < rs.rowCount(); ++i)
        items << rs.row(i)[0].toText();
    return items;
}

QString ComponentNameOfItem(const QString& item)
{
    // Must be the same full-width bracket that ComponentListItems writes. Text without it, such as
    // the empty first item, comes back whole.
    const int bracket = item.indexOf(QStringLiteral("（"));
    return bracket >= 0 ? item.left(bracket) : item;
}

bool QualityDropButtonOffered(const QualityBoxes& boxes, int box)
{
    if (box == 2 || box == 4)
        return true;
    if (box < 5 || box >= kQualityBoxCount)
        return false;
    if (box % 3 == 2) // a name box: the name above is filled
        return !boxes[static_cast<size_t>(box - 3)].isEmpty();
    if (box % 3 == 1) // a unit box: its own line's name is filled
        return !boxes[static_cast<size_t>(box - 2)].isEmpty();
    return false;
}

} // namespace reserves
