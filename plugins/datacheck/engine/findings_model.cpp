/*
 * Collects the findings of a check in a compact list and serves them to a view as table rows.
 * Adding a finding changes only the list; the model goes on answering with the old row count until
 * flush() announces the new rows in one insertion.
 */
#include "findings_model.h"

namespace datacheck {

void FindingList::add(const Finding& f)
{
    // Findings come query by query: the last set of table, column and message is the likely one.
    size_t kind = kinds_.size();
    if (!kinds_.empty()) {
        const auto& last = kinds_.back();
        if (last[0] == f.table && last[1] == f.column && last[2] == f.message)
            kind = kinds_.size() - 1;
    }
    // A set that returns after others is searched for from the start, so it keeps its first index.
    if (kind == kinds_.size()) {
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (kinds_[k][0] == f.table && kinds_[k][1] == f.column && kinds_[k][2] == f.message) {
                kind = k;
                break;
            }
        if (kind == kinds_.size())
            kinds_.push_back({f.table, f.column, f.message});
    }
    pieces_.append(f.djh);
    pieces_.append(f.kqbh);
    kindOf_.push_back(static_cast<quint16>(kind));
}

QString FindingList::field(int row, int column) const
{
    const auto r = static_cast<size_t>(row);
    // Row 3, column 1 reads piece 7, so both texts must be appended for each finding, even when
    // empty.
    if (column < 2)
        return pieces_.at(static_cast<int>(2 * r) + column);
    return kinds_[kindOf_[r]][static_cast<size_t>(column - 2)];
}

Finding FindingList::at(int row) const
{
    return {field(row, 0), field(row, 1), field(row, 2), field(row, 3), field(row, 4)};
}

void FindingList::clear()
{
    *this = FindingList();
}

void FindingsModel::flush()
{
    const int now = findings_.size();
    if (now == shown_)
        return;
    // Qt counts the last row in: 100 shown and 150 held announces rows 100 to 149. shown_ changes
    // between the two calls because rowCount() answers from it.
    beginInsertRows({}, shown_, now - 1);
    shown_ = now;
    endInsertRows();
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const
{
    // Rows added but not yet flushed stay hidden.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_)
        return {};
    return findings_.field(index.row(), index.column());
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const kHeaders[] = {"登记号", "矿区编号", "表", "字段", "问题"};
    return section >= 0 && section < 5 ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

} // namespace datacheck
