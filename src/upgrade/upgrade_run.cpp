#include "upgrade_run.h"

#include "db.h"
#include "db_copy.h"
#include "db_functions.h"
#include "errors.h"
#include "module1.h"
#include "run_pulse.h"
#include "run_transaction.h"
#include "text_files.h"
#include "text_rules.h"
#include "upgrade_messages.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace Module1 {

namespace {

[[noreturn]] void Fail(long number, const QString& description)
{
    throw platform::AppError(number, QString::fromUtf8(platform::kAppSource), description);
}

QString Q(const QString& name) { return db::QuoteIdentifier(name); }

// The four kind tables: name, first digit of their registration numbers, and the base of their key
// class (kinds 2 to 4 add the mine number to it).
struct KindTable {
    const char16_t* name;
    char16_t digit;
    int classBase;
};
constexpr KindTable kKinds[] = {
    {u"查明", u'1', 1000},
    {u"占用", u'2', 2000},
    {u"停办", u'3', 3000},
    {u"压覆", u'4', 4000},
};

QString Name(const KindTable& k) { return QString::fromUtf16(k.name); }
QString MergedName(const KindTable& k) { return Name(k) + QStringLiteral("临时表"); }

// Drops work tables of the copy. A drop frees every page of a table in one step of the engine, which
// its progress handler does not see: for the origin keys of 300,000 registrations a tenth of a second
// of work, more on a loaded machine. Beside the pulse, as the commit.
void DropWorkTables(db::Connection& copy, const QStringList& tables)
{
    db::BesideThePulse(
        [&] {
            for (const QString& t : tables)
                copy.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + Q(t));
        },
        &copy, "drop");
}

