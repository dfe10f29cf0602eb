/*
 * Keeps the picker's state as row indices into one list of offered numbers, so texts are built
 * only when a view or chosen() asks for them. load() comes before any command, because it sizes
 * the marks; list clicks then set the button flags, and commands change the chosen rows and the
 * flags. ChooserListModel keeps a row count of its own, which the owner brings up to date through
 * appended() or reset() after a change.
 */
#include "number_choice.h"

#include <algorithm>
#include <numeric>

namespace exchange {

void RegistrationNumberChooserModel::load(NumberList numbers)
{
    available_ = std::move(numbers);
    firstSame_.clear();
    firstSame_.shrink_to_fit();
    const int n = available_.size();
    // Equal numbers are neighbours in a sorted list (the stored numbers come by ORDER BY, which
    // compares the bytes); any other list is sorted by an index first.
    std::vector<quint32> order;
    // The scan stops at the first descending pair; a sorted list needs no index.
    bool sorted = true;
    for (int i = 1; i < n && sorted; ++i)
        sorted = available_.utf8(i - 1).compare(available_.utf8(i)) <= 0;
    if (!sorted) {
        order.resize(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0U);
        std::stable_sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
            return available_.utf8(static_cast<int>(a)).compare(available_.utf8(static_cast<int>(b))) < 0;
        });
    }
    const auto rowAt = [&](int k) { return sorted ? static_cast<quint32>(k) : order[static_cast<size_t>(k)]; };
    // Compares neighbours in sorted order. For the list B, A, B the order is rows 1, 0, 2; rows 0
    // and 2 match, so firstSame_ becomes 0, 1, 0. A third B would copy the entry of the B before
    // it and so point at row 0 too.
    for (int k = 1; k < n; ++k) {
        const quint32 row = rowAt(k);
        const quint32 prev = rowAt(k - 1);
        if (available_.utf8(static_cast<int>(prev)) != available_.utf8(static_cast<int>(row)))
            continue;
        // Built at the first repeat only; firstOfSame() takes an empty table to mean that each row
        // stands for itself.
        if (firstSame_.empty()) {
            firstSame_.resize(static_cast<size_t>(n));
            std::iota(firstSame_.begin(), firstSame_.end(), 0U);
        }
        // A stable sort keeps equal numbers in list order: the first of them is the first row.
        firstSame_[row] = firstSame_[prev];
    }
    chosen_.clear();
    chosen_.shrink_to_fit();
    marked_.assign(static_cast<size_t>(n), 0);
    marked_.shrink_to_fit();
    // With numbers on offer, only the import variant changes a flag here; the others keep theirs
    // until opened() or a list click.
    if (variant_ == ChooserVariant::Import) {
        if (available_.isEmpty())
            setAll(false);
        else
            enabled_[All] = true;
    } else if (available_.isEmpty()) {
        setAll(false);
    }
}

void RegistrationNumberChooserModel::opened()
{
    setAll(false);
    if (variant_ == ChooserVariant::Export || variant_ == ChooserVariant::Delete)
        enabled_[All] = !available_.isEmpty();
}

QStringList RegistrationNumberChooserModel::chosen() const
{
    QStringList out;
    out.reserve(chosenCount());
    for (quint32 row : chosen_)
        out << available_.at(static_cast<int>(row));
    return out;
}

void RegistrationNumberChooserModel::choose(int row)
{
    // Marks belong to the first equal row. In the list B, A, B, choosing row 2 stores row 0, and
    // choosing row 0 afterwards adds nothing.
    const quint32 first = firstOfSame(row);
    if (marked_[first])
        return;
    marked_[first] = 1;
    chosen_.push_back(first);
}

void RegistrationNumberChooserModel::clearChosen()
{
    chosen_.clear();
    chosen_.shrink_to_fit();
    std::fill(marked_.begin(), marked_.end(), 0);
}

