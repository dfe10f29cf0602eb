#include "exchange_file.h"

#include "db_attach.h"
#include "db_copy.h"
#include "db_row_check.h"
#include "errors.h"
#include "exchange_messages.h"
#include "file_helpers.h"
#include "import_file.h"
#include "program.h"
#include "program_state.h"
#include "registration_db.h"
#include "run_transaction.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace exchange {

namespace {

[[noreturn]] void fileError(const QString& what)
{
    throw platform::AppError(platform::err::kPathFileAccess, QString::fromUtf8(platform::kAppSource), what);
}

} // namespace

const QStringList& ExportTables()
{
    static const QStringList tables = {QStringLiteral("登记"), QStringLiteral("查明"), QStringLiteral("报告"),
                                       QStringLiteral("质量"), QStringLiteral("资源储量"), QStringLiteral("坐标")};
    return tables;
}

QString DefaultExportPath()
{
    const QDate d = program::Now().date();
    return program::JoinPath(myvbs::ExportFolder(), QStringLiteral("%1年%2月%3日.mdb").arg(d.year()).arg(d.month()).arg(d.day()));
}

QString WorkFilePath() { return program::JoinPath(program::Folder(), QStringLiteral("Export.mdb")); }

std::optional<QString> ExportFolderRefusal(const QString& target)
{
    if (KCUTIL::FileNameOfPath(target) == target)
        return msg::ExportFolderMissing(QString());
    const QString folder = KCUTIL::FolderOfPath(target);
    if (!QDir(folder).exists())
        return msg::ExportFolderMissing(folder);
    return std::nullopt;
}

bool IsTargetInUse(const QString& target)
{
    return SameFile(target, myvbs::RegistrationDbPath()) || SameFile(target, MAINBAS::TemplatePath()) ||
           SameFile(target, WorkFilePath());
}

namespace {

// The export's source file, attached to the work file for the run.
const QString kSourceAlias = QStringLiteral("ql_export_source");

// The INSERT … SELECT of `table` from the attached source, reading its rows as `s`, when the row copy
// would store each value as it stands (the template's columns, in order, of the same types), with
// the value rule: one call per row that is true when the row's every value is one its column holds as
// it stands. Nothing otherwise, or when the source is not attached: then the table goes row by row.
struct PlainCopy {
    QString insert;
    std::unique_ptr<db::RowCheck> check; // registered on the work file for as long as the copy runs
};

std::optional<PlainCopy> PlainInsert(const db::Connection& source, db::Connection& work, const QString& table,
                                     const QString& sourceSql)
{
    if (!db::HasAttached(work, source, kSourceAlias))
        return std::nullopt;
    const db::CopyPlan plan = db::PlanCopyOf({source, sourceSql, {}}, work, table, db::ColumnMatch::ByPosition);
    QStringList names, values;
    for (const db::PlannedColumn& c : plan.columns) {
        if (c.source < 0 || c.convert || c.inspect)
            return std::nullopt;
        names << db::QuoteIdentifier(c.target.name);
        values << QStringLiteral("s.") + db::QuoteIdentifier(c.sourceColumn.name);
    }
    PlainCopy copy;
    copy.check = std::make_unique<db::RowCheck>(work, plan.columns, std::vector<bool>(plan.columns.size(), false), values);
    if (!copy.check->usable())
        return std::nullopt;
    copy.insert = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3")
                      .arg(db::QuoteIdentifier(table), names.join(u','), values.join(u','));
    return copy;
}

// Whether any of the rows (a FROM clause over `s`, with its conditions) holds a value its column
// cannot hold as it stands: then the table goes row by row, which names the registrations to leave
// out. A scan of its own in the table's order: the same rule as the INSERT's condition costs more
// (each column is read from the row twice there, by the condition and by the copy).
bool AnyRowBreaks(db::Connection& work, const QString& rows, const db::RowCheck& check)
{
    return !work.query(QStringLiteral("SELECT 1") + rows + QStringLiteral(" AND NOT ") + check.sql() + QStringLiteral(" LIMIT 1"))
                .empty();
}

QString AttachedTable(const QString& table)
{
    return QStringLiteral("%1.%2 AS s").arg(db::QuoteIdentifier(kSourceAlias), db::QuoteIdentifier(table));
}

// Every 查明 registration's rows of one table by one INSERT … SELECT per chunk of numbers.
bool ExportAllSetWise(const db::Connection& source, db::Connection& work, const QString& table,
                      const QString& sourceSql, const Progress& progress)
{
    const std::optional<PlainCopy> copy = PlainInsert(source, work, table, sourceSql);
    if (!copy)
        return false;
    const QString& insert = copy->insert;
    const QString rows = QStringLiteral(" FROM ") + AttachedTable(table) + QStringLiteral(" WHERE substr(s.\"登记号\",1,1)='1'");
    // The rule's check reads the rows in the table's own order; the pass below reads the numbers
    // alone from their index. One pass for both would read every row in number order, through the
    // index, at more than twice the cost.
    if (AnyRowBreaks(work, rows, *copy->check))
        return false;
    // The number each chunk starts at: a number's rows all fall in one chunk, so the chunks in order
    // give the rows in the order of the row copy.
    std::vector<db::Value> starts;
    int64_t total = 0;
    {
        db::Statement numbers = work.prepare(QStringLiteral("SELECT s.\"登记号\"") + rows + QStringLiteral(" ORDER BY s.\"登记号\""));
        while (numbers.next())
            if (total++ % kChunkRows == 0)
                starts.push_back(numbers.value(0));
    }
    const QString order = QStringLiteral(" ORDER BY s.\"登记号\", s.rowid");
    db::Statement middle = work.prepare(insert + rows + QStringLiteral(" AND s.\"登记号\" >= ?1 AND s.\"登记号\" < ?2") + order);
    db::Statement last = work.prepare(insert + rows + QStringLiteral(" AND s.\"登记号\" >= ?1") + order);
    CopyInChunks(starts.size(), total, progress, [&](size_t i) -> int64_t {
        db::Statement& st = i + 1 < starts.size() ? middle : last;
        st.bind(i + 1 < starts.size() ? db::Params{starts[i], starts[i + 1]} : db::Params{starts[i]});
        const int stored = st.execute();
        st.reset();
        return stored;
    });
    return true;
}

} // namespace

