#pragma once
// Veltrane's upgrade job and the rules of its start: the four paths, the ten-table test, the version
// rule and the failure path. No widget header here: the window only calls these.
#include <QString>
#include <QStringList>
#include <optional>

namespace Module1 {

// A connection as the tool keeps it between steps: the file it names. Each step opens it, uses it
// and closes it again, so no connection stays open between steps.
struct ConnectionString {
    QString path;
};

// The texts of the four path boxes, as the window holds them.
struct PathBoxes {
    QString source;       // txtSource
    QString target;       // txtDesSource
    QString repairSource; // txtRepairSource
    QString repairTarget; // txtRepairDesPath
};

// One upgrade, from 开始 to its end: the paths the boxes held when it was pressed, the connections of
// the start checks, the tables a registration database must have, and the work copies this run made.
// Each start makes its own, so a failure deletes only the copies of its own run. The run's steps take
// it by reference.
struct UpgradeJob {
    // ReadPaths, initADO and BuildRequiredTableList on the boxes.
    explicit UpgradeJob(const PathBoxes& boxes);

    // Paths and HasSupplement from the boxes, trimmed.
    void ReadPaths(const PathBoxes& boxes);
    void initADO();
    void BuildRequiredTableList();

    QString SourcePath;
    QString TargetPath;
    bool HasSupplement = false;
    QString SupplementSourcePath;
    QString SupplementTargetPath;
    std::optional<ConnectionString> SourceConn;
    std::optional<ConnectionString> TemplateConn;
    std::optional<ConnectionString> SupplementConn;
    QStringList RequiredTables;
    QString NewMainCopyPath;
    std::optional<ConnectionString> NewMainConn;
    QString NewSupplementCopyPath;
    std::optional<ConnectionString> NewSupplementConn;
};

// True when the two paths name one file: the same device and inode when both exist, else the same
// canonical folder and exact file name. A symlinked folder or ".." does not make two files of one.
bool SameFile(const QString& a, const QString& b);
// A box holds p when its text, trimmed, is not empty and names the same file as p.
bool BoxHolds(const QString& boxText, const QString& p);
// True when a regular file exists at the path (hidden ones included).
bool PathExists(const QString& path);

// The validation message of the four boxes; empty when they pass.
QString isNull(const PathBoxes& boxes);
// True when the file has all tables of `requiredTables` (further tables do not matter). A file that
// cannot be opened throws; any failure after the opening answers false. The file is only read.
bool IsRegistrationDatabase(const ConnectionString& conn, const QStringList& requiredTables);
// The version reading: the whole text of 数据库参数.版本号 as a number, " 2" for "2.0", "-1" for
// "-1"; empty for a missing table, column or row, Null or a text that is not a number. A file that
// cannot be opened throws.
QString getVersion(const ConnectionString& conn);
// The version reading of a stored version text.
QString VersionReading(const QString& text);
// Current: a reading that is not empty and not numerically smaller than that of the job's template.
// Any error answers false.
bool isConsistent(const UpgradeJob& job, const ConnectionString& conn);

// What the start checks of a job found.
enum class StartCheck { Outdated, SourceNotRegistration, SupplementNotRegistration, ConnectError, Current };
StartCheck CheckSources(const UpgradeJob& job);
// The message the window shows for a check that ends the start; empty for Outdated.
QString StartCheckMessage(StartCheck check);

// Deletes the work copies of the job that exist. During a run beside the pulse: removing a large
// file frees its blocks there and then, which no progress handler sees.
void DeleteNewCopies(UpgradeJob& job);
// The text of an error as the failure path shows it: its description.
QString ErrorDescription(const std::exception& e);

} // namespace Module1
