/*
 * Reads the record named in checkinfodjk.xml and moves the open editor to its registration.
 * ParseCheckInfo turns the file into maps of names to texts, ReadCheckInfoXml picks the DJK ones
 * and ReadElement copies their fields over the report held from before. OnCheckInfoMessage stores
 * the result and goes on to the editor even after a failed read, with whatever djh is then held.
 */
#include "mod_mcd.h"

#include "editor_port.h"
#include "program.h"
#include "program_state.h"
#include "text_rules.h"
#include "ui_service.h"

#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <optional>
#include <vector>

namespace ModMCD {

namespace {

// One DataSoure element: its children's texts by name (the first of each name).
using Element = std::map<QString, QString>;

// Empty when the file cannot be opened, has another root or is malformed; a root without elements
// gives an empty list, which is no failure.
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
            // Steps over the whole foreign element; otherwise the next read would enter its
            // children.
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
    // Reads on past the root, so that malformed text after it also counts as an error.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return elements;
}

// Reads a matching element's fields in order; false at the first one missing or out of range.
bool ReadElement(const Element& e, CheckInfoT& info)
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
        info.nd = textrules::ToShort(textrules::Val(*nd));
    } catch (const std::exception&) {
        return false;
    }
    // Entry i of names fills entry i of fields. If ksbh is missing, nd, djh, kqbh and ssksbh are
    // already new, while ksbh, fieldname and tablename keep their held values.
    QString* fields[] = {&info.djh, &info.kqbh, &info.ssksbh, &info.ksbh, &info.fieldname, &info.tablename};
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

CheckInfoT ReadCheckInfoXml(CheckInfoT held)
{
    const auto elements = ParseCheckInfo(program::JoinPath(program::Folder(), QStringLiteral("checkinfodjk.xml")));
    bool ok = elements.has_value();
    if (ok) {
        // All DJK elements are read over the same report, so the last one wins. An element without
        // systype ends the reading as a failure, and a file with no DJK element leaves the report
        // unchanged without a message.
        for (const Element& e : *elements) {
            const auto systype = e.find(QStringLiteral("systype"));
            if (systype == e.end()) {
                ok = false;
                break;
            }
            if (systype->second != QLatin1String("DJK"))
                continue;
            if (!ReadElement(e, held)) {
                ok = false;
                break;
            }
        }
    }
    if (!ok)
        ui::MsgBox(QStringLiteral("读取配置信息失败"), ui::vbInformation, QStringLiteral("提示"));
    return held;
}

void OnCheckInfoMessage(CheckInfoT& CheckInfo)
{
    CheckInfo = ReadCheckInfoXml(std::move(CheckInfo));
    shell::EditorPort* editor = shell::Editor();
    if (!editor)
        return;
    // Unsaved changes are settled before the pages are emptied, so a Yes never saves empty pages.
    if (!editor->AskToSaveChanges())
        return;
    // Reached only after AskToSaveChanges has returned true; otherwise the editor stays where it
    // is, though CheckInfo is already updated.
    editor->ForgetRegistration();
    editor->RefreshNavigationAt(textrules::Trim(CheckInfo.djh));
}

} // namespace ModMCD