void CopyInChunks(size_t chunks, int64_t total, const Progress& progress, const std::function<int64_t(size_t)>& chunk)
{
    if (progress)
        progress(0, total);
    int64_t done = 0;
    for (size_t i = 0; i < chunks; ++i) {
        done += chunk(i);
        if (progress)
            progress(done == total ? done : done - done % 256, total);
    }
}

void ExportTableAll(const db::Connection& source, db::Connection& work, const QString& table,
                    LeftOutRegistrations& leftOut, const Progress& progress)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE substr(\"登记号\",1,1)='1' ORDER BY \"登记号\", rowid")
                            .arg(db::QuoteIdentifier(table));
    // Rows of a registration left out in an earlier table are copied with the others, so that a
    // value of theirs this table refuses is named too; they go again at the end of the table.
    if (ExportAllSetWise(source, work, table, sql, progress))
        leftOut.removeLeftOut();
    else
        CopyWholeRows({source, sql, {}}, work, table, leftOut, progress);
}

ChosenNumbers::ChosenNumbers(db::Connection& source, const QStringList& numbers) : source_(source), numbers_(numbers)
{
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("chosen_numbers_%1").arg(++counter);
    source_.execute(QStringLiteral("CREATE TEMP TABLE %1 (seq INTEGER PRIMARY KEY, no TEXT)").arg(name_));
    db::Transaction tx(source_);
    db::Statement add = source_.prepare(QStringLiteral("INSERT INTO temp.%1 (no) VALUES (?)").arg(name_));
    for (const QString& n : numbers)
        add.run({db::Value(n)});
    tx.commit();
}

ChosenNumbers::~ChosenNumbers()
{
    try {
        source_.execute(QStringLiteral("DROP TABLE temp.%1").arg(name_));
    } catch (...) {
        // The temporary table goes with the connection anyway.
    }
}

QString ChosenNumbers::selectRows(const QString& table) const
{
    return QStringLiteral("SELECT T.* FROM temp.%1 c JOIN %2 T ON T.\"登记号\"=c.no ORDER BY c.seq, T.rowid")
        .arg(name_, db::QuoteIdentifier(table));
}

