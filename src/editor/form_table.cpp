/*
 * Turns the compiled-in, tab-separated form table into ControlEntry rows and answers lookups over
 * them. FormControls parses the text once on first use; FindControl and ArrayMembers build their
 * indexes from it, also once, and hold pointers into its vector, which therefore must never change
 * afterwards. FormBoxLength scans the rows directly. A malformed line ends the program through
 * BadLine instead of yielding a partial form. The two KCUTIL functions stand apart and join or cut
 * the stored date texts.
 */
#include "form_table.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <utility>

namespace editor {

namespace {

// The included text has to be one or more string literals, since it stands as the initializer; the
// semicolon follows after it.
constexpr const char* kFormText =
#include "form_controls_data.inc"
    ;

// The names are matched exactly, including case. The size is written out, so a new kind needs both
// its pair here and a larger count; a pair too many does not compile.
constexpr std::array<std::pair<const char*, ControlKind>, 26> kKindNames{{
    {"Text", ControlKind::Text},
    {"RegNumber", ControlKind::RegNumber},
    {"DateYear", ControlKind::DateYear},
    {"DateMonth", ControlKind::DateMonth},
    {"DateDay", ControlKind::DateDay},
    {"PhoneFirst", ControlKind::PhoneFirst},
    {"PhoneSecond", ControlKind::PhoneSecond},
    {"CodeBox", ControlKind::CodeBox},
    {"NameBox", ControlKind::NameBox},
    {"ComboText", ControlKind::ComboText},
    {"GroupHidden", ControlKind::GroupHidden},
    {"Grade4", ControlKind::Grade4},
    {"CopyOfExplorer", ControlKind::CopyOfExplorer},
    {"ReasonCode", ControlKind::ReasonCode},
    {"GradeUnit", ControlKind::GradeUnit},
    {"Unbound", ControlKind::Unbound},
    {"CodeCombo", ControlKind::CodeCombo},
    {"GroupMember", ControlKind::GroupMember},
    {"Frame", ControlKind::Frame},
    {"Label", ControlKind::Label},
    {"Button", ControlKind::Button},
    {"List", ControlKind::List},
    {"Grid", ControlKind::Grid},
    {"CheckBox", ControlKind::CheckBox},
    {"Shape", ControlKind::Shape},
    {"Line", ControlKind::Line},
}};

// The table is compiled in, so a line it cannot read is a defect of the build, not of the user's data.
[[noreturn]] void BadLine(int lineNo, const QString& why)
{
    // qFatal ends the process, which is why callers can go on after a check as if the value were
    // good.
    qFatal("form_controls_data.inc, line %d: %s", lineNo, qPrintable(why));
}

// Empty text is not a number either and ends in BadLine. Optional fields must therefore be tested
// for emptiness before they come here, while page and the four place fields are mandatory.
int ToInt(const QString& text, int lineNo, const char* field)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        BadLine(lineNo, QStringLiteral("%1 is not a number: \"%2\"").arg(QLatin1String(field), text));
    return value;
}

std::vector<ControlEntry> ParseForm()
{
    const QStringList lines = QString::fromUtf8(kFormText).split(u'\n');
    std::vector<ControlEntry> entries;
    QHash<QString, int> at; // field name -> column, from the first line
    int lineNo = 0;
    for (const QString& raw : lines) {
        // Counted before blank lines are skipped, so the number in an error matches the line in
        // the included text.
        ++lineNo;
        QString line = raw;
        // With CRLF line ends the carriage return would otherwise stick to the last cell, and in
        // the first line to the last field name, which no lookup would then find.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(u'\t');
        // The first line that is not empty names the fields. Cells are found by these names, so
        // columns can change places without a change here.
        if (at.isEmpty()) {
            for (int i = 0; i < cells.size(); ++i)
                at.insert(cells[i], i);
            continue;
        }
        // A shorter line is accepted: the cells missing at its end read as empty text.
        if (cells.size() > at.size())
            BadLine(lineNo, QStringLiteral("more fields than the first line names"));
        const auto cell = [&](const char* name) {
            const int i = at.value(QLatin1String(name), -1);
            if (i < 0)
                BadLine(1, QStringLiteral("no field %1").arg(QLatin1String(name)));
            return i < cells.size() ? cells[i] : QString();
        };

        ControlEntry s;
        s.array = cell("array");
        const QString index = cell("index");
        s.index = index.isEmpty() ? -1 : ToInt(index, lineNo, "index");
        const QString kind = cell("kind");
        const auto k = std::find_if(kKindNames.begin(), kKindNames.end(),
                                    [&](const auto& e) { return kind == QLatin1String(e.first); });
        if (k == kKindNames.end())
            BadLine(lineNo, QStringLiteral("unknown kind \"%1\"").arg(kind));
        s.kind = k->second;
        s.page = ToInt(cell("page"), lineNo, "page");
        s.parent = cell("parent");
        s.table = cell("table");
        s.column = cell("column");
        const QString maxLength = cell("maxLength");
        s.maxLength = maxLength.isEmpty() ? 0 : ToInt(maxLength, lineNo, "maxLength");
        s.tag = cell("tag");
        // Flags are not trimmed: "number,right" sets two flags, but "number, right" stops at the
        // unknown flag " right".
        for (const QString& flag : cell("flags").split(u',', Qt::SkipEmptyParts)) {
            if (flag == u"number")
                s.number = true;
            else if (flag == u"right")
                s.right = true;
            else if (flag == u"multiline")
                s.multiline = true;
            else if (flag == u"hidden")
                s.hidden = true;
            else if (flag == u"disabled")
                s.disabled = true;
            else if (flag == u"center")
                s.center = true;
            else
                BadLine(lineNo, QStringLiteral("unknown flag \"%1\"").arg(flag));
        }
        s.place = QRect(ToInt(cell("left"), lineNo, "left"), ToInt(cell("top"), lineNo, "top"),
                        ToInt(cell("width"), lineNo, "width"), ToInt(cell("height"), lineNo, "height"));
        s.caption = cell("caption");
        s.source = cell("source");
        s.fills = cell("fills").split(u',', Qt::SkipEmptyParts);
        s.tooltip = cell("tooltip");
        const QString entry = cell("entryOrder");
        s.entryOrder = entry.isEmpty() ? -1 : ToInt(entry, lineNo, "entryOrder");
        const QStringList font = cell("font").split(u' ', Qt::SkipEmptyParts);
        // An empty cell keeps the default font of ControlEntry. "宋体 20 bold" splits into three
        // parts and gives size 20 in bold; "宋体" alone lacks a size and is rejected, as is a third
        // word other than "bold". A font name containing a space cannot be written here.
        if (!font.isEmpty()) {
            bool ok = font.size() >= 2;
            s.fontName = font[0];
            s.fontSize = ok ? font[1].toDouble(&ok) : 0;
            s.fontBold = font.size() == 3 && font[2] == u"bold";
            if (!ok || font.size() > 3 || (font.size() == 3 && !s.fontBold))
                BadLine(lineNo, QStringLiteral("font is not \"name size [bold]\": \"%1\"").arg(cell("font")));
        }
        entries.push_back(std::move(s));
    }
    return entries;
}

// The pointers stay valid because the vector behind FormControls is complete before the first one
// is taken and is const from then on. If two rows had the same object name, the later one would
// replace the earlier.
const QHash<QString, const ControlEntry*>& ByObjectName()
{
    static const QHash<QString, const ControlEntry*> index = [] {
        QHash<QString, const ControlEntry*> h;
        for (const ControlEntry& s : FormControls())
            h.insert(s.objectName(), &s);
        return h;
    }();
    return index;
}

} // namespace