// A source column the copy's table lacks would be lost silently: refuse the table, naming both.
void RequireKnownColumns(const db::Connection& source, const db::Connection& copy, const QString& table)
{
    const auto& target = copy.tableColumns(table);
    for (const db::Column& c : source.tableColumns(table)) {
        const bool known = std::any_of(target.begin(), target.end(), [&](const db::Column& t) {
            return t.name.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            Fail(platform::err::kUnknownTargetField, upgrade::msg::SourceColumnUnknown(table, c.name));
    }
}

int64_t CountOf(const db::Connection& conn, const QString& table)
{
    return conn.query(QStringLiteral("SELECT count(*) FROM ") + Q(table)).field(0).toInt64();
}

// The text without its trailing blanks (spaces only, as the program trims).
QString WithoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

// A value of the source that its column of the copy refused as too wide: stored as the column's
// default first and put right once its piece is copied.
struct WideValue {
    int64_t rowid = 0; // the copy's row; 0 until it is stored
    db::Column column;
    db::Value value;
};

// Rows copied in one piece beside the pulse: a tenth of a second or so, so the bar moves and a stop
// is taken that often.
constexpr int64_t kPieceRows = 4096;

// Copies the source rows of a table whose rowid lies from `first` on (up to `end` when given) into
// the copy's table of the same name, columns by name; the rows copied. The column rule holds for
// every value, a text's width included, so the copy holds only what the program itself exports and
// imports.
int64_t CopyPiece(const db::Connection& source, db::Connection& copy, const QString& table, int64_t first,
                  std::optional<int64_t> end)
{
    std::vector<WideValue> wide;
    db::CopyHooks hooks;
    hooks.refused = [&](const db::CopyRow& row, const db::PlannedColumn* column, const std::exception& e) {
        const auto* refusal = dynamic_cast<const platform::AppError*>(&e);
        if (!column || column->source < 0 || !refusal || refusal->number() != platform::err::kFieldTooSmall)
            return db::Refusal::Stop; // the run fails with the refusal
        wide.push_back({0, column->target, row.source(column->source)});
        return db::Refusal::KeepDefault;
    };
    hooks.stored = [&](const db::CopyRow&) {
        for (auto it = wide.rbegin(); it != wide.rend() && it->rowid == 0; ++it)
            it->rowid = copy.raw().getLastInsertRowid();
    };
    db::Params range{db::Value(first)};
    if (end)
        range.push_back(db::Value(*end));
    const db::CopyResult result = db::CopyRows(
        db::CopySource{source,
                       QStringLiteral("SELECT * FROM ") + Q(table) + QStringLiteral(" WHERE rowid>=?") +
                           (end ? QStringLiteral(" AND rowid<?") : QString()) + QStringLiteral(" ORDER BY rowid"),
                       range},
        copy, table, db::ColumnMatch::ByName, hooks);
    // The older databases hold numbers padded with blanks past their columns' width. Such a text loses
    // all its trailing blanks, not just as many as the width needs: the blanks were never part of the
    // value, and a number cut to the width would keep blanks the program never writes, so no lookup
    // of that number would find it. A text still too wide, or any other value, is refused as the copy
    // refuses a value: the run fails with it, nothing replaced.
    for (const WideValue& w : wide) {
        const db::Value fitted =
            w.value.kind() == db::Value::Kind::Text ? db::Value(WithoutTrailingBlanks(w.value.toText())) : w.value;
        copy.execute(QStringLiteral("UPDATE ") + Q(table) + QStringLiteral(" SET ") + Q(w.column.name) +
                         QStringLiteral("=? WHERE rowid=?"),
                     {db::ConvertForColumn(w.column, fitted, table, db::Reading::Stored), db::Value(w.rowid)});
    }
    return result.stored;
}

// Copies every row of a table of the source into the copy's table of the same name, in the order of
// its rows, piece by piece beside the pulse: the copy writes its pages out as its cache fills, and on
// a busy disk one such write keeps the thread waiting for a good part of a second, which the window
// must not wait with it. `copied` gets the rows copied so far after each piece.
void CopyTable(const db::Connection& source, db::Connection& copy, const QString& table,
               const std::function<void(int64_t)>& copied)
{
    const QString firstFrom = QStringLiteral("SELECT min(rowid) FROM ") + Q(table) + QStringLiteral(" WHERE rowid>=?");
    int64_t done = 0;
    db::Value first = source.query(QStringLiteral("SELECT min(rowid) FROM ") + Q(table)).field(0);
    while (!first.isNull()) {
        const int64_t from = first.toInt64();
        // The last piece of rowids near the largest one takes the rest.
        const std::optional<int64_t> end =
            from <= std::numeric_limits<int64_t>::max() - kPieceRows ? std::optional<int64_t>(from + kPieceRows) : std::nullopt;
        db::BesideThePulse([&] { done += CopyPiece(source, copy, table, from, end); }, &copy, "copy");
        if (copied)
            copied(done);
        first = end ? source.query(firstFrom, {db::Value(*end)}).field(0) : db::Value();
    }
}

} // namespace

void CreateUpgradeCopy(UpgradeJob& job)
{
    job.NewMainCopyPath = CreateWorkCopy(job.TargetPath);
    job.NewMainConn = ConnectionString{job.NewMainCopyPath};
}

void MigrateData(const QString& sourcePath, db::Connection& copy, const QStringList& tables,
                 const std::function<void(int64_t, int64_t)>& progress)
{
    const auto source = db::Connection::Open(sourcePath, db::Connection::Mode::ReadOnly);
    for (const QString& table : tables)
        RequireKnownColumns(*source, copy, table);
    // count(*) walks a whole table in one step of the engine that its progress handler does not see:
    // seconds on a source file the disk has not cached yet, so the counting runs beside the pulse.
    std::vector<int64_t> counts;
    db::BesideThePulse(
        [&] {
            for (const QString& table : tables)
                counts.push_back(CountOf(*source, table));
        },
        &*source, "count");
    int64_t total = 0;
    for (const int64_t n : counts)
        total += n;
    int64_t done = 0;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& table = tables[i];
        // The program reads the first 参数表 row: the source's rows take the template's place.
        if (table == QStringLiteral("参数表") && counts[i] > 0)
            copy.execute(QStringLiteral("DELETE FROM \"参数表\""));
        const int64_t before = done;
        CopyTable(*source, copy, table, [&](int64_t rows) {
            done = before + rows;
            if (progress)
                progress(done, total);
        });
        done = before + counts[i];
    }
    if (progress)
        progress(total, total);
    copy.execute(QStringLiteral("UPDATE \"报告\" SET \"可利用情况码\"=NULL WHERE \"可利用情况码\"=12000"));
    copy.execute(QStringLiteral("UPDATE \"报告\" SET \"未用原因1码\"=NULL WHERE \"未用原因1码\"='11000'"));
    // Every overlap row starts with the placeholder key; resolution replaces it where it can.
    copy.execute(QStringLiteral(
        "UPDATE \"资源储量\" SET \"扣矿区编号\"='A00000001', \"扣登记分类编号\"=substr(\"原登记号\",1,1)||'001' "
        "WHERE \"原登记号\"<>'' AND \"原登记号\" IS NOT NULL AND (\"扣矿区编号\"='' OR \"扣矿区编号\" IS NULL)"));
}

