#include "mod_mcd.h"

#include "editor_port.h"
#include "errors.h"
#include "main_window_port.h"
#include "messages.h"
#include "plugin_loader.h"
#include "program.h"
#include "program_state.h"
#include "text_rules.h"
#include "ui_service.h"
#include "window_handles.h"

#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <optional>
#include <vector>

namespace ModMCD {

Vars vars;

namespace {

ComponentFactory g_factory;

void PostThroughHost(void*, int32_t handle, int32_t message) { ui::PostToHandle(handle, message); }

// A component built for another interface is refused before any of its entries is called, Release
// included: the shape of its table is unknown, so the object is left as it is.
QlDataCheck* RequireInterface(QlDataCheck* component, const QString& library)
{
    if (!component)
        return nullptr;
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

// One DataSoure element: its children's texts by name (the first of each name).
using Element = std::map<QString, QString>;

std::optional<std::vector<Element>> ParseCheckInfo(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&f);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("DataSoures"))
        return std::nullopt;
    std::vector<Element> elements;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("DataSoure")) {
            xml.skipCurrentElement();
            continue;
        }
        Element e;
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            e.emplace(name, text);
        }
        elements.push_back(std::move(e));
    }
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return elements;
}

// Reads a matching element's fields in order; false at the first one missing or out of range.
bool ReadElement(const Element& e)
{
    auto text = [&e](const char* name) -> std::optional<QString> {
        const auto it = e.find(QString::fromUtf8(name));
        if (it == e.end())
            return std::nullopt;
        return it->second;
    };
    const auto nd = text("nd");
    if (!nd)
        return false;
    try {
        vars.CheckInfo.nd = textrules::ToShort(textrules::Val(*nd));
    } catch (const std::exception&) {
        return false;
    }
    QString* fields[] = {&vars.CheckInfo.djh,    &vars.CheckInfo.kqbh,      &vars.CheckInfo.ssksbh,
                         &vars.CheckInfo.ksbh,   &vars.CheckInfo.fieldname, &vars.CheckInfo.tablename};
    const char* names[] = {"djh", "kqbh", "ssksbh", "ksbh", "fieldname", "tablename"};
    for (int i = 0; i < 6; ++i) {
        const auto v = text(names[i]);
        if (!v)
            return false;
        *fields[i] = *v;
    }
    return true;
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
        QlDataCheckError error{0, {0}};
        const QByteArray name = systemName.toUtf8();
        const QByteArray folder = program::Folder().toUtf8();
        if (mode == 1) {
            const QByteArray connection =
                (QStringLiteral("PROVIDER=MSDASQL;Driver={Microsoft Access Driver (*.mdb)};Dbq=") +
                 myvbs::RegistrationDbPath())
                    .toUtf8();
            const int32_t province = myvbs::vars.SysConfig.ProvinceCode;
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

void ReadCheckInfoXml()
{
    const auto elements = ParseCheckInfo(program::JoinPath(program::Folder(), QStringLiteral("checkinfodjk.xml")));
    bool ok = elements.has_value();
    if (ok) {
        for (const Element& e : *elements) {
            const auto systype = e.find(QStringLiteral("systype"));
            if (systype == e.end()) {
                ok = false;
                break;
            }
            if (systype->second != QLatin1String("DJK"))
                continue;
            if (!ReadElement(e)) {
                ok = false;
                break;
            }
        }
    }
    if (!ok)
        ui::MsgBox(QStringLiteral("读取配置信息失败"), ui::vbInformation, QStringLiteral("提示"));
}

void OnCheckInfoMessage()
{
    ReadCheckInfoXml();
    shell::EditorPort* editor = shell::Editor();
    if (!myvbs::vars.EditorOpen[1] || !editor)
        return;
    // Unsaved changes are settled before the pages are emptied, so a Yes never saves empty pages.
    if (!editor->AskToSaveChanges())
        return;
    editor->ForgetRegistration();
    myvbs::vars.CurrentRegNumber = textrules::Trim(vars.CheckInfo.djh);
    editor->RefreshNavigation();
}

} // namespace ModMCD

namespace checks {

void RegisterDataCheckLink()
{
    const QString name = QStringLiteral("登记库查明");
    shell::Windows().add(QStringLiteral("RunDataCheck:1"), [name] { ModMCD::RunDataCheck(1, name); });
    shell::Windows().add(QStringLiteral("RunDataCheck:2"), [name] { ModMCD::RunDataCheck(2, name); });
    shell::SetCheckInfoHandler([] { ModMCD::OnCheckInfoMessage(); });
}

} // namespace checks