const std::vector<ControlEntry>& FormControls()
{
    static const std::vector<ControlEntry> entries = ParseForm();
    return entries;
}

// Any negative index asks for a single control. FindControl("Kn2Data", 5) looks up "Kn2Data_5";
// FindControl("Kn2Data_5") reaches the same row by name but gets null, because the array of that
// row is "Kn2Data".
const ControlEntry* FindControl(const QString& array, int index)
{
    const QString name = index < 0 ? array : array + u'_' + QString::number(index);
    const ControlEntry* s = ByObjectName().value(name, nullptr);
    // "Kn7Data" must not find a member of an array that happens to read the same.
    return s && s->array == array && s->index == (index < 0 ? -1 : index) ? s : nullptr;
}

// The first row in table order that has a limit decides; rows of the same column with maxLength 0
// are passed over.
int FormBoxLength(const QString& table, const QString& column)
{
    for (const ControlEntry& s : FormControls())
        if (s.table == table && s.column == column && s.maxLength > 0)
            return s.maxLength;
    return 0;
}

// Single controls are left out. The position in the result equals the index only while the array
// has no gaps: members 0, 2 and 3 stand at positions 0, 1 and 2.
const std::vector<const ControlEntry*>& ArrayMembers(const QString& array)
{
    // Gathered once: a registration's load asks for them table by table.
    static const QHash<QString, std::vector<const ControlEntry*>> byArray = [] {
        QHash<QString, std::vector<const ControlEntry*>> h;
        for (const ControlEntry& s : FormControls())
            if (s.index >= 0)
                h[s.array].push_back(&s);
        for (auto& members : h)
            std::sort(members.begin(), members.end(),
                      [](const ControlEntry* a, const ControlEntry* b) { return a->index < b->index; });
        return h;
    }();
    // Gives an unknown array a lasting empty vector to refer to, as the function returns a
    // reference.
    static const std::vector<const ControlEntry*> none;
    const auto it = byArray.constFind(array);
    return it == byArray.cend() ? none : *it;
}

} // namespace editor

namespace KCUTIL {

// A missing month is simply left out: "2010", "" and "5" give "2010年5日".
QString JoinDateParts(const QString& year, const QString& month, const QString& day)
{
    if (year.isEmpty())
        return {};
    QString text = year + u'年';
    if (!month.isEmpty())
        text += month + u'月';
    if (!day.isEmpty())
        text += day + u'日';
    return text;
}

QString DatePartFromText(const QString& text, const QString& unit)
{
    // This test also protects the year branch: without "年" it would call left(-1), which returns
    // the whole text.
    if (text.isEmpty() || !text.contains(unit))
        return {};
    // Positions counted from 1, 0 when absent, as the stored texts have always been cut.
    const qsizetype y = text.indexOf(u'年') + 1;
    // For "2010年5月12日" the positions are 5, 7 and 10: the month is the 1 character between 5 and
    // 7, the day the 2 characters between 7 and 10. With no year, as in "5月12日", position 0 makes
    // the month start at the beginning of the text.
    const qsizetype m = text.indexOf(u'月') + 1;
    const qsizetype d = text.indexOf(u'日') + 1;
    // The characters after position `after` and before position `before`; none when they cross.
    const auto between = [&text](qsizetype after, qsizetype before) {
        return before - after - 1 > 0 ? text.mid(after, before - after - 1) : QString();
    };
    if (unit == u"年")
        return text.left(y - 1);
    if (unit == u"月")
        return between(y, m);
    if (unit == u"日")
        return between(m, d);
    return {};
}

} // namespace KCUTIL
