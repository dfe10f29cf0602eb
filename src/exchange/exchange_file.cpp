#include "exchange_file.h"

#include "db_copy.h"
#include "errors.h"
#include "exchange_messages.h"
#include "import_file.h"
#include "program.h"
#include "program_state.h"
#include "registration_db.h"

#include <QFile>
#include <atomic>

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

bool IsTargetInUse(const QString& target)
{
    return SameFile(target, myvbs::RegistrationDbPath()) || SameFile(target, MAINBAS::TemplatePath()) ||
           SameFile(target, WorkFilePath());
}

void ExportTableAll(const db::Connection& source, db::Connection& work, const QString& table, const Progress& progress)
{
    db::CopyHooks hooks;
    hooks.progress = progress;
    db::CopyRows({source,
                  QStringLiteral("SELECT * FROM %1 WHERE substr(\"登记号\",1,1)='1' ORDER BY \"登记号\"")
                      .arg(db::QuoteIdentifier(table)),
                  {}},
                 work, table, db::ColumnMatch::ByPosition, hooks);
}

ChosenNumbers::ChosenNumbers(db::Connection& source, const QStringList& numbers) : source_(source)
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

void ExportTableByNumbers(const db::Connection& source, const ChosenNumbers& numbers, db::Connection& work,
                          const QString& table, const Progress& progress)
{
    db::CopyHooks hooks;
    hooks.progress = progress;
    db::CopyRows({source, numbers.selectRows(table), {}}, work, table, db::ColumnMatch::ByPosition, hooks);
}

void PutInPlace(const QString& finished, const QString& target)
{
    db::ReplaceThroughPart(
        target,
        [&](const QString& part) {
            if (!QFile::copy(finished, part))
                fileError(msg::FileCannotBeWritten(target));
        },
        msg::FileCannotBeReplaced(target));
}

void WriteExchangeFile(const QString& target, const std::function<void(db::Connection& work)>& fill)
{
    const QString work = WorkFilePath();
    QFile::remove(work);
    try {
        if (!QFile::copy(MAINBAS::TemplatePath(), work))
            fileError(msg::TemplateCannotBeCopied(work));
        QFile::setPermissions(work, QFile::permissions(work) | QFileDevice::WriteOwner);
        {
            const db::ConnectionPtr conn = db::Connection::Open(work);
            db::Transaction tx(*conn);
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
