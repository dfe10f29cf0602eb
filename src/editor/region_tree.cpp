/*
 * Reads the region table into flat lists of picker nodes linked by parent key, and turns a chosen
 * key back into a region code. In the province list a parent comes before its children, so the
 * tree can be filled in list order. The county query matches on the four digits that a city's key
 * carries.
 */
#include "region_tree.h"

namespace editor {

std::vector<RegionNode> ProvinceRegionNodes(db::Connection& conn, int32_t provinceCode)
{
    std::vector<RegionNode> nodes;
    // Only the first two digits count: 530000 and 530102 both select "53".
    const QString p = QString::number(provinceCode).left(2);
    db::Statement st = conn.prepare(QStringLiteral(
        "SELECT CAST(DM AS TEXT), MC FROM cb08 WHERE substr(CAST(DM AS TEXT),-2,2)='00' "
        "AND substr(CAST(DM AS TEXT),1,2)=? ORDER BY DM"));
    st.bind({db::Value(p)});
    int placeholder = 0;
    bool haveRoot = false;
    while (st.next()) {
        const QString d = st.value(0).toText();
        const QString name = st.value(1).toText();
        if (d.startsWith(QLatin1String("20")) || d.startsWith(QLatin1String("30")))
            continue;
        if (d.endsWith(QLatin1String("0000"))) {
            if (!d.startsWith(QLatin1String("10"))) {
                nodes.push_back({u'A' + d.left(2), name, {}});
                // The order by DM brings 530000 before 530100, so this is set before the first
                // city asks for its parent.
                haveRoot = true;
            }
            continue;
        }
        // Without a province node the cities stand at the root.
        const QString city = u'B' + d.left(4);
        nodes.push_back({city, name, haveRoot ? u'A' + d.left(2) : QString()});
        // The number runs on across cities, so C0, C1 and so on stay distinct and too short to
        // equal a county key such as C530102.
        nodes.push_back({u'C' + QString::number(placeholder++), QString::fromUtf8(kPlaceholderText), city});
    }
    return nodes;
}

std::vector<RegionNode> CountyRegionNodes(db::Connection& conn, const QString& cityDigits)
{
    std::vector<RegionNode> nodes;
    db::Statement st = conn.prepare(QStringLiteral(
        "SELECT CAST(DM AS TEXT), MC FROM cb08 WHERE substr(CAST(DM AS TEXT),-2,2)<>'00' "
        "AND substr(CAST(DM AS TEXT),1,4)=? ORDER BY DM"));
    st.bind({db::Value(cityDigits)});
    while (st.next())
        nodes.push_back({u'C' + st.value(0).toText(), st.value(1).toText(), u'B' + cityDigits});
    return nodes;
}

QString RegionCodeOfNode(const QString& key)
{
    const QString digits = key.trimmed().mid(1);
    // B5301 gives 530100; C530102 gives 530102.
    if (key.startsWith(u'B'))
        return digits.left(4) + QStringLiteral("00");
    return digits.left(6);
}

} // namespace editor
