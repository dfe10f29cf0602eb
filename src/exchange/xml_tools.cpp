#include "xml_tools.h"

#include "db.h"
#include "db_messages.h"
#include "exchange_messages.h"
#include "plugin_loader.h"
#include "program.h"
#include "program_state.h"
#include "registration_shape.h"
#include "run_pulse.h"

#include <QByteArray>
#include <QFileInfo>
#include <cstdint>
#include <sqlite3.h>
#include <vector>

namespace XMLTools {

namespace {

using ExportFn = int (*)(intptr_t, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*, const char*, const char*, char*);
using ImportFn = int (*)(intptr_t, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*, char*);
using FileKeyFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, char*, int);
using ProgressFn = void (*)(int (*)(void*), void*);
using RefusalFn = int (*)(char*, int);

// Why the library refused the registration of its last call: its number and the reason as the clerk
// reads it after "登记号【number】".
struct Refusal {
    QString number;
    QString why;
};
Refusal LastRefusal(const platform::Plugin& library)
{
    // A reason is short but for the number, which a damaged file may make long.
    QByteArray text(64 * 1024, '\0');
    if (library.resolve<RefusalFn>("xmlrefusal")(text.data(), static_cast<int>(text.size())) != 1)
        return {};
    const QStringList parts = QString::fromUtf8(text.constData()).split(u';');
    if (parts.size() < 4)
        return {};
    return {parts.mid(3).join(u';'), exchange::msg::XmlRefusalWhy(parts[0], parts[1], parts[2])};
}

// The library's progress hook: the run's pulse, and a stop of the run stops the call.
int BeatRun(void*) { return run::Beat() ? 1 : 0; }

// The hook installed for one call, and taken away after it whatever happens.
class RunHook {
public:
    explicit RunHook(const platform::Plugin& library) : set_(library.resolve<ProgressFn>("xmlprogress")) { set_(&BeatRun, nullptr); }
    ~RunHook() { set_(nullptr, nullptr); }
    RunHook(const RunHook&) = delete;
    RunHook& operator=(const RunHook&) = delete;

private:
    ProgressFn set_;
};

// Arguments 2 to 8, the same for both calls: the database the library opens on its own connection,
// the program folder, the database kind, the system and the file, and the companion files.
QStringList commonArguments(const db::Connection& conn, const QString& xmlPath)
{
    const QString folder = program::Folder();
    return {conn.path(),
            folder,
            QStringLiteral("MDB"),
            QStringLiteral("DJK"),
            xmlPath,
            program::JoinPath(folder, QStringLiteral("key.sys")),
            program::JoinPath(folder, QStringLiteral("value.sys"))};
}

intptr_t parentHandle() { return reinterpret_cast<intptr_t>(myvbs::vars.XmlParentHwnd); }

// UTF-8 copies that live as long as the call.
struct Texts {
    explicit Texts(const QStringList& list)
    {
        for (const QString& s : list)
            bytes.push_back(s.toUtf8());
    }
    const char* operator[](size_t i) const { return bytes.at(i).constData(); }
    QString text(size_t i) const { return QString::fromUtf8(bytes.at(i)); }
    std::vector<QByteArray> bytes;
};

} // namespace

QStringList ExportArguments(const db::Connection& conn, const QString& xmlPath, const QString& number)
{
    return commonArguments(conn, xmlPath) + QStringList{QString::fromUtf8(kTables), QString::fromUtf8(kQueryTemplate), number,
                                                  QStringLiteral("Ostrivane;查明登记;;;;;;;;DJH;") + number + u';'};
}

QStringList ImportArguments(const db::Connection& conn, const QString& xmlPath)
{
    return commonArguments(conn, xmlPath) + QStringList{QString::fromUtf8(kTables), QString::fromUtf8(kImportKey)};
}

bool ExportToXml(const db::Connection& conn, const QString& xmlPath, const QString& number, QString* refusal)
{
    const auto library = platform::Plugin::Load(QString::fromUtf8(kLibrary));
    const auto call = library->resolve<ExportFn>("exporttoxml");
    const Texts a(ExportArguments(conn, xmlPath, number));
    char result[2] = {'1', '\0'};
    call(parentHandle(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], result);
    if (result[0] == '5' && refusal) {
        const Refusal r = LastRefusal(*library);
        *refusal = exchange::msg::XmlExportRefused(number, r.why);
    }
    return result[0] == '1';
}

ImportOutcome ImportXml(const db::Connection& conn, const QString& xmlPath)
{
    // Refused by its size before anything is read.
    if (const QFileInfo file(xmlPath); !xmlPath.isEmpty() && file.isFile() && file.size() > regshape::kLargestXmlFileBytes) {
        ImportOutcome outcome;
        outcome.kind = ImportOutcome::Kind::TooLarge;
        outcome.fileBytes = file.size();
        return outcome;
    }
    const auto library = platform::Plugin::Load(QString::fromUtf8(kLibrary));
    const auto call = library->resolve<ImportFn>("xmlimport");
    const Texts a(ImportArguments(conn, xmlPath));
    char result[2] = {'1', '\0'};
    int code = 0;
    {
        const RunHook hook(*library);
        code = call(parentHandle(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], result);
    }
    // Stopped: the library rolled back, nothing is stored.
    if (result[0] == '6') {
        run::Step(); // a fault the pulse kept is the run's, before the stop
        throw run::Stopped();
    }
    // The database refused the write (a full disk…): nothing was stored, and the clerk hears why.
    if (result[0] == '4')
        throw db::RunBroken(code, QStringLiteral("Database"),
                            db::msg::EngineErrorText(code, QString::fromUtf8(sqlite3_errstr(code)), a.text(0)));
    ImportOutcome outcome;
    switch (result[0]) {
    case '1':
        outcome.kind = ImportOutcome::Kind::Imported;
        break;
    case '2': {
        outcome.kind = ImportOutcome::Kind::NumberHeld;
        char key[64] = {};
        const auto fileKey = library->resolve<FileKeyFn>("xmlfilekey");
        if (fileKey(a[3], a[4], a[5], a[6], a[7], a[8], key, static_cast<int>(sizeof key)) == 1)
            outcome.heldNumber = QString::fromUtf8(key);
        break;
    }
    case '3':
        outcome.kind = ImportOutcome::Kind::DatabaseBusy;
        break;
    case '5': {
        const Refusal r = LastRefusal(*library);
        outcome.kind = r.why.isEmpty() ? ImportOutcome::Kind::Refused : ImportOutcome::Kind::Unsound;
        outcome.heldNumber = r.number;
        outcome.why = r.why;
        break;
    }
    default:
        break;
    }
    return outcome;
}

} // namespace XMLTools
