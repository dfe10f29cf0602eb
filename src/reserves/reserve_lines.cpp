/*
 * Turns one row set of 资源储量 into a flat array of box texts and writes the array back as rows, with
 * the checks and the code pairing worked on the array in between. Load, delete and save share
 * setWhere, so a save removes the same set of rows that a load reads. Nothing is kept between
 * calls: the caller holds the boxes, the stored row count and the key. ValidateReserveBoxes has to
 * pass before SaveReserveLines runs, because the save leaves out lines without a code and takes
 * ReadTypedNumber's value without looking at its ok flag.
 */
#include "reserve_lines.h"

#include "db.h"
#include "field_helpers.h"
#include "quality_group.h"
#include "text_rules.h"
#include "ui_service.h"

#include <cmath>

namespace reserves {

namespace {

// Indexed by box % 9, so the order must match the boxes of a line: a code at 0, 3 and 6, each
// followed by its metal and ore quantity.
const char* const kColumns[9] = {"储量类型", "金属量1", "矿石量1", "基础储量类型", "金属量2",
                                 "矿石量2", "资源量类型", "金属量3", "矿石量3"};

// The three lists stand in the order of ReserveCodeListOfBox. They are shared, so TypeCodeLists
// takes a copy before it removes codes.
const std::array<QStringList, 3>& allCodes()
{
    static const std::array<QStringList, 3> codes = {
        QStringList{"111", "121", "122"},
        QStringList{"111b", "121b", "122b", "2M11", "2M21", "2M22"},
        QStringList{"2S11", "2S21", "2S22", "331", "332", "333", "334"},
    };
    return codes;
}

// The parameters are bound by position and must keep the order of the question marks. Own rows
// need IS NULL, since a comparison with = matches no Null in SQL.
QString setWhere(const ReserveRowSet& set, db::Params& params)
{
    params = {set.regNumber, set.mineral, static_cast<int>(set.statObject), set.oreType, static_cast<int>(set.oreGrade)};
    QString where = QStringLiteral("\"登记号\"=? AND \"矿产代码\"=? AND \"统计对象\"=? AND \"矿石类型\"=? AND \"矿石品级\"=?");
    if (!set.overlap)
        return where + QStringLiteral(" AND \"扣矿区编号\" IS NULL");
    params.push_back(set.deductArea);
    params.push_back(set.deductClass);
    return where + QStringLiteral(" AND \"扣矿区编号\"=? AND \"扣登记分类编号\"=?");
}

bool lineHasCode(const ReserveBoxes& boxes, int line)
{
    const int b = ReserveLineBase(line);
    return !boxes[b].trimmed().isEmpty() || !boxes[b + 3].trimmed().isEmpty() || !boxes[b + 6].trimmed().isEmpty();
}

bool lineHasQuantity(const ReserveBoxes& boxes, int line)
{
    const int b = ReserveLineBase(line);
    for (int i = 0; i < 9; ++i)
        if (!IsReserveCodeBox(i) && !boxes[b + i].trimmed().isEmpty())
            return true;
    return false;
}

// The partner of a paired code, or empty.
QString partnerOf(const QString& code)
{
    // Only these three codes pair: "111" gives "111b" and "121b" gives "121", while "2M11" or
    // "331" gives an empty string.
    static const QStringList reserve{"111", "121", "122"};
    const int r = reserve.indexOf(code);
    if (r >= 0)
        return code + u'b';
    if (code.endsWith(u'b') && reserve.contains(code.left(code.size() - 1)))
        return code.left(code.size() - 1);
    return {};
}

} // namespace

QString ReserveBoxColumn(int box) { return QString::fromUtf8(kColumns[box % 9]); }

// The deduction key is copied in either mode, but setWhere and the save use it only when the
// overlap flag is set.
ReserveRowSet ContextReserveRowSet(const ReserveContext& c)
{
    return {c.CurrentRegNumber, c.EditRowMineralCode, c.EditRowStatObject, c.EditRowOreType,
            c.EditRowOreGrade, c.ReserveEditMode == 1, c.DeductAreaNumber, c.DeductClassNumber};
}

ReserveLoad LoadReserveLines(const db::Connection& conn, const ReserveRowSet& set)
{
    ReserveLoad load;
    db::Params params;
    const QString where = setWhere(set, params);
    db::Recordset rs = conn.query(
        QStringLiteral("SELECT * FROM \"资源储量\" WHERE ") + where + QStringLiteral(" ORDER BY \"显示序号\""), params);
    // Counted before the loop stops at the seventh line: with 9 stored rows this is 9, which lets
    // ValidateReserveBoxes ask about the rows not shown.
    load.rowCount = static_cast<int>(rs.rowCount());
    for (int line = 1; !rs.eof() && line <= kReserveLineCountDialog; ++line, rs.moveNext()) {
        for (int i = 0; i < 9; ++i) {
            const QString column = QString::fromUtf8(kColumns[i]);
            QString text = KCUTIL::FieldValueToText(rs.fieldType(column), rs, column);
            // A stored 0 shows as an empty box, and the save leaves empty boxes out, so a zero is
            // not written back as 0.
            if (text == QLatin1String("0"))
                text.clear();
            load.boxes[ReserveLineBase(line) + i] = text;
        }
    }
    return load;
}

QuantityUnits ReadQuantityUnits(const db::Connection& conn, int32_t mineral, int16_t statObject)
{
    const auto rs =
        conn.query(QStringLiteral("SELECT \"金属量单位\", \"矿石量单位\" FROM \"cb06\" WHERE \"矿产代码\"=? "
                                  "AND \"统计对象\"=? ORDER BY rowid LIMIT 1"),
                   {mineral, static_cast<int>(statObject)});
    // A mineral and object without a cb06 row allow neither quantity, so only the code boxes are
    // enabled.
    if (rs.empty())
        return {};
    return {!rs.row(0)[0].toText().isEmpty(), !rs.row(0)[1].toText().isEmpty()};
}

bool QuantityBoxEnabled(const QuantityUnits& units, int box)
{
    switch (box % 3) {
    case 1:
        return units.metal;
    case 2:
        return units.ore;
    default:
        return true;
    }
}

std::array<QStringList, 3> TypeCodeLists(const ReserveBoxes& boxes)
{
    std::array<QStringList, 3> lists = allCodes();
    // A code in use on one line is withdrawn for the whole column, not just for that line, so the
    // lists do not offer it twice.
    for (int line = 1; line <= kReserveLineCountDialog; ++line)
        for (int list = 0; list < 3; ++list)
            lists[list].removeAll(boxes[ReserveLineBase(line) + 3 * list].trimmed());
    return lists;
}

QList<int> ChooseReserveCode(ReserveBoxes& boxes, int box, const QString& code)
{
    QList<int> changed{box};
    boxes[box] = code;
    const int list = ReserveCodeListOfBox(box);
    const QString partner = partnerOf(code);
    if (list == 2 || partner.isEmpty())
        return changed;
    const int partnerColumn = list == 0 ? 3 : 0;
    // A partner already present on another line completes the pair, so no second one is added.
    for (int line = 1; line <= kReserveLineCountDialog; ++line)
        if (boxes[ReserveLineBase(line) + partnerColumn] == partner)
            return changed;
    int target = list == 0 ? box + 3 : box - 3;
    if (!boxes[target].isEmpty()) {
        // Stays -1 when the partner column is full on all lines; then only the chosen box changes.
        target = -1;
        for (int line = 1; line <= kReserveLineCountDialog && target < 0; ++line)
            if (boxes[ReserveLineBase(line) + partnerColumn].isEmpty())
                target = ReserveLineBase(line) + partnerColumn;
    }
    if (target >= 0) {
        boxes[target] = partner;
        changed << target;
    }
    return changed;
}

// The two codes of a pair may stand on different lines, so both are searched first. Absolute
// values are compared, since quantities can be negative: 111 with metal -120 against 111b with
// -100 is reported, the other way round it passes.
QString PairCheckMessage(const ReserveBoxes& boxes)
{
    QStringList lines;
    for (const char* reserve : {"111", "121", "122"}) {
        const QString code = QString::fromLatin1(reserve);
        int reserveLine = 0, basicLine = 0;
        for (int line = 1; line <= kReserveLineCountDialog; ++line) {
            if (boxes[ReserveLineBase(line)] == code)
                reserveLine = line;
            if (boxes[ReserveLineBase(line) + 3] == code + u'b')
                basicLine = line;
        }
        // A code without its partner has nothing to be compared with and passes.
        if (!reserveLine || !basicLine)
            continue;
        const auto quantity = [&](int line, int offset) {
            return std::fabs(textrules::Val(boxes[ReserveLineBase(line) + offset]));
        };
        if (quantity(basicLine, 4) < quantity(reserveLine, 1) || quantity(basicLine, 5) < quantity(reserveLine, 2))
            lines << code + QStringLiteral("数据比") + code + QStringLiteral("b数据绝对值大");
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The first problem found ends the checks. The question about surplus rows comes last, so the
// clerk is asked only when nothing else stops the save.
ui::Verdict ValidateReserveBoxes(const ReserveBoxes& boxes, int storedRows, int& focusBox, const ui::Ask& ask)
{
    focusBox = -1;
    const QString title = QString::fromUtf8(kPromptTitle);
    const QString pairs = PairCheckMessage(boxes);
    if (!pairs.isEmpty())
        return {false, ui::Notice{pairs, ui::vbExclamation, title}};
    for (int line = 1; line <= kReserveLineCountDialog; ++line) {
        if (!lineHasCode(boxes, line) && lineHasQuantity(boxes, line))
            return {false, ui::Notice{QStringLiteral("请填写第") + QString::number(line) +
                                          QStringLiteral("行的资源储量类型编码！"),
                                      ui::vbInformation, title}};
    }
    // The quantity columns hold numbers: a stored quantity must read as one.
    for (int line = 1; line <= kReserveLineCountDialog; ++line) {
        // A line without a code holds no quantities here, as the loop above has turned those away.
        if (!lineHasCode(boxes, line))
            continue;
        for (int i = 0; i < 9; ++i) {
            const int box = ReserveLineBase(line) + i;
            if (!IsReserveCodeBox(i) && !ReadTypedNumber(boxes[box]).ok) {
                focusBox = box;
                return {false, ui::Notice{QString::fromUtf8(kNotNumberText), ui::vbInformation, title}};
            }
        }
    }
    // A filled box now means that some line has a code. Stopping when there is none keeps a save
    // of an emptied dialog from deleting the stored rows and writing nothing in their place.
    bool any = false;
    for (const QString& b : boxes)
        any = any || !b.trimmed().isEmpty();
    if (!any)
        return {false, {}};
    // The save deletes the whole set but writes at most seven lines: of 9 stored rows the last two
    // would be lost.
    if (storedRows > kReserveLineCountDialog &&
        ask(QStringLiteral("保存将删除第7行以后的数据，确定要保存吗？"), ui::vbOKCancel, title) != ui::vbOK)
        return {false, {}};
    return {};
}

int SaveReserveLines(db::Connection& conn, const ReserveRowSet& set, const ReserveBoxes& boxes, int16_t orderBase,
                     int16_t combinationCode, const QString& combination)
{
    // Opened before the delete, whose own transaction nests in it: were the two parted, a failed
    // insert would leave the set without rows.
    db::Transaction tx(conn);
    DeleteReserveLines(conn, set);
    int written = 0;
    for (int line = 1; line <= kReserveLineCountDialog; ++line) {
        if (!lineHasCode(boxes, line))
            continue;
        std::vector<std::pair<QString, db::Value>> values = {
            {QStringLiteral("登记号"), set.regNumber},
            {QStringLiteral("矿产代码"), set.mineral},
            {QStringLiteral("统计对象"), static_cast<int>(set.statObject)},
            {QStringLiteral("矿石类型"), set.oreType},
            {QStringLiteral("矿石品级"), static_cast<int>(set.oreGrade)},
        };
        for (int i = 0; i < 9; ++i) {
            const QString& text = boxes[ReserveLineBase(line) + i];
            if (text.trimmed().isEmpty())
                continue;
            // Codes are stored as text and quantities as numbers, the latter relying on the
            // earlier check that they read as such.
            if (IsReserveCodeBox(i))
                values.emplace_back(QString::fromUtf8(kColumns[i]), text);
            else
                values.emplace_back(QString::fromUtf8(kColumns[i]), ReadTypedNumber(text).value);
        }
        values.emplace_back(QStringLiteral("矿产组合"), combination);
        values.emplace_back(QStringLiteral("矿产组合码"), static_cast<int>(combinationCode));
        values.emplace_back(QStringLiteral("显示序号"), orderBase + line);
        // Own rows are inserted without these two columns, because setWhere knows them by a Null
        // 扣矿区编号.
        if (set.overlap) {
            values.emplace_back(QStringLiteral("扣矿区编号"), set.deductArea);
            values.emplace_back(QStringLiteral("扣登记分类编号"), set.deductClass);
        }
        conn.insertRow(QStringLiteral("资源储量"), values);
        ++written;
    }
    // Done before the commit, so that the 质量 row and the reserves are written together. Deduction
    // rows get none.
    if (!set.overlap)
        EnsurePlaceholderQualityRow(conn, set.regNumber, set.mineral, set.statObject, set.oreType, set.oreGrade,
                                    orderBase);
    tx.commit();
    return written;
}

// Takes every row of the set, also those past the seventh that the dialog does not show.
void DeleteReserveLines(db::Connection& conn, const ReserveRowSet& set)
{
    db::Params params;
    const QString where = setWhere(set, params);
    db::Transaction tx(conn);
    conn.execute(QStringLiteral("DELETE FROM \"资源储量\" WHERE ") + where, params);
    tx.commit();
}

} // namespace reserves
