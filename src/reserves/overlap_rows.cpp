/*
 * Reads and changes the reserve rows that belong to a deduction key, that is an area number and a
 * class number under one registration. NewOverlapKey and ChangedOverlapKey only check what was
 * typed and build a key or a message; the database is touched by separate functions, each write in
 * its own transaction. LoadOverlapGrid leaves the codes of a row in the grid, and the later update
 * and delete find their database rows by those codes, so grid and table must stay in step.
 * OverlapViewRows prepares the same rows as text for viewing, and a single slot holds the printer.
 */
#include "overlap_rows.h"

#include "code_lookups.h"
#include "db.h"
#include "field_helpers.h"
#include "reserve_context.h"
#include "text_rules.h"

#include <QRegularExpression>

namespace reserves {

namespace {

// The three placeholders come first in each condition built on this, so parameter lists begin with
// registration, area and class, in that order; further values follow.
const QString kKeyWhere = QStringLiteral("\"登记号\"=? AND \"扣矿区编号\"=? AND \"扣登记分类编号\"=?");

// An area has nine digits and a class four, as in 123456789-2015.
bool wellFormedKey(const QString& area, const QString& cls)
{
    static const QRegularExpression areaRe(QStringLiteral("^[0-9]{9}$"));
    static const QRegularExpression classRe(QStringLiteral("^[0-9]{4}$"));
    return areaRe.match(area).hasMatch() && classRe.match(cls).hasMatch();
}

QString listedMessage() { return QStringLiteral("扣减矿区编号和所属矿山编号已存在列表中，请重新填写！"); }

} // namespace

QStringList OverlapKeyList(const db::Connection& conn, const QString& regNumber)
{
    // Rows without an area number are not part of a deduction key and stay out. The "area-class"
    // text has the form of KeyInput::key, so the list can serve as the one searched for
    // duplicates.
    const auto rs = conn.query(QStringLiteral("SELECT DISTINCT \"扣矿区编号\", \"扣登记分类编号\" FROM \"资源储量\" "
                                              "WHERE \"登记号\"=? AND \"扣矿区编号\" IS NOT NULL "
                                              "ORDER BY \"扣矿区编号\", \"扣登记分类编号\""),
                               {regNumber});
    QStringList keys;
    for (size_t i = 0; i < rs.rowCount(); ++i)
        keys << rs.row(i)[0].toText() + u'-' + rs.row(i)[1].toText();
    return keys;
}

int LoadOverlapGrid(const db::Connection& conn, RowGrid& grid, const QString& regNumber, const QString& area,
                    const QString& cls, bool reserveEditorOpen)
{
    const auto rs =
        conn.query(QStringLiteral("SELECT \"矿产代码\", \"矿产组合码\", \"矿产组合\", \"统计对象\", \"矿石类型\", "
                                  "\"矿石品级\" FROM \"资源储量\" WHERE ") +
                       kKeyWhere + QStringLiteral(" ORDER BY \"显示序号\", rowid"),
                   {regNumber, area, cls});
    int runs = 0;
    for (size_t i = 0; i < rs.rowCount(); ++i) {
        const auto& row = rs.row(i);
        // Neighbouring rows with the same six values share one grid row. Only the previous row is
        // compared, so the sequence A A B A gives three runs, not two; the sort order decides what
        // is adjacent.
        if (i > 0 && row == rs.row(i - 1))
            continue;
        // Runs past the grid's last row are still counted but not shown, so the result can be
        // larger than kGridRows and tells the caller that something was left out. Grid rows count
        // from 1.
        if (++runs > kGridRows)
            continue;
        const int32_t mineral = static_cast<int32_t>(row[0].toInt64());
        const int16_t stat = static_cast<int16_t>(row[3].toInt64());
        const int32_t type = textrules::ToLong(row[4].toDouble());
        const int32_t grade = textrules::ToLong(row[5].toDouble());
        grid.setText(runs, 1, KCUTIL::GetMineralName(conn, mineral));
        grid.setText(runs, 2, row[2].toText());
        grid.setText(runs, 3, KCUTIL::GetCalcObjectLabel(conn, mineral, stat));
        grid.setText(runs, 4, KCUTIL::GetOreTypeName(conn, mineral, type));
        grid.setText(runs, 5, KCUTIL::GetOreGradeName(conn, mineral, grade, reserveEditorOpen));
        grid.setText(runs, 6, QString::fromUtf8(kHaveMark));
        // Code columns 1 to 5 are mineral, combination, calculation object, ore type and grade.
        // ApplyOverlapListChoice and DeleteOverlapRow rely on this numbering.
        grid.setCode(runs, 1, mineral);
        grid.setCode(runs, 2, static_cast<int32_t>(row[1].toInt64()));
        grid.setCode(runs, 3, stat);
        grid.setCode(runs, 4, type);
        grid.setCode(runs, 5, grade);
    }
    return runs;
}

void ApplyOverlapListChoice(db::Connection& conn, RowGrid& grid, int row, int listIndex, int32_t code,
                            const QString& name, const QString& regNumber, const QString& area, const QString& cls)
{
    db::Transaction tx(conn);
    // List 0 is the combination. It applies to the mineral as a whole, so each row of that mineral
    // under the key is changed, whatever its ore type or grade. Code 0 leaves without writing.
    if (listIndex == 0) {
        if (code == 0)
            return;
        conn.updateRows(QStringLiteral("资源储量"),
                        {{QStringLiteral("矿产组合码"), code}, {QStringLiteral("矿产组合"), name}},
                        kKeyWhere + QStringLiteral(" AND \"矿产代码\"=?"), {regNumber, area, cls, grid.code(row, 1)});
        tx.commit();
        // The grid follows only after the commit, so a failed update leaves it showing what is
        // stored.
        grid.setCombination(grid.code(row, 1), code, name);
        return;
    }
    // List 1 sets the ore type, any other the grade, and only for rows matching all five codes of
    // the grid row. The grid must still hold the old codes here: with the new one already entered,
    // the condition would look for rows that don't have it yet.
    conn.updateRows(
        QStringLiteral("资源储量"), {{listIndex == 1 ? QStringLiteral("矿石类型") : QStringLiteral("矿石品级"), code}},
        kKeyWhere + QStringLiteral(" AND \"矿产代码\"=? AND \"矿产组合码\"=? AND \"统计对象\"=? AND \"矿石类型\"=? "
                                   "AND \"矿石品级\"=?"),
        {regNumber, area, cls, grid.code(row, 1), grid.code(row, 2), grid.code(row, 3), grid.code(row, 4),
         grid.code(row, 5)});
    tx.commit();
}

void DeleteOverlapRow(db::Connection& conn, const RowGrid& grid, int row, const QString& regNumber, const QString& area,
                      const QString& cls)
{
    db::Transaction tx(conn);
    // One grid row can stand for several stored rows, and all that match these codes go together.
    // The combination code is not part of the condition.
    conn.execute(QStringLiteral("DELETE FROM \"资源储量\" WHERE ") + kKeyWhere +
                     QStringLiteral(" AND \"矿产代码\"=? AND \"统计对象\"=? AND \"矿石类型\"=? AND \"矿石品级\"=?"),
                 {regNumber, area, cls, grid.code(row, 1), grid.code(row, 3), grid.code(row, 4), grid.code(row, 5)});
    tx.commit();
}

KeyInput NewOverlapKey(const QString& text1, const QString& text2, const QString& comboText, const QStringList& listed)
{
    KeyInput in;
    // The number that ends each refusal tells which input it concerns: 1 for text1, 0 for the
    // class choice, 2 for text2.
    if (text1.trimmed().size() != 9)
        return {{}, {}, {}, QStringLiteral("请填写9位扣减矿区编号!"), 1};
    if (comboText.isEmpty())
        return {{}, {}, {}, QStringLiteral("请选择登记分类"), 0};
    const QString kind = comboText.trimmed();
    QString mine = text2;
    // 查明 and 压覆 need no number from the user: the first has a fixed class, the second falls back
    // to 0 below. The other kinds are refused when it is empty or zero.
    if (kind != QStringLiteral("查明") && kind != QStringLiteral("压覆")) {
        const QString t = mine;
        const char* suffix = t == QLatin1String("0")     ? "扣减矿区编号不能为0，请重新填写！"
                             : t == QLatin1String("00")  ? "扣减矿区编号不能为00，请重新填写！"
                             : t == QLatin1String("000") ? "扣减矿区编号不能为000，请重新填写！"
                             : t.isEmpty()               ? "扣减矿区编号不能为空，请重新填写！"
                                                         : nullptr;
        if (suffix)
            return {{}, {}, {}, comboText + QString::fromUtf8(suffix), 2};
    }
    if (kind == QStringLiteral("压覆") && mine.trimmed().isEmpty())
        mine = QStringLiteral("0");
    int base = 0;
    if (kind == QStringLiteral("查明"))
        base = 1000;
    else if (kind == QStringLiteral("占用"))
        base = 2000;
    else if (kind == QStringLiteral("停办"))
        base = 3000;
    else if (kind == QStringLiteral("压覆"))
        base = 4000;
    in.area = text1.trimmed();
    // The kind gives the thousands and the typed number is added: 占用 with 15 becomes 2015, 压覆 left
    // empty becomes 4000. 查明 is 1000 whatever text2 says.
    in.cls = base == 1000 ? QStringLiteral("1000") : QString::number(static_cast<int64_t>(textrules::Val(mine)) + base);
    in.key = text1 + u'-' + in.cls;
    if (listed.contains(in.key))
        return {{}, {}, {}, listedMessage(), 1};
    return in;
}

KeyInput ChangedOverlapKey(const QString& text1, const QString& text2, const QString& chosenArea,
                           const QString& chosenClass, const QStringList& listed)
{
    if (chosenArea.isEmpty())
        return {{}, {}, {}, QStringLiteral("请先输入扣矿区编号！"), 1};
    KeyInput in;
    in.area = text1;
    // The kind can't be changed here: the leading digit of the chosen class is kept and text2
    // supplies the rest. Chosen 2015 with 018 gives 2018; wellFormedKey then holds text2 to three
    // digits.
    in.cls = chosenClass.left(1) + text2;
    in.key = in.area + u'-' + in.cls;
    if (!wellFormedKey(in.area, in.cls))
        return {{}, {}, {}, QStringLiteral("该编号不正确!"), 1};
    // An unchanged key must be accepted before the duplicate check, because it is itself in the
    // list and would be refused there.
    if (in.area == chosenArea && in.cls == chosenClass)
        return in;
    if (listed.contains(in.key))
        return {{}, {}, {}, listedMessage(), 1};
    return in;
}

void ChangeOverlapKey(db::Connection& conn, const QString& regNumber, const QString& oldArea, const QString& oldClass,
                      const QString& newArea, const QString& newClass)
{
    db::Transaction tx(conn);
    // Every row of the old key moves to the new one in a single transaction; the condition takes
    // the old values, the assignments the new.
    conn.updateRows(QStringLiteral("资源储量"),
                    {{QStringLiteral("扣矿区编号"), newArea}, {QStringLiteral("扣登记分类编号"), newClass}}, kKeyWhere,
                    {regNumber, oldArea, oldClass});
    tx.commit();
}

CellRows OverlapViewRows(const db::Connection& conn, const QString& regNumber, const QString& area, const QString& cls,
                         bool reserveEditorOpen)
{
    db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM \"资源储量\" WHERE ") + kKeyWhere +
                                      QStringLiteral(" ORDER BY \"显示序号\", rowid"),
                                  {regNumber, area, cls});
    CellRows rows;
    for (; !rs.eof(); rs.moveNext()) {
        // The lambda refers to rs itself, so it reads whichever row the loop has reached.
        const auto text = [&](const char* c) { return KCUTIL::FieldText(rs, QString::fromUtf8(c)); };
        const int32_t mineral = static_cast<int32_t>(textrules::Val(text("矿产代码")));
        const int16_t stat = static_cast<int16_t>(textrules::Val(text("统计对象")));
        const int32_t type = textrules::ToLong(textrules::Val(text("矿石类型")));
        const int32_t grade = textrules::ToLong(textrules::Val(text("矿石品级")));
        const bool metal = KCUTIL::UsesMetalUnit(conn, mineral, stat);
        CellRow row;
        row[0] = KCUTIL::GetMineralName(conn, mineral);
        row[1] = text("矿产组合");
        row[2] = KCUTIL::GetCalcObjectCaption(conn, mineral, stat);
        row[3] = KCUTIL::GetOreTypeName(conn, mineral, type) + u'\n' + KCUTIL::GetOreGradeName(conn, mineral, grade, reserveEditorOpen);
        const char* groups[3][3] = {{"储量类型", "金属量1", "矿石量1"}, {"基础储量类型", "金属量2", "矿石量2"}, {"资源量类型", "金属量3", "矿石量3"}};
        for (int g = 0; g < 3; ++g) {
            // A class without a type code leaves its two cells as they were created, whatever its
            // quantities are.
            const QString code = text(groups[g][0]);
            if (code.isEmpty())
                continue;
            const QString m = KCUTIL::FieldNumberOrZero(rs, QString::fromUtf8(groups[g][1]));
            const QString o = KCUTIL::FieldNumberOrZero(rs, QString::fromUtf8(groups[g][2]));
            // Class g fills cells 4 + 2g and 5 + 2g, so the third one ends at cell 9. With a metal
            // unit the cell has three lines, for example 12, a rule and 300; without one the ore
            // quantity stands alone on the second line.
            row[static_cast<size_t>(4 + 2 * g)] = code;
            row[static_cast<size_t>(5 + 2 * g)] = metal ? m + QStringLiteral("\n──\n") + o : u'\n' + o;
        }
        rows.push_back(row);
    }
    return rows;
}

namespace {
// A function-local static is built at the first call, so the printer can be set even while other
// static objects are still being initialised. It is empty until then, and callers test it before
// use.
OverlapPrinter& printer()
{
    static OverlapPrinter p;
    return p;
}
} // namespace

void SetOverlapPrinter(OverlapPrinter p) { printer() = std::move(p); }
const OverlapPrinter& GetOverlapPrinter() { return printer(); }

} // namespace reserves
