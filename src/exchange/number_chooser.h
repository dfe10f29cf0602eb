#pragma once
// The two-list picker of registration numbers: numbers on offer on the left, chosen ones on the
// right, and the commands "→", "←", "全选", "全不选" between them. The model (number_choice.h) holds
// the lists and the buttons' enabled flags without any widget; the widget shows them and forwards
// its events.
#include "number_choice.h"

#include <QWidget>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRect;

namespace exchange {

// The widget: List1_0, List1_1 and Command1_0..3 with their labels, placed in twips in its parent.
// The lists are views over the model's two lists (ChooserListModel), one row drawn per visible line.
class RegistrationNumberChooser : public QWidget {
public:
    RegistrationNumberChooser(ChooserVariant variant, QWidget* parent, const QString& availableLabel,
                              const QString& chosenLabel);

    RegistrationNumberChooserModel& model() { return model_; }
    void load(NumberList numbers);
    void load(const QStringList& numbers) { load(NumberList(numbers)); }
    void opened();
    void Command1_Click(int index);
    void List1_Click(int index);
    void List1_DblClick(int index);
    // Shows the model's lists and flags (after the owner changed the model directly).
    void sync(bool lists = true);

    std::array<QListView*, 2> List1{};
    std::array<QPushButton*, 4> Command1{};
    std::array<QLabel*, 2> Label{};

private:
    std::vector<int> selectedRows(int list) const;
    void resetList(int list);
    bool eventFilter(QObject* watched, QEvent* event) override;
    RegistrationNumberChooserModel model_;
    std::array<ChooserListModel*, 2> rows_{};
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