void BuildMergedKindTables(db::Connection& copy, const QString& supplementPath)
{
    const auto supplement = db::Connection::Open(supplementPath, db::Connection::Mode::ReadOnly);
    for (const KindTable& k : kKinds) {
        const bool mine = k.classBase != 1000;
        const QString columns = mine ? QStringLiteral("\"登记号\",\"矿区编号\",\"所属矿山编号\"")
                                     : QStringLiteral("\"登记号\",\"矿区编号\"");
        const QString merged = Q(MergedName(k));
        copy.execute(QStringLiteral("CREATE TEMP TABLE ") + merged + QStringLiteral(" AS SELECT ") + columns +
                     QStringLiteral(" FROM main.") + Q(Name(k)) + QStringLiteral(" ORDER BY rowid"));
        db::CopyRows(db::CopySource{*supplement, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + Q(Name(k)), {}},
                     copy, MergedName(k), db::ColumnMatch::ByName);
        // The supplementary rows as their own upgrade stores them: numbers padded past their width
        // without their trailing blanks, so the main database's references, stored so, find them.
        for (const db::Column& c : copy.tableColumns(Name(k))) {
            if (c.width > 0 && (c.name == QStringLiteral("登记号") || c.name == QStringLiteral("矿区编号")))
                copy.execute(QStringLiteral("UPDATE ") + merged + QStringLiteral(" SET ") + Q(c.name) + QStringLiteral("=rtrim(") +
                                 Q(c.name) + QStringLiteral(",' ') WHERE length(") + Q(c.name) + QStringLiteral(")>?"),
                             {db::Value(static_cast<int64_t>(c.width))});
        }
        // No index: the origin keys read each merged table whole in its order, and building one would
        // sort all its rows in one step of the engine that its progress handler does not see.
    }
}

void DropMergedKindTables(db::Connection& copy)
{
    QStringList merged;
    for (const KindTable& k : kKinds)
        merged << MergedName(k);
    DropWorkTables(copy, merged);
}

void BuildOriginKeys(db::Connection& copy, bool merged)
{
    db::RegisterTextFunctions(copy);
    DropOriginKeys(copy);
    copy.execute(QStringLiteral(
        "CREATE TEMP TABLE upgrade_keys (\"登记号\" TEXT PRIMARY KEY, \"矿区编号\", \"分类编号\" TEXT)"));
    // Only a row with a 矿区编号 (kinds 2 to 4: and a mine number) supplies a key; the first wins.
    for (const KindTable& k : kKinds) {
        const bool mine = k.classBase != 1000;
        const QString table = merged ? QStringLiteral("temp.") + Q(MergedName(k)) : QStringLiteral("main.") + Q(Name(k));
        const QString classExpr = mine ? QStringLiteral("CAST(VAL(\"所属矿山编号\")+%1 AS TEXT)").arg(k.classBase)
                                       : QStringLiteral("'1000'");
        QString sql = QStringLiteral("INSERT OR IGNORE INTO temp.upgrade_keys SELECT \"登记号\",\"矿区编号\",") + classExpr +
                      QStringLiteral(" FROM ") + table +
                      QStringLiteral(" WHERE substr(\"登记号\",1,1)=? AND \"矿区编号\" IS NOT NULL AND trim(\"矿区编号\")<>''");
        if (mine)
            sql += QStringLiteral(" AND \"所属矿山编号\" IS NOT NULL AND trim(\"所属矿山编号\")<>''");
        copy.execute(sql + QStringLiteral(" ORDER BY rowid"), {db::Value(QString(QChar(k.digit)))});
    }
}

void DropOriginKeys(db::Connection& copy) { DropWorkTables(copy, {QStringLiteral("upgrade_keys")}); }

