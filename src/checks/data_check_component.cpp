/*
 * Runs the two commands of a data-check component reached through a table of function pointers.
 * RunDataCheck gets the object from CreateComponent, which uses the injected factory or loads the
 * library, and RequireInterface compares the table's version and size before an entry is called.
 * ComponentRef gives the object back when the command ends, and failures travel as AppError to
 * ui::Guarded. RegisterDataCheckLink enters both commands in the window registry and installs the
 * check-info handler.
 */
#include "data_check_component.h"

#include "errors.h"
#include "main_window_port.h"
#include "messages.h"
#include "mod_mcd.h"
#include "plugin_loader.h"
#include "program.h"
#include "program_state.h"
#include "ui_service.h"
#include "window_handles.h"

namespace ModMCD {

namespace {

// While this is empty the library is loaded. CreateComponent looks at it on each call, so a
// factory set later takes effect with the next command.
ComponentFactory g_factory;

void PostThroughHost(void*, int32_t handle, int32_t message) { ui::PostToHandle(handle, message); }

// A component built for another interface is refused before any of its entries is called, Release
// included: the shape of its table is unknown, so the object is left as it is.
QlDataCheck* RequireInterface(QlDataCheck* component, const QString& library)
{
    // A null object is not an interface error: it is passed on, and RunDataCheck reports it as an
    // object that cannot be created.
    if (!component)
        return nullptr;
    // Only version and size are read from a table before it is accepted; a null table is reported
    // as version 0 with 0 bytes.
    const QlDataCheckEntries* e = component->entries;
    if (!e || e->version != QL_DATACHECK_VERSION || e->size != sizeof(QlDataCheckEntries))
        throw platform::AppError(
            platform::err::kNoExpectedInterface, QString::fromUtf8(kComponentName),
            QStringLiteral("Class does not support Automation or does not support expected interface: %1 "
                           "(interface version %2, %3 bytes; expected version %4, %5 bytes)")
                .arg(library)
                .arg(e ? e->version : 0)
                .arg(e ? e->size : 0)
                .arg(QL_DATACHECK_VERSION)
                .arg(sizeof(QlDataCheckEntries)));
    return component;
}

QlDataCheck* CreateComponent()
{
    if (g_factory)
        return RequireInterface(g_factory(&PostThroughHost, nullptr), QString::fromUtf8(kComponentName));
    auto plugin = platform::Plugin::Load(QString::fromUtf8(kComponentName));
    auto create = plugin->resolve<QlCreateDataCheck>(QL_DATACHECK_FACTORY);
    return RequireInterface(create(&PostThroughHost, nullptr), plugin->fileName());
}

// Releases the component when the command returns.
struct ComponentRef {
    // Owning pointer, possibly null. A copy of this struct would release the object twice.
    QlDataCheck* p;
    ~ComponentRef()
    {
        if (p)
            p->entries->Release(p);
    }
};

[[noreturn]] void CallFailed(const QlDataCheckError& e)
{
    throw platform::AppError(e.number, QString::fromUtf8(kComponentName), QString::fromUtf8(e.text));
}

} // namespace

void SetComponentFactory(ComponentFactory factory) { g_factory = std::move(factory); }

void RunDataCheck(int16_t mode, const QString& systemName)
{
    if (mode != 1 && mode != 2)
        return;
    ui::Guarded([&] {
        ComponentRef component{CreateComponent()};
        if (!component.p)
            throw platform::AppError(platform::err::kCannotCreateObject, QString::fromUtf8(kComponentName),
                                     platform::msg::CannotCreateObject(QString::fromUtf8(kComponentName)));
        // Cleared beforehand, so a failing call that fills in nothing yields number 0 and an empty
        // text instead of stack leftovers.
        QlDataCheckError error{0, {0}};
        // These byte arrays need names: constData() points into them, and the pointers must hold
        // until the component's call returns.
        const QByteArray name = systemName.toUtf8();
        const QByteArray folder = program::Folder().toUtf8();
        if (mode == 1) {
            const QByteArray connection =
                (QStringLiteral("PROVIDER=MSDASQL;Driver={Microsoft Access Driver (*.mdb)};Dbq=") +
                 myvbs::RegistrationDbPath())
                    .toUtf8();
            const int32_t province = myvbs::vars.SysConfig.ProvinceCode;
            // The first two digits of the province code are passed: 110000 gives "11". Zero is
            // handled apart because its text would be "0", one character instead of two.
            const QByteArray prefix = province == 0 ? QByteArray("00") : QByteArray::number(province).left(2);
            const shell::MainWindowPort* main = shell::MainWindow();
            int32_t handle = ui::HandleOf(main ? const_cast<shell::MainWindowPort*>(main)->widget() : nullptr);
            if (component.p->entries->CheckData(component.p, 0, 1, name.constData(), connection.constData(), "", "",
                                                folder.constData(), prefix.constData(), &handle, &error) != 0)
                CallFailed(error);
        } else {
            if (component.p->entries->CustomizeIndicators(component.p, 0, 1, name.constData(), folder.constData(),
                                                          &error) != 0)
                CallFailed(error);
        }
    });
}

} // namespace ModMCD

namespace checks {

void RegisterDataCheckLink()
{
    // Captured by value below, since the handlers outlive this function.
    const QString name = QStringLiteral("登记库查明");
    shell::Windows().add(QStringLiteral("RunDataCheck:1"), [name] { ModMCD::RunDataCheck(1, name); });
    shell::Windows().add(QStringLiteral("RunDataCheck:2"), [name] { ModMCD::RunDataCheck(2, name); });
    // The last report lives as long as the handler, the program's run; a failed read keeps it.
    shell::SetCheckInfoHandler([CheckInfo = ModMCD::CheckInfoT()]() mutable { ModMCD::OnCheckInfoMessage(CheckInfo); });
}

} // namespace checks