void RegistrationNumberChooserModel::command(int index, const std::vector<int>& selectedAvailable,
                                             const std::vector<int>& selectedChosen)
{
    const bool xml = variant_ == ChooserVariant::XmlOne;
    switch (index) {
    case Add:
        if (xml) {
            // The XML variant takes one number at most: the first selected row, and only while
            // nothing is chosen.
            if (chosen_.empty() && !selectedAvailable.empty())
                choose(selectedAvailable.front());
            return;
        }
        for (int row : selectedAvailable)
            choose(row);
        return;
    case Remove: {
        // Marks what goes, then keeps the rest in one pass.
        std::vector<quint8> goes(chosen_.size(), 0);
        // Positions refer to the chosen list as it was at the click, so nothing is moved until all
        // of them are marked. Clearing the mark lets choose() take the number again.
        for (int position : selectedChosen) {
            goes[static_cast<size_t>(position)] = 1;
            marked_[firstOfSame(static_cast<int>(chosen_[static_cast<size_t>(position)]))] = 0;
        }
        // With rows 5, 7, 9 chosen and position 1 going, 9 moves into the second place and the
        // list is cut to 5, 9.
        size_t kept = 0;
        for (size_t i = 0; i < chosen_.size(); ++i)
            if (!goes[i])
                chosen_[kept++] = chosen_[i];
        chosen_.resize(kept);
        // The widget resets the chosen list after this command, which drops its selection, so
        // removing waits for the next click there.
        enabled_[Remove] = false;
        if (!xml)
            enabled_[None] = false;
        return;
    }
    case All:
        if (variant_ == ChooserVariant::Import) {
            // Keeps what was chosen and its order; adds the others.
            chosen_.reserve(static_cast<size_t>(available_.size()));
            // choose() passes over marked rows: with rows 2, 0 chosen out of four different
            // numbers, the result is 2, 0, 1, 3.
            for (int row = 0; row < available_.size(); ++row)
                choose(row);
            enabled_[Add] = false;
            enabled_[All] = false;
            return;
        }
        // The whole list as it is, a repeated number too.
        chosen_.resize(static_cast<size_t>(available_.size()));
        // Replaces earlier choices and their order with rows 0 to n - 1. The count then equals
        // that of the offered list, which is what everyNumberChosen() compares.
        std::iota(chosen_.begin(), chosen_.end(), 0U);
        std::fill(marked_.begin(), marked_.end(), 1);
        enabled_[Add] = false;
        enabled_[All] = false;
        enabled_[None] = true;
        return;
    case None:
        clearChosen();
        enabled_[Remove] = false;
        enabled_[None] = false;
        // In the import variant "全选" stays as it was; a click in the offered list turns it on.
        if (variant_ != ChooserVariant::Import)
            enabled_[All] = true;
        return;
    default:
        return;
    }
}

void RegistrationNumberChooserModel::listClick(int list)
{
    // All flags go off first, so only the clicked list's commands come on, and a click in an empty
    // list leaves every button off.
    setAll(false);
    if (list == 0 && !available_.isEmpty()) {
        enabled_[Add] = true;
        if (variant_ != ChooserVariant::XmlOne)
            enabled_[All] = true;
    } else if (list == 1 && !chosen_.empty()) {
        enabled_[Remove] = true;
        if (variant_ != ChooserVariant::XmlOne)
            enabled_[None] = true;
    }
}

void RegistrationNumberChooserModel::listDoubleClick(int list, const std::vector<int>& selectedAvailable,
                                                     const std::vector<int>& selectedChosen)
{
    // The list index serves as the command index: list 0 gives Add, list 1 gives Remove.
    if (variant_ == ChooserVariant::Export || variant_ == ChooserVariant::Import)
        command(list, selectedAvailable, selectedChosen);
}

// ---- list models

ChooserListModel::ChooserListModel(const RegistrationNumberChooserModel& chooser, int list, QObject* parent)
    : QAbstractListModel(parent), chooser_(chooser), list_(list), rows_(count())
{
}

int ChooserListModel::count() const { return list_ == 0 ? chooser_.availableCount() : chooser_.chosenCount(); }

int ChooserListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant ChooserListModel::data(const QModelIndex& index, int role) const
{
    // Between a change and the reset that reports it, the two counts differ. If the chosen list
    // shrinks from 5 to 3, rows 3 and 4 give an empty value instead of reading past its end.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ || index.row() >= count())
        return {};
    return list_ == 0 ? chooser_.available().at(index.row()) : chooser_.chosenAt(index.row());
}

void ChooserListModel::appended()
{
    const int now = count();
    if (now <= rows_) {
        if (now < rows_)
            reset();
        return;
    }
    // Growing from 3 rows to 5 is announced as rows 3 to 4. rows_ changes between the begin and
    // end calls, so rowCount() gives the old count before the insertion and the new one after it.
    beginInsertRows({}, rows_, now - 1);
    rows_ = now;
    endInsertRows();
}

void ChooserListModel::reset()
{
    beginResetModel();
    rows_ = count();
    endResetModel();
}

} // namespace exchange