void FillDeductionKeys(db::Connection& copy, bool trimmedOnly)
{
    QString update = QStringLiteral(
        "UPDATE \"资源储量\" SET \"扣矿区编号\"=k.\"矿区编号\", \"扣登记分类编号\"=k.\"分类编号\" "
        "FROM temp.upgrade_keys AS k WHERE \"资源储量\".\"原登记号\"=k.\"登记号\"");
    if (trimmedOnly)
        update += QStringLiteral(" AND \"资源储量\".\"原登记号\"=trim(\"资源储量\".\"原登记号\")");
    copy.execute(update);
    // A key is an origin's 矿区编号 (a supplementary database's among them) or a mine number plus the
    // kind's base: one wider than its column would be stored where the program's export refuses it,
    // so it is refused as the copy refuses a value. Only the few keys too wide are looked for.
    const auto& columns = copy.tableColumns(QStringLiteral("资源储量"));
    const auto column = [&](const QString& name) {
        return *std::find_if(columns.begin(), columns.end(), [&](const db::Column& c) { return c.name == name; });
    };
    const db::Column area = column(QStringLiteral("扣矿区编号")), cls = column(QStringLiteral("扣登记分类编号"));
    const db::Recordset wide = copy.query(
        QStringLiteral("SELECT \"登记号\" FROM temp.upgrade_keys WHERE (?>0 AND length(\"矿区编号\")>?) OR (?>0 AND length(\"分类编号\")>?)"),
        {db::Value(static_cast<int64_t>(area.width)), db::Value(static_cast<int64_t>(area.width)),
         db::Value(static_cast<int64_t>(cls.width)), db::Value(static_cast<int64_t>(cls.width))});
    for (size_t i = 0; i < wide.rowCount(); ++i) {
        const db::Recordset used = copy.query(
            QStringLiteral("SELECT \"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\" WHERE \"原登记号\"=? LIMIT 1"),
            {wide.row(i)[0]});
        if (used.rowCount() == 0)
            continue;
        db::ConvertForColumn(area, used.row(0)[0], QStringLiteral("资源储量"), db::Reading::Stored);
        db::ConvertForColumn(cls, used.row(0)[1], QStringLiteral("资源储量"), db::Reading::Stored);
    }
}

QString ErrorListLine(const QVariant& number, const QVariant& origin)
{
    const auto field = [](const QVariant& v) {
        if (v.isNull())
            return QStringLiteral(" ");
        const QString text = v.toString();
        if (const auto n = textrules::StrictNumber(text))
            return (*n < 0 ? QString() : QStringLiteral(" ")) + textrules::GeneralNumber(*n);
        return u' ' + textrules::Trim(text);
    };
    return field(number) + QString(20, u' ') + field(origin);
}

QStringList FindMissingDeductionOrigins(db::Connection& copy)
{
    const db::Recordset rs = copy.query(QStringLiteral(
        "SELECT DISTINCT r.\"登记号\", r.\"原登记号\" FROM \"资源储量\" AS r "
        "WHERE r.\"原登记号\" IS NOT NULL AND trim(r.\"原登记号\")<>'' AND substr(r.\"原登记号\",1,1) IN ('1','2','3','4') "
        // The main run resolves only references without outer blanks: any other keeps its placeholder
        // and is listed, even when an origin is stored with the same blanks.
        "AND (r.\"原登记号\"<>trim(r.\"原登记号\") "
        "OR NOT EXISTS (SELECT 1 FROM temp.upgrade_keys AS k WHERE k.\"登记号\"=r.\"原登记号\")) "
        "ORDER BY r.\"原登记号\", r.\"登记号\""));
    QStringList lines;
    for (size_t i = 0; i < rs.rowCount(); ++i) {
        const auto variant = [](const db::Value& v) { return v.isNull() ? QVariant() : QVariant(v.toText()); };
        lines << ErrorListLine(variant(rs.row(i)[0]), variant(rs.row(i)[1]));
    }
    return lines;
}

QStringList ErrorListFileLines(const QStringList& errorList)
{
    return QStringList{QStringLiteral(" 以下登记信息的扣减原登记号未找到对应记录，请注意修改！"),
                       QStringLiteral(" 登记号") + QString(28, u' ') + QStringLiteral("原登记号")} +
           errorList;
}

bool WriteTxt(const QString& path, const QStringList& errorList)
{
    return textfiles::WriteLines(path, ErrorListFileLines(errorList));
}

std::vector<int> BuildCoalGradeMap() { return {1, 14, 2, 15, 3, 17, 4, 18, 5, 20, 6, 22, 7, 24, 8, 25, 9, 26, 10, 27, 11, 28, 12, 29, 13, 30}; }

