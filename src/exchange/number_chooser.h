#pragma once
// The two-list picker of registration numbers: numbers on offer on the left, chosen ones on the
// right, and the commands "→", "←", "全选", "全不选" between them. The model holds the lists and the
// buttons' enabled flags without any widget; the widget shows them and forwards its events.
#include <QSet>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QRect;
#include <array>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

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
    void load(const QStringList& numbers);
    // The state right after the dialog opened (and loaded, where it loads on opening).
    void opened();
    // A button: the selected rows of the two lists at the moment of the click.
    void command(int index, const std::vector<int>& selectedAvailable, const std::vector<int>& selectedChosen);
    // A click (or a keyboard move) in a list.
    void listClick(int list);
    // A double-click in a list: the list's command, in the variants that handle it.
    void listDoubleClick(int list, const std::vector<int>& selectedAvailable, const std::vector<int>& selectedChosen);

    const QStringList& available() const { return available_; }
    const QStringList& chosen() const { return chosen_; }
    bool enabled(int button) const { return enabled_.at(static_cast<size_t>(button)); }
    // Every number on offer is chosen (equal counts, as the export reads it).
    bool everyNumberChosen() const { return !chosen_.isEmpty() && chosen_.size() == available_.size(); }

private:
    void setAll(bool on) { enabled_.fill(on); }
    void append(const QString& number);

    ChooserVariant variant_;
    QStringList available_;
    QStringList chosen_;
    QSet<QString> chosenSet_; // "already chosen" without scanning the list
    std::array<bool, 4> enabled_{};
};

// The widget: List1_0, List1_1 and Command1_0..3 with their labels, placed in twips in its parent.
class RegistrationNumberChooser : public QWidget {
public:
    RegistrationNumberChooser(ChooserVariant variant, QWidget* parent, const QString& availableLabel,
                              const QString& chosenLabel);

    RegistrationNumberChooserModel& model() { return model_; }
    void load(const QStringList& numbers);
    void opened();
    void Command1_Click(int index);
    void List1_Click(int index);
    void List1_DblClick(int index);
    // Shows the model's lists and flags (after the owner changed the model directly).
    void sync(bool lists = true);

    std::array<QListWidget*, 2> List1{};
    std::array<QPushButton*, 4> Command1{};
    std::array<QLabel*, 2> Label{};

private:
    std::vector<int> selectedRows(int list) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    RegistrationNumberChooserModel model_;
};

// The file box of the export dialogs: the group box "Frame2" placed at `place` (twips), holding the
// path box Text1 and its "..." button Command3.
struct ExportFileBox {
    QLineEdit* path = nullptr;
    QPushButton* browse = nullptr;
};
ExportFileBox AddExportFileBox(QWidget* dialog, const QString& caption, const QRect& place);

// The group box "Frame1" "登记号选择" at (left, top), 5565 x 2685 twips, filled by a chooser of the stored numbers.
RegistrationNumberChooser* AddExportChooserFrame(QWidget* dialog, ChooserVariant variant, int left, int top);

} // namespace exchange
