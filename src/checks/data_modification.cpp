/*
 * Replaces one administrative region code by another in the registration tables. The clerk picks
 * the field, types the old and the new code and chooses the scope, while an event filter watches
 * the two boxes. Command1_Click validates both codes through lookups(), counts the registrations
 * concerned, asks, settles the open editor and runs ReplaceRegionCode inside ui::RunLong. The
 * scope read from the radio buttons steers the lookups, the count and the replacement alike. Once
 * the run has ended, finished or not, the editor is refreshed.
 */
#include "data_modification.h"

#include "dialog_parts.h"
#include "editor_refresh.h"
#include "errors.h"
#include "long_run.h"
#include "main_window_port.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "twips.h"
#include "typed_keys.h"
#include "ui_service.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kClientWidth = 5760;
constexpr int kClientHeight = 3900;
// Serves both as the combo box entry and as the text fieldChosen() compares with, so the two
// cannot drift apart.
const QString kField = QStringLiteral("行政区代码");
const QString kTitle = QStringLiteral("提示");

} // namespace

DataModification::DataModification(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("DataModification"), QStringLiteral("数据修改"),
                         kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

void DataModification::buildControls()
{
    using ui::SetTwipsGeometry;
    ui::AddDialogHeader(this, kClientWidth, 720, QStringLiteral("Corvessa数据修改"), QRect(240, 180, 5200, 360));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame, 120, 840, 5520, 2340);
    const char* labels[] = {"修改字段", "被替换内容", "替换内容"};
    // The labels stand at 300, 780 and 1260 twips and the inputs beside them 30 higher, at 270,
    // 750 and 1230, so a new row step has to be set in both places.
    for (int i = 0; i < 3; ++i)
        SetTwipsGeometry(new QLabel(QString::fromUtf8(labels[i]), frame), 240, 300 + i * 480, 1200, 300);
    Combo1 = new QComboBox(frame);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItem(kField);
    // Adding the first item selects it. Going back to -1 empties the current text, so
    // fieldChosen() stays false until the clerk picks the field.
    Combo1->setCurrentIndex(-1);
    SetTwipsGeometry(Combo1, 1500, 270, 3600, 330);
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    // The two names are close: txtReplaced holds the old code that disappears, txtReplace the new
    // one that takes its place.
    txtReplaced = new QLineEdit(frame);
    txtReplaced->setObjectName(QStringLiteral("txtReplaced"));
    SetTwipsGeometry(txtReplaced, 1500, 750, 3600, 330);
    txtReplace = new QLineEdit(frame);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    SetTwipsGeometry(txtReplace, 1500, 1230, 3600, 330);
    for (QLineEdit* box : {txtReplaced, txtReplace})
        box->installEventFilter(this);

    const char* scopes[] = {"仅查明登记", "查明、占用、停办、压覆全部登记"};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(QString::fromUtf8(scopes[i]), frame);
        o->setObjectName(QStringLiteral("Option1_%1").arg(i));
        SetTwipsGeometry(o, 240 + i * 1800, 1800, i == 0 ? 1600 : 3400, 300);
        Option1[static_cast<size_t>(i)] = o;
    }
    // One button is checked from the start, in keeping with scope(), which reads anything but the
    // second button as IdentifiedOnly.
    Option1[0]->setChecked(true);

    const char* captions[] = {"确定", "退出"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setAutoDefault(false);
        SetTwipsGeometry(b, 2880 + i * 1380, 3330, 1215, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
}

void DataModification::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    if (shell::MainWindowPort* main = shell::MainWindow())
        main->setStatusText(1, QStringLiteral("修改行政区代码..."));
}

bool DataModification::fieldChosen() const { return Combo1->currentText() == kField; }

data_modification::Scope DataModification::scope() const
{
    return Option1[1]->isChecked() ? data_modification::Scope::AllKinds : data_modification::Scope::IdentifiedOnly;
}

void DataModification::Combo1_Click()
{
    if (fieldChosen()) {
        // A longer text already in a box is cut to its first six characters by this.
        txtReplaced->setMaxLength(6);
        txtReplace->setMaxLength(6);
    }
}

int DataModification::DigitsOnlyKey(int key)
{
    // Takes a character code, not a Qt key: '5' (53) and Backspace (8) give 1, while 'a' (97)
    // beeps and gives -1.
    if ((key >= '0' && key <= '9') || key == 8)
        return 1;
    ui::Beep();
    return -1;
}

// With no field chosen each key passes, so the character does appear; KeyUp then clears the box
// and explains why.
bool DataModification::FilterKey(int key) const { return !fieldChosen() || DigitsOnlyKey(key) == 1; }

void DataModification::KeyUp(QLineEdit* box)
{
    if (fieldChosen())
        return;
    box->clear();
    ui::MsgBox(QStringLiteral("请先选择修改的字段"), ui::vbOKOnly, kTitle);
}