namespace {

const QStringList kQualityColumns = {
    QStringLiteral("登记号"), QStringLiteral("矿产代码"), QStringLiteral("统计对象"), QStringLiteral("矿石类型"),
    QStringLiteral("矿石品级"), QStringLiteral("组分名"), QStringLiteral("组分值"), QStringLiteral("组分单位"),
    QStringLiteral("均值标识"), QStringLiteral("显示序号")};
const QStringList kReserveColumns = {
    QStringLiteral("登记号"), QStringLiteral("矿产代码"), QStringLiteral("统计对象"), QStringLiteral("矿石类型"),
    QStringLiteral("矿石品级"), QStringLiteral("储量类型"), QStringLiteral("金属量1"), QStringLiteral("矿石量1"),
    QStringLiteral("基础储量类型"), QStringLiteral("金属量2"), QStringLiteral("矿石量2"), QStringLiteral("资源量类型"),
    QStringLiteral("金属量3"), QStringLiteral("矿石量3"), QStringLiteral("矿产组合码"), QStringLiteral("矿产组合"),
    QStringLiteral("原登记号"), QStringLiteral("显示序号"), QStringLiteral("扣矿区编号"), QStringLiteral("扣登记分类编号")};
const QStringList kQuantities = {QStringLiteral("金属量1"), QStringLiteral("矿石量1"), QStringLiteral("金属量2"),
                                 QStringLiteral("矿石量2"), QStringLiteral("金属量3"), QStringLiteral("矿石量3")};

QString Columns(const QStringList& names, const QString& alias = {})
{
    QStringList out;
    for (const QString& n : names)
        out << (alias.isEmpty() ? Q(n) : alias + u'.' + Q(n));
    return out.join(u',');
}

// Coal rows with a grade from 1 to 30, under an alias; 质量 reads its text grade by its leading
// number and leaves average-content rows alone. The cheap tests come first, so VAL sees coal only.
// `byRegistration`: the lookup goes through the registration index, never the mineral one.
QString CoalCondition(bool quality, const QString& alias, bool byRegistration = false)
{
    const QString a = byRegistration ? u'+' + alias : alias;
    return quality ? QStringLiteral("%1.\"矿产代码\"=11001 AND %1.\"均值标识\"=0 AND VAL(%1.\"矿石品级\")<31 AND "
                                    "VAL(%1.\"矿石品级\")>0").arg(a)
                   : QStringLiteral("%1.\"矿产代码\"=11001 AND %1.\"矿石品级\"<31 AND %1.\"矿石品级\">0").arg(a);
}

// Takes the coal rows that may change out of a table into its work table (with their rowid): those
// with an old grade, and those that share registration and display order with another coal row
// (rows that merge share both). Any other row would come back exactly as it is, so it stays.
void ExtractCoalGradeRows(db::Connection& copy, bool quality, const QString& oldGrades)
{
    const QString table = quality ? QStringLiteral("\"质量\"") : QStringLiteral("\"资源储量\"");
    const QString work = quality ? QStringLiteral("temp.temp_zl") : QStringLiteral("temp.temp_zycl");
    copy.execute(QStringLiteral("INSERT INTO ") + work + QStringLiteral(" SELECT r.rowid,") +
                 Columns(quality ? kQualityColumns : kReserveColumns, QStringLiteral("r")) + QStringLiteral(" FROM ") +
                 table + QStringLiteral(" AS r WHERE ") + CoalCondition(quality, QStringLiteral("r")) +
                 QStringLiteral(" AND (r.\"矿石品级\" IN (") + oldGrades + QStringLiteral(") OR EXISTS (SELECT 1 FROM ") + table +
                 QStringLiteral(" AS o WHERE o.\"登记号\" IS r.\"登记号\" AND o.\"显示序号\" IS r.\"显示序号\" AND "
                                "o.rowid<>r.rowid AND ") +
                 CoalCondition(quality, QStringLiteral("o"), true) + QStringLiteral("))"));
    copy.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid IN (SELECT rid FROM ") + work + u')');
}

} // namespace

void RecodeCoalGrades(db::Connection& copy)
{
    db::RegisterTextFunctions(copy);
    copy.execute(QStringLiteral("DROP TABLE IF EXISTS temp.temp_zl"));
    copy.execute(QStringLiteral("DROP TABLE IF EXISTS temp.temp_zycl"));
    // Work tables with declared types: the grade is text in temp_zl and a number in temp_zycl.
    copy.execute(QStringLiteral("CREATE TEMP TABLE temp_zl (rid INTEGER, \"登记号\" TEXT, \"矿产代码\" INTEGER, "
                                "\"统计对象\" INTEGER, \"矿石类型\" TEXT, \"矿石品级\" TEXT, \"组分名\" TEXT, \"组分值\" REAL, "
                                "\"组分单位\" TEXT, \"均值标识\" INTEGER, \"显示序号\" INTEGER)"));
    copy.execute(QStringLiteral("CREATE TEMP TABLE temp_zycl (rid INTEGER, \"登记号\" TEXT, \"矿产代码\" INTEGER, "
                                "\"统计对象\" INTEGER, \"矿石类型\" INTEGER, \"矿石品级\" INTEGER, \"储量类型\" TEXT, "
                                "\"金属量1\" REAL, \"矿石量1\" REAL, \"基础储量类型\" TEXT, \"金属量2\" REAL, "
                                "\"矿石量2\" REAL, \"资源量类型\" TEXT, \"金属量3\" REAL, \"矿石量3\" REAL, "
                                "\"矿产组合码\" INTEGER, \"矿产组合\" TEXT, \"原登记号\" TEXT, \"显示序号\" INTEGER, "
                                "\"扣矿区编号\" TEXT, \"扣登记分类编号\" TEXT)"));

    // Each indexed in the order its rows are grouped in before it is filled: the grouping below then
    // reads the index, where a sort of all the rows would be one step of the engine that its progress
    // handler does not see (a tenth of a second and more for the coal rows of 300,000 registrations).
    QStringList reserveKeys = kReserveColumns, reserveSelect;
    for (const QString& q : kQuantities)
        reserveKeys.removeAll(q);
    copy.execute(QStringLiteral("CREATE INDEX temp.ix_temp_zycl ON temp_zycl (") + Columns(reserveKeys) + u')');
    copy.execute(QStringLiteral("CREATE INDEX temp.ix_temp_zl ON temp_zl (") + Columns(kQualityColumns) + u')');

    // The grade of 质量 compares as text ("3" is recoded, "03" is not); that of 资源储量 as a number.
    const std::vector<int> map = BuildCoalGradeMap();
    QString textCase, numberCase;
    QStringList oldTexts, oldNumbers;
    for (size_t i = 0; i + 1 < map.size(); i += 2) {
        textCase += QStringLiteral(" WHEN '%1' THEN '%2'").arg(map[i]).arg(map[i + 1]);
        numberCase += QStringLiteral(" WHEN %1 THEN %2").arg(map[i]).arg(map[i + 1]);
        oldTexts << QStringLiteral("'%1'").arg(map[i]);
        oldNumbers << QString::number(map[i]);
    }
    ExtractCoalGradeRows(copy, true, oldTexts.join(u','));
    ExtractCoalGradeRows(copy, false, oldNumbers.join(u','));
    copy.execute(QStringLiteral("UPDATE temp.temp_zl SET \"矿石品级\"=CASE \"矿石品级\"") + textCase +
                 QStringLiteral(" ELSE \"矿石品级\" END"));
    copy.execute(QStringLiteral("UPDATE temp.temp_zycl SET \"矿石品级\"=CASE \"矿石品级\"") + numberCase +
                 QStringLiteral(" ELSE \"矿石品级\" END"));

    // Rows that became equal merge; sum() keeps Null for a group without any quantity.
    for (const QString& c : kReserveColumns)
        reserveSelect << (kQuantities.contains(c) ? QStringLiteral("sum(") + Q(c) + u')' : Q(c));
    copy.execute(QStringLiteral("INSERT INTO \"资源储量\" (") + Columns(kReserveColumns) + QStringLiteral(") SELECT ") +
                 reserveSelect.join(u',') + QStringLiteral(" FROM temp.temp_zycl GROUP BY ") + Columns(reserveKeys));
    copy.execute(QStringLiteral("INSERT INTO \"质量\" (") + Columns(kQualityColumns) + QStringLiteral(") SELECT ") +
                 Columns(kQualityColumns) + QStringLiteral(" FROM temp.temp_zl GROUP BY ") + Columns(kQualityColumns));
    DropWorkTables(copy, {QStringLiteral("temp_zycl"), QStringLiteral("temp_zl")});
}

namespace {

// Fills an open work copy from a source, keys and recodes it, in one transaction. False when the
// user ended the run at the error list.
bool UpgradeInto(const UpgradeJob& job, db::Connection& copy, const QString& sourcePath, bool mainRun,
                 const RunHooks& hooks, RunOutcome& outcome)
{
    // The copy is thrown away on any failure, so it needs no sync until it is complete.
    copy.execute(QStringLiteral("PRAGMA synchronous=OFF"));
    // A larger page cache writes each page of the growing indexes fewer times.
    copy.execute(QStringLiteral("PRAGMA cache_size=-65536"));
    db::Transaction tx(copy);
    MigrateData(sourcePath, copy, job.RequiredTables, hooks.progress);
    const bool merged = mainRun && job.HasSupplement;
    if (merged)
        BuildMergedKindTables(copy, job.SupplementSourcePath);
    run::Phase(QStringLiteral("正在建立扣减的原登记号索引..."));
    BuildOriginKeys(copy, merged);
    if (mainRun) {
        run::Phase(QStringLiteral("正在检查扣减的原登记号..."));
        const QStringList errorList = FindMissingDeductionOrigins(copy);
        if (!errorList.isEmpty() && hooks.errorsFound && !hooks.errorsFound(errorList))
            return false;
        outcome.foundOrigins =
            copy.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"资源储量\" WHERE \"原登记号\" IS NOT NULL AND \"原登记号\"<>'')"))
                .field(0)
                .toInt64() != 0;
    }
    // The main run looks each reference up trimmed; the supplementary one as it is stored.
    run::Phase(QStringLiteral("正在填写扣减矿区编号..."));
    FillDeductionKeys(copy, mainRun);
    DropOriginKeys(copy);
    if (merged)
        DropMergedKindTables(copy);
    run::Phase(QStringLiteral("正在转换煤炭品级..."));
    RecodeCoalGrades(copy);
    // The copy's pages go out to its file here, unseen by the progress handler: beside the pulse. Not
    // the point of no return: until the target is replaced a stop leaves every file as it was.
    db::BesideThePulse([&] { tx.commit(); }, &copy, "commit");
    return true;
}

} // namespace

