#pragma once
// The widest value each box of the registration form must show whole, on screen and on paper.
#include "form_table.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace testing_support {

// The widest value a one-line box is given to show, from its column and the box's typing width: as
// many of the widest digit as a number box takes (dates, phone, codes and measures typed as text
// alike), the longest grade unit of the pick list; empty for the boxes whose text is a name (a name
// longer than its box shows from its first character and whole in its tooltip) and for the boxes a
// combo stands over.
inline QString WidestValue(const editor::ControlEntry& s, const QStringList& gradeUnits)
{
    using K = editor::ControlKind;
    switch (s.kind) {
    case K::GradeUnit: {
        QString widest;
        for (const QString& unit : gradeUnits)
            if (unit.size() > widest.size())
                widest = unit;
        return widest;
    }
    case K::ReasonCode:
        return QString(s.maxLength, u'8');
    case K::CodeBox:
    case K::NameBox:
    case K::ComboText:
    case K::GroupHidden:
    case K::CopyOfExplorer:
    case K::Unbound:
        return {};
    default:
        break;
    }
    if (s.multiline || s.hidden || s.maxLength <= 0)
        return {};
    // Where the paper form's row cannot give the typing width, the widest the quantity itself reaches;
    // a longer number typed there shows whole in the box's tooltip.
    static const QHash<QString, QString> quantities = {
        {QStringLiteral("方位"), QStringLiteral("359.99")}, // degrees
        {QStringLiteral("选矿成本1"), QStringLiteral("9999.99")}, // 元/吨
        {QStringLiteral("选矿成本2"), QStringLiteral("9999.99")},
        {QStringLiteral("选矿成本3"), QStringLiteral("9999.99")},
        {QStringLiteral("精矿成本1"), QStringLiteral("9999.99")},
        {QStringLiteral("精矿成本2"), QStringLiteral("9999.99")},
        {QStringLiteral("精矿成本3"), QStringLiteral("9999.99")},
        {QStringLiteral("选矿回收率1"), QStringLiteral("100.00")}, // %
        {QStringLiteral("选矿回收率2"), QStringLiteral("100.00")},
        {QStringLiteral("选矿回收率3"), QStringLiteral("100.00")},
    };
    if (const auto q = quantities.constFind(s.column); q != quantities.cend())
        return *q;
    return s.number || s.right ? QString(s.maxLength, u'8') : QString();
}

// Values a load shows beyond the typing width, by column: numbers stored with their decimals.
inline const QHash<QString, QStringList>& LoadedWidestValues()
{
    static const QHash<QString, QStringList> values = {
        {QStringLiteral("计算面积"), {QStringLiteral("7.7043")}},
        {QStringLiteral("矿权面积"), {QStringLiteral("12.345")}},
        {QStringLiteral("坑道掘进"), {QStringLiteral("4543.75")}},
        {QStringLiteral("总进尺"), {QStringLiteral("11001.15")}},
        {QStringLiteral("矿权最高标高"), {QStringLiteral("-1250.55")}},
        {QStringLiteral("勘查投资"), {QStringLiteral("123456789.12")}},
    };
    return values;
}

// Every value a box is checked with.
inline QStringList WidestValues(const editor::ControlEntry& s, const QStringList& gradeUnits)
{
    QStringList values = LoadedWidestValues().value(s.column);
    if (const QString widest = WidestValue(s, gradeUnits); !widest.isEmpty())
        values << widest;
    return values;
}

} // namespace testing_support