QString ChosenNumbers::tableOn(db::Connection& work) const
{
    if (work.query(QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE name = ?"), {db::Value(name_)}).empty()) {
        work.execute(QStringLiteral("CREATE TEMP TABLE %1 (seq INTEGER PRIMARY KEY, no TEXT)").arg(name_));
        db::Statement add = work.prepare(QStringLiteral("INSERT INTO temp.%1 (no) VALUES (?)").arg(name_));
        for (const QString& n : numbers_)
            add.run({db::Value(n)});
    }
    return QStringLiteral("temp.") + name_;
}

namespace {

// Numbers whose rows one statement of a set-wise copy moves.
constexpr int64_t kChunkNumbers = 1024;

// The chosen numbers' rows of one table by one INSERT … SELECT per chunk of numbers, in chosen order.
bool ExportChosenSetWise(const db::Connection& source, const ChosenNumbers& numbers, db::Connection& work,
                         const QString& table, const Progress& progress)
{
    const std::optional<PlainCopy> copy = PlainInsert(source, work, table, numbers.selectRows(table));
    if (!copy)
        return false;
    const QString& insert = copy->insert;
    const QString chosen = numbers.tableOn(work);
    const QString rows =
        QStringLiteral(" FROM %1 c JOIN ").arg(chosen) + AttachedTable(table) + QStringLiteral(" ON s.\"登记号\"=c.no");
    // Without a bar the first breaking row ends the scan; with one, the same pass counts the rows.
    int64_t total = 0;
    if (!progress) {
        if (AnyRowBreaks(work, rows + QStringLiteral(" WHERE 1"), *copy->check))
            return false;
    } else {
        const db::Recordset scan =
            work.query(QStringLiteral("SELECT count(*), coalesce(max(NOT %1), 0)").arg(copy->check->sql()) + rows);
        if (scan.row(0).at(1).toInt64() != 0)
            return false;
        total = scan.row(0).at(0).toInt64();
    }
    const int64_t lastSeq = work.query(QStringLiteral("SELECT coalesce(max(seq), 0) FROM ") + chosen).field(0).toInt64();
    db::Statement st = work.prepare(insert + rows + QStringLiteral(" WHERE c.seq > ?1 AND c.seq <= ?2 ORDER BY c.seq, s.rowid"));
    const size_t chunks = static_cast<size_t>((lastSeq + kChunkNumbers - 1) / kChunkNumbers);
    CopyInChunks(chunks, total, progress, [&](size_t i) -> int64_t {
        const int64_t from = static_cast<int64_t>(i) * kChunkNumbers;
        st.bind({db::Value(from), db::Value(from + kChunkNumbers)});
        const int stored = st.execute();
        st.reset();
        return stored;
    });
    return true;
}

} // namespace

void ExportTableByNumbers(const db::Connection& source, const ChosenNumbers& numbers, db::Connection& work,
                          const QString& table, LeftOutRegistrations& leftOut, const Progress& progress)
{
    if (ExportChosenSetWise(source, numbers, work, table, progress))
        leftOut.removeLeftOut();
    else
        CopyWholeRows({source, numbers.selectRows(table), {}}, work, table, leftOut, progress);
}

void PutInPlace(const QString& finished, const QString& target)
{
    // Beside the pulse as a whole: a copy across file systems takes long, and so does the rename over
    // a large earlier target, whose blocks the file system frees there and then.
    db::BesideThePulse([&] {
        db::ReplaceThroughPart(
            target,
            [&](const QString& part) {
                std::error_code ec;
                std::filesystem::rename(std::filesystem::path(finished.toStdU16String()),
                                        std::filesystem::path(part.toStdU16String()), ec);
                if (ec && !QFile::copy(finished, part))
                    fileError(msg::FileCannotBeWritten(target));
            },
            msg::FileCannotBeReplaced(target));
    });
}

void WriteExchangeFile(const QString& target, const std::function<void(db::Connection& work)>& fill,
                       const db::Connection* source)
{
    const QString work = WorkFilePath();
    QFile::remove(work);
    try {
        if (!QFile::copy(MAINBAS::TemplatePath(), work))
            fileError(msg::TemplateCannotBeCopied(work));
        QFile::setPermissions(work, QFile::permissions(work) | QFileDevice::WriteOwner);
        {
            const db::ConnectionPtr conn = db::Connection::Open(work);
            // A scratch file: a failure removes it and leaves the target alone, so its commit need
            // not wait for the disk.
            conn->execute(QStringLiteral("PRAGMA synchronous = OFF"));
            std::optional<db::AttachedFile> attached; // detached when the transaction is over
            db::RunTransaction tx(*conn);
            if (source)
                attached.emplace(*source, *conn, kSourceAlias, true);
            fill(*conn);
            KCUTIL::WriteProvinceCodeParam(*conn);
            tx.commit();
        }
        PutInPlace(work, target);
    } catch (...) {
        QFile::remove(work);
        throw;
    }
    // The target is written; a work file that cannot be deleted is replaced by the next export.
    QFile::remove(work);
}

} // namespace exchange