void CreateSupplementaryCopy(UpgradeJob& job)
{
    job.NewSupplementCopyPath = CreateWorkCopy(job.SupplementTargetPath);
    job.NewSupplementConn = ConnectionString{job.NewSupplementCopyPath};
}

void UpgradeSupplementaryIfNeeded(UpgradeJob& job)
{
    if (!job.HasSupplement || isConsistent(job, *job.SupplementConn))
        return;
    CreateSupplementaryCopy(job);
    {
        const auto copy = db::Connection::Open(job.NewSupplementCopyPath);
        RunOutcome unused;
        UpgradeInto(job, *copy, job.SupplementSourcePath, false, {}, unused);
    }
    ReplaceWithCopy(job.NewSupplementCopyPath, job.SupplementTargetPath);
    job.NewSupplementCopyPath.clear();
}

namespace {

RunOutcome BusinessSteps(UpgradeJob& job, const RunHooks& hooks)
{
    RunOutcome outcome;
    bool goOn = false;
    {
        const auto copy = db::Connection::Open(job.NewMainCopyPath);
        goOn = UpgradeInto(job, *copy, job.SourcePath, true, hooks, outcome);
    }
    if (!goOn) {
        DeleteNewCopies(job); // the user ended the run: nothing is replaced
        return outcome;
    }
    ReplaceWithCopy(job.NewMainCopyPath, job.TargetPath);
    job.NewMainCopyPath.clear(); // it is the target now: no failure may delete it
    try {
        UpgradeSupplementaryIfNeeded(job);
    } catch (const std::exception& e) {
        const auto* app = dynamic_cast<const platform::AppError*>(&e);
        throw platform::AppError(app ? app->number() : -1,
                                 app ? app->source() : QString::fromUtf8(platform::kAppSource),
                                 QStringLiteral("新增登记库已升级，补办登记库未升级：\n") + ErrorDescription(e));
    }
    outcome.completed = true;
    ForgetGoneWorkCopies();
    return outcome;
}

} // namespace

RunOutcome doBusinessSteps(UpgradeJob& job, const RunHooks& hooks)
{
    try {
        return BusinessSteps(job, hooks);
    } catch (...) {
        // A stop or a failure: the run's copies go while the pulse still beats, as a full work copy
        // takes a moment to remove. The connections on them closed as the steps unwound.
        DeleteNewCopies(job);
        throw;
    }
}

} // namespace Module1
