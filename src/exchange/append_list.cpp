/*
 * Gathers the rows an append left out into one entry per registration, and within it into groups
 * with a running row count; lines() then prints the groups and countText() the totals.
 */
#include "append_list.h"

#include "exchange_messages.h"

namespace import_all {

void AppendList::add(const LeftOutRow& row)
{
    auto at = numbers_.constFind(row.number);
    if (at == numbers_.cend()) {
        at = numbers_.insert(row.number, entries_.size());
        entries_.push_back({row.number, false, {}});
    }
    Entry& e = entries_[at.value()];
    // Once one row marks the registration as left out whole it stays so, and countText() counts it
    // there and not among the partly appended.
    e.whole = e.whole || row.whole;
    for (Group& g : e.groups)
        if (g.whole == row.whole && g.table == row.table && g.why == row.why) {
            ++g.rows;
            return;
        }
    e.groups.push_back({row.table, row.why, row.whole, 1});
}

QStringList AppendList::lines() const
{
    QStringList out;
    for (const Entry& e : entries_)
        for (const Group& g : e.groups)
            out << (g.whole ? exchange::msg::AppendLeftOutWhole(e.number, g.why)
                            : exchange::msg::AppendRowsLeftOut(e.number, g.table, g.rows, g.why));
    return out;
}

QString AppendList::countText() const
{
    qsizetype whole = 0;
    for (const Entry& e : entries_)
        whole += e.whole;
    return exchange::msg::AppendListCount(whole, static_cast<qsizetype>(entries_.size()) - whole);
}

} // namespace import_all
