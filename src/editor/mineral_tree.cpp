/*
 * Builds the picker tree one level at a time from cb06, each function returning a flat list in
 * which a parent precedes its children. The one-letter key prefix tells the levels apart, and the
 * next query strips it to get the code back. Placeholder nodes stand under entries that have a
 * further level, and MineralCodeOfNode turns the chosen key back into a mineral code.
 */
#include "mineral_tree.h"

namespace editor {

std::vector<MineralNode> MineralCategoryNodes(db::Connection& conn)
{
    std::vector<MineralNode> nodes{{QStringLiteral("A"), QStringLiteral("矿产类别"), {}}};
    // A category is named by the first cb01 row of its code, whatever vocabulary that row is in.
    db::Statement st = conn.prepare(QStringLiteral(
        "SELECT c.\"矿产类别\", (SELECT \"名称\" FROM \"cb01\" WHERE \"代码\"=c.\"矿产类别\" ORDER BY rowid LIMIT 1) "
        "FROM (SELECT DISTINCT \"矿产类别\" FROM \"cb06\") AS c ORDER BY c.\"矿产类别\""));
    int placeholder = 0;
    while (st.next()) {
        const QString category = QStringLiteral("B") + st.value(0).toText();
        nodes.push_back({category, st.value(1).toText(), QStringLiteral("A")});
        nodes.push_back({QStringLiteral("C") + QString::number(placeholder++),
                         QString::fromUtf8(kCategoryPlaceholderText), category});
    }
    return nodes;
}

std::vector<MineralNode> CategoryMineralNodes(db::Connection& conn, const QString& categoryKey)
{
    std::vector<MineralNode> nodes;
    // A mineral has one row per statistic object; those rows come together in code order.
    db::Statement st = conn.prepare(QStringLiteral(
        "SELECT m.\"矿产代码\", m.\"矿产名称\", "
        "(SELECT count(*) FROM \"cb06\" AS o WHERE o.\"矿产代码\"=m.\"矿产代码\") "
        "FROM \"cb06\" AS m WHERE m.\"矿产类别\"=? ORDER BY m.\"矿产代码\", m.rowid"));
    st.bind({db::Value(categoryKey.trimmed().mid(1))});
    // Comparing with the previous row is enough because the query sorts by code. Starting from "0"
    // means a first row coded "0" gives no node.
    QString previous = QStringLiteral("0");
    while (st.next()) {
        const QString code = st.value(0).toText();
        if (code == previous)
            continue;
        previous = code;
        const QString mineral = QStringLiteral("C") + code;
        nodes.push_back({mineral, st.value(1).toText(), categoryKey});
        // The count covers the whole of cb06; a mineral with a single row stays a leaf.
        if (st.value(2).toInt64() > 1)
            nodes.push_back({QStringLiteral("D") + code, QString::fromUtf8(kObjectsPlaceholderText), mineral});
    }
    return nodes;
}

std::vector<MineralNode> StatObjectNodes(db::Connection& conn, const QString& mineralKey)
{
    std::vector<MineralNode> nodes;
    const QString code = mineralKey.trimmed().mid(1);
    db::Statement st = conn.prepare(QStringLiteral(
        "SELECT \"统计对象\", \"金属量单位\", \"矿石量单位\", \"计算对象名称\" FROM \"cb06\" "
        "WHERE \"矿产代码\"=? ORDER BY rowid"));
    st.bind({db::Value(code)});
    while (st.next()) {
        const QString metal = st.value(1).toText();
        const QString ore = st.value(2).toText();
        // The slash appears only when both units are present; with neither, the text ends in the
        // two blanks.
        QString units;
        if (!metal.isEmpty() && !ore.isEmpty())
            units = metal + u'/' + ore;
        else
            units = metal.isEmpty() ? ore : metal;
        nodes.push_back({QStringLiteral("D") + code + st.value(0).toText(),
                         st.value(3).toText() + QStringLiteral("  ") + units, mineralKey});
    }
    return nodes;
}

QString MineralCodeOfNode(const QString& key, const QString& parentKey)
{
    const QString own = key.trimmed();
    // Relies on five-character codes: "C12345" gives "12345", and "D123452" under "C12345" gives
    // the same through its parent.
    return own.startsWith(u'C') ? own.right(5) : parentKey.trimmed().right(5);
}

} // namespace editor
