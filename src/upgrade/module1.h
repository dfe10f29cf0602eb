#pragma once
// Veltrane's program-wide state and the rules of its start: the four paths, the ten-table test, the
// version rule and the failure path. No widget header here: the window only calls these.
#include <QString>
#include <QStringList>
#include <optional>

namespace Module1 {

// A connection as the tool keeps it between steps: the file it names. Each step opens it, uses it
// and closes it again, so no connection stays open between steps.
struct ConnectionString {
    QString path;
};

struct Vars {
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

    void reset();
};
extern Vars vars;

// The texts of the four path boxes, as the window holds them.
struct PathBoxes {
    QString source;       // txtSource
    QString target;       // txtDesSource
    QString repairSource; // txtRepairSource
    QString repairTarget; // txtRepairDesPath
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
// Paths and HasSupplement from the boxes; the work-copy paths of an earlier run are forgotten.
void ReadPaths(const PathBoxes& boxes);
void initADO();
void BuildRequiredTableList();

// True when the file has all tables of RequiredTables (further tables do not matter). A file that
// cannot be opened throws; any failure after the opening answers false. The file is only read.
bool IsRegistrationDatabase(const ConnectionString& conn);
// The version reading: the whole text of 数据库参数.版本号 as a number, " 2" for "2.0", "-1" for
// "-1"; empty for a missing table, column or row, Null or a text that is not a number. A file that
// cannot be opened throws.
QString getVersion(const ConnectionString& conn);
// The version reading of a stored version text.
QString VersionReading(const QString& text);
// Current: a reading that is not empty and not numerically smaller than the template's. Any error
// answers false.
bool isConsistent(const ConnectionString& conn);

// What the start checks found, after ReadPaths, initADO and BuildRequiredTableList.
enum class StartCheck { Outdated, SourceNotRegistration, SupplementNotRegistration, ConnectError, Current };
StartCheck CheckSources();
// The message the window shows for a check that ends the start; empty for Outdated.
QString StartCheckMessage(StartCheck check);

// Deletes the work copies of this run that exist.
void DeleteNewCopies();
// The text of an error as the failure path shows it: its description.
QString ErrorDescription(const std::exception& e);

// "\" or "/": the path up to and including its last separator; empty without one.
QString StripPathName(const QString& path);

} // namespace Module1