bool DataModification::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Repeats skip the press and release bookkeeping but still reach the digit filter below,
        // so a held letter is refused each time.
        if (key->isAutoRepeat()) {
            // A key held down types again, but its message comes once, at the last release.
        } else if (event->type() == QEvent::KeyPress) {
            pressedIn_ = box;
            // Box and key are remembered so that a release counts only where its press was. Tab
            // pressed in another control, or Enter that closed a message box, may send just its
            // release here and must not raise the message.
            pressedKey_ = key->key();
        } else if (pressedIn_ == box && pressedKey_ == key->key()) {
            // Forgotten before KeyUp, whose message box runs an event loop of its own in which
            // further key events can arrive.
            pressedIn_ = nullptr;
            KeyUp(box);
            return true;
        }
        // Keys that type nothing (Tab, arrows, Backspace, Delete, Ctrl+A and the other shortcuts) pass.
        const QChar typed = ui::TypedCharacter(*key);
        // Returning true swallows the press, so a refused character never reaches the box.
        if (event->type() == QEvent::KeyPress && !typed.isNull() && !FilterKey(typed.unicode()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

data_modification::CodeLookups DataModification::lookups() const
{
    // A lookup that fails shows the database's description and counts as not found.
    const auto guarded = [](const std::function<bool()>& look) {
        // Application errors are caught first so that their plain description is shown rather than
        // what().
        try {
            return look();
        } catch (const platform::AppError& e) {
            ui::MsgBox(e.description(), ui::vbOKOnly, kTitle);
        } catch (const std::exception& e) {
            ui::MsgBox(QString::fromUtf8(e.what()), ui::vbOKOnly, kTitle);
        }
        return false;
    };
    // Read once and captured by value, as the returned functions outlive this call; both
    // validations therefore use the same scope.
    const auto scope = this->scope();
    return {
        [guarded](const QString& code) {
            return guarded(
                [&] { return data_modification::RegionCodeInDictionary(MAINBAS::SharedConnection(), code); });
        },
        [guarded, scope](const QString& code) {
            // The first table that holds the code settles the answer. A table whose lookup fails
            // shows its message and the search goes on with the next.
            for (const QString& table : data_modification::KindTables(scope))
                if (guarded([&] {
                        return data_modification::CountRegionCodeInTable(MAINBAS::SharedConnection(), code, table);
                    }))
                    return true;
            return false;
        },
    };
}

QString DataModification::ValidateInputs()
{
    using data_modification::Which;
    const auto look = lookups();
    // The old code is judged first, and the first refusal ends the loop: its box is emptied and
    // focused, and the other keeps its text. An empty result means both codes passed.
    for (auto [box, which] : {std::pair{txtReplaced, Which::OldCode}, std::pair{txtReplace, Which::NewCode}}) {
        const QString message = data_modification::ValidateRegionCode(box->text(), which, look);
        if (!message.isEmpty()) {
            box->clear();
            box->setFocus();
            return message;
        }
    }
    return {};
}

void DataModification::Command1_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    // The wait pointer is restored by hand before each message of this method, so the clerk does
    // not answer a box under a busy pointer.
    ui::WaitPointer wait;
    if (!fieldChosen()) {
        wait.restore();
        ui::MsgBox(QStringLiteral("修改字段不能为空！"), ui::vbOKOnly, kTitle);
        return;
    }
    const QString message = ValidateInputs();
    if (!message.isEmpty()) {
        wait.restore();
        ui::MsgBox(message, ui::vbOKOnly, kTitle);
        return;
    }
    // The replacement cannot be undone where the new code already has registrations: the clerk
    // confirms the codes and the number of registrations concerned before anything is written.
    int64_t concerned = 0;
    try {
        // The same old code and scope go to the replacement below, so the number in the question
        // stands for what will be changed.
        concerned =
            data_modification::CountRegionCodeRegistrations(MAINBAS::SharedConnection(), txtReplaced->text(), scope());
    } catch (const std::exception& e) {
        wait.restore();
        ui::ShowError(e);
        return;
    }
    wait.restore();
    if (ui::MsgBox(data_modification::ReplaceQuestion(txtReplaced->text(), txtReplace->text(), concerned),
                   ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
        return;
    // Unsaved edits are saved or dropped first, so the refresh afterwards cannot write old pages back.
    if (!maintenance::SettleOpenEditor())
        return;
    const auto refresh = [] {
        maintenance::RefreshEditor(MAINBAS::SharedConnection(), maintenance::ClosedEditor::StaysClosed);
    };
    // A second pointer is needed because the first was given back for the question.
    ui::WaitPointer replacing;
    bool done = false;
    try {
        done = ui::RunLong(this, Command1[1], [&] {
            // Argument order matters: the new code comes first, then the old one, the reverse of
            // ReplaceQuestion above.
            data_modification::ReplaceRegionCode(MAINBAS::SharedConnection(), txtReplace->text(), txtReplaced->text(),
                                                 scope());
        });
    } catch (const std::exception& e) {
        // After an error, as after a stop, the dialog stays open with both codes still in their
        // boxes; only a completed replacement closes it.
        replacing.restore();
        ui::ShowError(e);
        refresh();
        return;
    }
    replacing.restore();
    if (!done) {
        ui::TellStopped(kTitle);
        refresh();
        return;
    }
    ui::MsgBox(QStringLiteral("替换完成！"), ui::vbOKOnly, kTitle);
    refresh();
    close();
}

namespace checks {

void RegisterRegionCodeModification()
{
    shell::Windows().add(QStringLiteral("DataModification"), [] {
        DataModification dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace checks
