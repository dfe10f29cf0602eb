#pragma once
// What the two-list picker of registration numbers holds, without any widget: the numbers on offer
// (stored once, compactly), the chosen ones as rows of that list in the order they were chosen, a
// mark per number for "already chosen", and the enabled flags of "→", "←", "全选", "全不选". Two
// list models show the lists to views, a row given when the view asks for it.
#include "listed_numbers.h"

#include <QAbstractListModel>
#include <QStringList>
#include <array>
#include <vector>

namespace exchange {

// The dialogs that carry the picker, each with its own small differences.
enum class ChooserVariant { Export, Delete, Import, XmlOne };

class RegistrationNumberChooserModel {
public:
    enum Command { Add = 0, Remove = 1, All = 2, None = 3 };

    explicit RegistrationNumberChooserModel(ChooserVariant variant = ChooserVariant::Export) : variant_(variant) {}

    ChooserVariant variant() const { return variant_; }
    int buttonCount() const { return variant_ == ChooserVariant::XmlOne ? 2 : 4; }

    // Empties both lists and offers these numbers. Export, deletion and XML: without numbers every
    // button is off. Import: "全选" on when there are numbers, otherwise every button off.
    void load(NumberList numbers);
    void load(const QStringList& numbers) { load(NumberList(numbers)); }
    // The state right after the dialog opened (and loaded, where it loads on opening).
    void opened();
    // A button: the selected rows of the two lists at the moment of the click, ascending.
    void command(int index, const std::vector<int>& selectedAvailable, const std::vector<int>& selectedChosen);
    // A click (or a keyboard move) in a list.
    void listClick(int list);
    // A double-click in a list: the list's command, in the variants that handle it.
    void listDoubleClick(int list, const std::vector<int>& selectedAvailable, const std::vector<int>& selectedChosen);

    const NumberList& available() const { return available_; }
    int availableCount() const { return available_.size(); }
    int chosenCount() const { return static_cast<int>(chosen_.size()); }
    QString chosenAt(int position) const { return available_.at(static_cast<int>(chosen_[static_cast<size_t>(position)])); }
    // The chosen numbers in list order, for the job that works on them.
    QStringList chosen() const;
    bool enabled(int button) const { return enabled_.at(static_cast<size_t>(button)); }
    // Every number on offer is chosen (equal counts, as the export reads it).
    bool everyNumberChosen() const { return !chosen_.empty() && chosen_.size() == static_cast<size_t>(available_.size()); }

private:
    void setAll(bool on) { enabled_.fill(on); }
    // The first row of the available list holding the same text: numbers compare by text.
    quint32 firstOfSame(int row) const
    {
        return firstSame_.empty() ? static_cast<quint32>(row) : firstSame_[static_cast<size_t>(row)];
    }
    void choose(int row);
    void clearChosen();

    ChooserVariant variant_;
    NumberList available_;
    std::vector<quint32> firstSame_; // only when the list repeats a number; empty otherwise
    std::vector<quint32> chosen_;    // rows of available_, in the order chosen
    std::vector<quint8> marked_;     // per row of available_ (the first of equal ones): chosen
    std::array<bool, 4> enabled_{};
};

// One of the picker's two lists (0 the numbers on offer, 1 the chosen ones) as a list model. The
// owner tells it when the list changed: appended rows, or anything else (a reset).
class ChooserListModel : public QAbstractListModel {
public:
    ChooserListModel(const RegistrationNumberChooserModel& chooser, int list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void appended();
    void reset();

private:
    int count() const;
    const RegistrationNumberChooserModel& chooser_;
    int list_;
    int rows_ = 0; // what the views were told
};

} // namespace exchange
