// The field input rules of the registration editor: what a change, a key, a combo choice, a pick
// list and a single-choice group do on the pages.
#include "form_widgets.h"
#include "input_rules.h"
#include "main_window_port.h"
#include "nav_tree.h"
#include "new_tab.h"
#include "record_state.h"
#include "program.h"
#include "program_state.h"
#include "region_picker.h"
#include "registration_numbers.h"
#include "ui_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// These names pick the array in box() and are also passed to the rule functions of the editor
// namespace, so their spelling is part of that agreement.
const QString kKn1 = QStringLiteral("Kn1Data");
const QString kKn2 = QStringLiteral("Kn2Data");
const QString kKn3 = QStringLiteral("Kn3Data");
const QString kKn6 = QStringLiteral("Kn6Data");
const QString kCombo1 = QStringLiteral("Combo1");
const QString kCombo5 = QStringLiteral("Combo5");

// Codes the handlers compare with instead of Qt's own key values. 13 and 27 serve a second time as
// character codes in handleBoxEvent.
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;

// Multi-line boxes need the arrows and Enter for their own text, so several rules below leave them
// out.
bool IsMultiLine(const QWidget* box) { return qobject_cast<const QPlainTextEdit*>(box) != nullptr; }

void Info(const QString& text)
{
    ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, QString::fromUtf8(editor::kPromptTitle));
}

// The key code of a key event as the handlers know them; 0 for the keys they do not look at.
int KeyCodeOf(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Down:
        return kKeyDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kKeyReturn;
    case Qt::Key_Escape:
        return kKeyEscape;
    default:
        return 0;
    }
}

} // namespace

// Any name other than the first three selects Kn6Data, so a combo's name must not be passed. An
// index outside the array gives null, which callers use as "no such box".
QWidget* NewTab::box(const QString& array, int index) const
{
    const auto& boxes = array == kKn1 ? Kn1Data : array == kKn2 ? Kn2Data : array == kKn3 ? Kn3Data : Kn6Data;
    return index >= 0 && static_cast<size_t>(index) < boxes.size() ? boxes[static_cast<size_t>(index)] : nullptr;
}

// ---- Wiring the controls to their handlers

void NewTab::wireRules()
{
    const auto wireBoxes = [this](const QString& array, const std::vector<QWidget*>& boxes, auto change) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            QWidget* b = boxes[i];
            const int index = static_cast<int>(i);
            // The way back from a widget to its array and index; handleBoxEvent ignores any box
            // that is not entered here.
            boxIds_[b] = {array, index};
            b->installEventFilter(this);
            // The change handlers depend on the kind of widget: single-line and multi-line boxes
            // are connected, while any other kind gets the event filter alone.
            if (auto* e = qobject_cast<QLineEdit*>(b))
                connect(e, &QLineEdit::textChanged, this, [this, change, index] { (this->*change)(index); });
            else if (auto* m = qobject_cast<QPlainTextEdit*>(b))
                connect(m, &QPlainTextEdit::textChanged, this, [this, change, index] { (this->*change)(index); });
        }
    };
    wireBoxes(kKn1, Kn1Data, &NewTab::Kn1Data_Change);
    wireBoxes(kKn2, Kn2Data, &NewTab::Kn2Data_Change);
    wireBoxes(kKn3, Kn3Data, &NewTab::Kn3Data_Change);
    wireBoxes(kKn6, Kn6Data, &NewTab::Kn6Data_Change);

    const auto wireCombos = [this](const QString& array, const std::vector<QComboBox*>& combos) {
        for (size_t i = 0; i < combos.size(); ++i) {
            QComboBox* c = combos[i];
            const int index = static_cast<int>(i);
            boxIds_[c] = {array, index};
            c->installEventFilter(this);
            // A choice from code runs the click as a choice of the clerk does; choosing the entry
            // that is already chosen runs it too (it writes the same texts again). No selection at
            // all, as the clearing of the pages leaves it, is no choice.
            connect(c, &QComboBox::currentIndexChanged, this, [this, array, index](int entry) {
                if (entry >= 0)
                    comboClick(array, index);
            });
            // When the clerk picks a different entry both signals fire and comboClick runs twice,
            // so its effects must bear repeating.
            connect(c, &QComboBox::activated, this, [this, array, index] { comboClick(array, index); });
        }
    };
    wireCombos(kCombo1, Combo1);
    wireCombos(kCombo5, Combo5);

    for (auto& [name, group] : CheckGroups)
        for (size_t i = 0; i < group.size(); ++i) {
            // The lambda outlives the loop, so it takes its own copy of the group's name.
            const QString g = name;
            const int member = static_cast<int>(i);
            // `toggled` also fires when code changes a tick, so the unticking in SetExclusiveCheck
            // comes back through this connection.
            connect(group[i], &QCheckBox::toggled, this, [this, g, member] { checkGroupClick(g, member); });
        }

    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List2, &QListWidget::itemClicked, this, [this] { List2_Click(); });
    // The lists are not in boxIds_; the filter is there for their FocusOut, which closes them.
    List1->installEventFilter(this);
    List2->installEventFilter(this);
}

// Sorts the events of the boxes, combos and lists to their handlers. True means the key has been
// used up and the widget should not see it; focus events always return false, so the widget still
// handles them itself.
bool NewTab::handleBoxEvent(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (watched == List1 || watched == List2)) {
        watched == List1 ? List1_LostFocus() : List2_LostFocus();
        return false;
    }
    const auto it = boxIds_.find(watched);
    if (it == boxIds_.end())
        return false;
    const QString& array = it->second.first;
    const int index = it->second.second;
    if (e->type() == QEvent::FocusIn) {
        if (array == kKn2)
            Kn2Data_GotFocus(index);
        else if (array == kKn3)
            Kn3Data_GotFocus(index);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    const int code = KeyCodeOf(key);
    // Enter held down would reopen a message of its check the moment the clerk closes it.
    if (code == kKeyReturn && key->isAutoRepeat())
        return true;
    const int shift = key->modifiers().testFlag(Qt::ShiftModifier) ? 1 : 0;
    bool handled = false;
    if (array == kCombo1 || array == kCombo5) {
        // Combos have no character step, so the result of the key step is final. Keys the handler
        // leaves alone go on to the combo.
        array == kCombo1 ? Combo1_KeyDown(index, code, shift, handled) : Combo5_KeyDown(index, code, shift, handled);
        return handled;
    }
    // Escape is left out here and is dealt with in the character step below.
    if (code == kKeyUp || code == kKeyDown || code == kKeyReturn) {
        if (array == kKn1)
            Kn1Data_KeyDown(index, code, shift, handled);
        else if (array == kKn2)
            Kn2Data_KeyDown(index, code, shift, handled);
        else if (array == kKn3)
            Kn3Data_KeyDown(index, code, shift, handled);
        else
            Kn6Data_KeyDown(index, code, shift, handled);
    }
    // Then the character the key types, if any.
    int ascii = code == kKeyReturn || code == kKeyEscape ? code : 0;
    // A handler swallows a character by setting it to 0. Escape is 27 on entry and comes back as
    // 0, so the event ends here. Enter in a multi-line box stays 13 and reaches the box as a line
    // break. This step still uses the original index, even if the key step has already moved the
    // focus.
    if (ascii != 0) {
        if (array == kKn1)
            Kn1Data_KeyPress(index, ascii);
        else if (array == kKn2)
            Kn2Data_KeyPress(index, ascii);
        else if (array == kKn3)
            Kn3Data_KeyPress(index, ascii);
        else
            Kn6Data_KeyPress(index, ascii);
        if (ascii == 0)
            handled = true;
    }
    return handled;
}

// ---- Changes

void NewTab::markChanged()
{
    if (shell::MainWindowPort* main = shell::MainWindow())
        main->setButtonEnabled(QStringLiteral("SAVE"), true);
    KCUTIL::SyncRegMenuWithToolbar();
}

void NewTab::markEdited() { markChanged(); }

// Reports whether the box's text is acceptable and tells the clerk if not. The text itself is left
// as typed, so the caller has to decide what follows.
bool NewTab::checkNumeric(const QString& array, int index)
{
    if (editor::NumericTextAccepted(array, index, editor::BoxText(box(array, index))))
        return true;
    Info(QString::fromUtf8(editor::kNumericMessage));
    return false;
}

bool NewTab::CheckKn1Numeric(int index) { return checkNumeric(QStringLiteral("Kn1Data"), index); }
bool NewTab::CheckKn2Numeric(int index) { return checkNumeric(QStringLiteral("Kn2Data"), index); }
bool NewTab::CheckKn3Numeric(int index) { return checkNumeric(QStringLiteral("Kn3Data"), index); }
bool NewTab::CheckKn6Numeric(int index) { return checkNumeric(QStringLiteral("Kn6Data"), index); }

// Sends the focus to the next box once the rule regards this one as full. A next index outside the
// array makes box() return null, and the focus stays.
void NewTab::moveOnWhenFull(const QString& array, int index)
{
    const int next = editor::FullBoxNext(array, index, editor::BoxText(box(array, index)));
    QWidget* target = box(array, next);
    if (!target)
        return;
    // Combo1_Click can disable boxes 14 to 16 of Kn3Data, so a target there may be unable to take
    // the focus.
    if (array == kKn3 && !target->isEnabled())
        return;
    target->setFocus(Qt::TabFocusReason);
}

void NewTab::Kn1Data_Change(int index)
{
    // Filling the pages with a record also changes the texts; without this return, loading would
    // mark the record as edited and raise messages.
    if (FieldsLoading)
        return;
    markChanged();
    // A text refused as a number keeps the focus in its box.
    if (CheckKn1Numeric(index))
        moveOnWhenFull(kKn1, index);
    if (index == 0) {
        const QString number = editor::BoxText(Kn1Data[0]);
        const editor::NavTree& list = navigation_->listTree().tree();
        // The entry selected in the list counts as new if its text is "...". Node 0 stands for no
        // selection and must not be looked up.
        const bool newEntry = list.selected() != 0 && list.node(list.selected()).textView() == u"...";
        // The number is checked at each change of box 0. KeyFieldsChanged is set here only for a
        // free number; a duplicate brings the message instead.
        if (KCUTIL::IsRegNoFreeFor(MAINBAS::SharedConnection(), number, newEntry, CurrentRegNumber))
            KeyFieldsChanged = true;
        else
            Info(QStringLiteral("【") + Kn1Data[0]->toolTip() + QStringLiteral("】重复，请重新填写！"));
    }
}

void NewTab::Kn2Data_Change(int index)
{
    // The report's copy of the explorer follows the cover even while a registration loads.
    if (index == 2)
        editor::SetBoxText(Kn3Data[38], editor::BoxText(Kn2Data[2]));
    if (FieldsLoading)
        return;
    markChanged();
    // The check runs first but the focus moves on further down, after the number has been
    // proposed.
    const bool numeric = CheckKn2Numeric(index);
    if (index == 5) {
        const QString region = editor::BoxText(Kn2Data[5]).trimmed();
        // A six-character region with an empty registration number triggers the proposal: "3301"
        // does nothing yet, "330100" does. Once box 0 holds a number, later region changes leave
        // it alone.
        if (region.size() == 6 && editor::BoxText(Kn1Data[0]).trimmed().isEmpty()) {
            const QString number =
                editor::ProposeRegNumber(MAINBAS::SharedConnection(), region, program::Now().date().year(),
                                         ui::MsgBox);
            editor::SetBoxText(Kn1Data[0], number);
            // A number that is already current is kept; the proposal takes its place only when
            // there is none.
            if (CurrentRegNumber.isEmpty())
                CurrentRegNumber = number;
            if (TreeView2)
                TreeView2->hideFromPage();
        }
    }
    if (numeric)
        moveOnWhenFull(kKn2, index);
    // Set even if the numeric check refused the text, since the key field has changed either way.
    if (index == 4 || index == 5)
        KeyFieldsChanged = true;
}

void NewTab::Kn3Data_Change(int index)
{
    if (FieldsLoading)
        return;
    markChanged();
    if (CheckKn3Numeric(index))
        moveOnWhenFull(kKn3, index);
}

void NewTab::Kn6Data_Change(int index)
{
    if (FieldsLoading)
        return;
    markChanged();
    // The result is not needed, because these boxes do not pass the focus on; the call is made for
    // its message.
    CheckKn6Numeric(index);
}

// ---- Keys

void NewTab::moveFocus(QWidget* from, bool forward)
{
    // The focus chain, passing over what cannot take the focus and what lies outside the editor.
    QWidget* w = from;
    // The focus chain is a ring, so reaching `from` again means that no other widget qualifies,
    // and the focus stays where it is.
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        // isAncestorOf keeps the walk inside this editor. A widget with a focus proxy is skipped,
        // as the focus would land on the proxy instead.
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Up goes back, Down and Enter go forward. `handled` remains false for a multi-line box, so the
// key reaches the box and moves its caret.
void NewTab::boxKeyDown(const QString& array, int index, int keyCode, bool& handled)
{
    QWidget* b = box(array, index);
    if (IsMultiLine(b))
        return;
    if (keyCode == kKeyUp) {
        moveFocus(b, false);
        handled = true;
    } else if (keyCode == kKeyDown || keyCode == kKeyReturn) {
        moveFocus(b, true);
        handled = true;
    }
}

// Swallows Escape in every box and Enter in single-line ones by setting the character to 0, the
// sign handleBoxEvent looks for.
void NewTab::boxKeyPress(int, const QWidget* b, int& keyAscii)
{
    if (keyAscii == kKeyEscape || (keyAscii == kKeyReturn && !IsMultiLine(b)))
        keyAscii = 0;
}

void NewTab::Kn1Data_KeyDown(int index, int keyCode, int, bool& handled) { boxKeyDown(kKn1, index, keyCode, handled); }

void NewTab::Kn2Data_KeyDown(int index, int keyCode, int, bool& handled)
{
    // The length is checked on Enter alone; the arrows leave the box without it. On a message the
    // key counts as handled and the focus stays, so the clerk can correct the text.
    if (keyCode == kKeyReturn) {
        const QString message = editor::EnterLengthMessage(index, editor::BoxText(Kn2Data[static_cast<size_t>(index)]));
        if (!message.isEmpty()) {
            Info(message);
            handled = true;
            return;
        }
    }
    boxKeyDown(kKn2, index, keyCode, handled);
}

void NewTab::Kn3Data_KeyDown(int index, int keyCode, int, bool& handled) { boxKeyDown(kKn3, index, keyCode, handled); }
void NewTab::Kn6Data_KeyDown(int index, int keyCode, int, bool& handled) { boxKeyDown(kKn6, index, keyCode, handled); }

void NewTab::Kn1Data_KeyPress(int index, int& keyAscii) { boxKeyPress(index, box(kKn1, index), keyAscii); }
void NewTab::Kn2Data_KeyPress(int index, int& keyAscii) { boxKeyPress(index, box(kKn2, index), keyAscii); }
void NewTab::Kn3Data_KeyPress(int index, int& keyAscii) { boxKeyPress(index, box(kKn3, index), keyAscii); }
void NewTab::Kn6Data_KeyPress(int index, int& keyAscii) { boxKeyPress(index, box(kKn6, index), keyAscii); }

void NewTab::Combo1_KeyDown(int index, int keyCode, int, bool& handled)
{
    // Down is not taken, so the combo can use it to change its entry. The comparison passed to
    // moveFocus is the direction: true for Enter, false for Up.
    if (keyCode == kKeyUp || keyCode == kKeyReturn) {
        moveFocus(Combo1[static_cast<size_t>(index)], keyCode == kKeyReturn);
        handled = true;
    }
}

void NewTab::Combo5_KeyDown(int index, int keyCode, int, bool& handled)
{
    if (keyCode == kKeyUp || keyCode == kKeyReturn) {
        moveFocus(Combo5[static_cast<size_t>(index)], keyCode == kKeyReturn);
        handled = true;
    }
}

// ---- Code combos

void NewTab::comboClick(const QString& array, int index)
{
    array == kCombo1 ? Combo1_Click(index) : Combo5_Click(index);
}

void NewTab::Combo1_Click(int index)
{
    // The rule works out the effect from the chosen text, and this method merely carries it out.
    // Each write names its own array, so one combo can fill boxes of several pages.
    const editor::ComboEffect effect =
        editor::ComboClickEffect(kCombo1, index, Combo1[static_cast<size_t>(index)]->currentText());
    for (const editor::BoxWrite& w : effect.writes)
        editor::SetBoxText(box(w.array, w.index), w.text);
    if (effect.hideReasonButton)
        Command4->hide();
    // Has three states: unset leaves the boxes as they are, otherwise its value enables or
    // disables them. 14 to 16 are the boxes that Command4 serves.
    if (effect.reasonBoxesEnabled)
        for (int i : {14, 15, 16})
            Kn3Data[static_cast<size_t>(i)]->setEnabled(*effect.reasonBoxesEnabled);
}

void NewTab::Combo5_Click(int index)
{
    const editor::ComboEffect effect =
        editor::ComboClickEffect(kCombo5, index, Combo5[static_cast<size_t>(index)]->currentText());
    for (const editor::BoxWrite& w : effect.writes)
        editor::SetBoxText(box(w.array, w.index), w.text);
}

// ---- Pick lists

void NewTab::placePickButton(QPushButton* button, QWidget* forBox, int index)
{
    // Right-aligns the button inside the box: with a box at x 100, 200 wide, and a button 20 wide,
    // it lands at 280. The coordinates fit only if both have the same parent.
    button->move(forBox->x() + forBox->width() - button->width(), forBox->y());
    // Remembers which box the button belongs to; the list's click handler reads the index back to
    // know where to write.
    button->setProperty("tag", QString::number(index));
    button->show();
    button->raise();
}

void NewTab::Kn3Data_GotFocus(int index)
{
    // Hidden first, so that moving to a box without a pick list also removes the button left by
    // the previous one.
    Command4->hide();
    if (index >= 14 && index <= 16)
        placePickButton(Command4, Kn3Data[static_cast<size_t>(index)], index);
}

void NewTab::Kn2Data_GotFocus(int index)
{
    Command5->hide();
    if (index == 92 || index == 0 || index == 1) {
        QWidget* b = Kn2Data[static_cast<size_t>(index)];
        placePickButton(Command5, b, index);
        Command5->setToolTip(b->toolTip());
    }
}

void NewTab::Command4_Click()
{
    List1->show();
    List1->raise();
    // The list needs the focus, because losing it is what closes the list when the clerk turns
    // elsewhere.
    List1->setFocus(Qt::OtherFocusReason);
}

void NewTab::Command5_Click()
{
    QWidget* b = box(kKn2, Command5->property("tag").toString().toInt());
    // Only the horizontal position follows the box; the list keeps its height on the page.
    if (b)
        List2->move(b->x(), List2->y());
    List2->show();
    List2->raise();
    List2->setFocus(Qt::OtherFocusReason);
}

void NewTab::List1_Click()
{
    const QListWidgetItem* item = List1->currentItem();
    QWidget* b = box(kKn3, Command4->property("tag").toString().toInt());
    // The box gets the code taken from the entry's text, whereas List2_Click writes the whole
    // text.
    if (item && b)
        editor::SetBoxText(b, editor::PickedReasonCode(item->text()));
    Command4->hide();
    // Hiding a list that has the focus makes it lose it, so List1_LostFocus may run as well; it
    // hides the same two widgets again and changes nothing.
    List1->hide();
}

void NewTab::List2_Click()
{
    const QListWidgetItem* item = List2->currentItem();
    QWidget* b = box(kKn2, Command5->property("tag").toString().toInt());
    if (item && b)
        editor::SetBoxText(b, item->text());
    Command5->hide();
    List2->hide();
}

void NewTab::List1_LostFocus()
{
    List1->hide();
    Command4->hide();
}

void NewTab::List2_LostFocus()
{
    List2->hide();
    Command5->hide();
}

// ---- Single-choice groups

void NewTab::checkGroupClick(const QString& group, int member)
{
    // at() throws for an unknown name, but wireRules takes its names from CheckGroups itself, so
    // the lookup succeeds as long as no group is removed.
    SetExclusiveCheck(CheckGroups.at(group), member, editor::GroupHiddenBox(group));
}

// Keeps at most one member ticked and mirrors its tag in a hidden box of Kn2Data. Unticking the
// chosen member is allowed and leaves the box empty.
void NewTab::SetExclusiveCheck(const std::vector<QCheckBox*>& group, int member, int hiddenBox)
{
    QWidget* hidden = Kn2Data[static_cast<size_t>(hiddenBox)];
    editor::SetBoxText(hidden, QString());
    QCheckBox* chosen = group[static_cast<size_t>(member)];
    if (!chosen->isChecked())
        return;
    // Each untick runs that member's click, which only empties the hidden box again.
    for (size_t i = 0; i < group.size(); ++i)
        if (static_cast<int>(i) != member && group[i]->isChecked())
            group[i]->setChecked(false);
    // Must come after the loop. With member 0 ticked, ticking 2 empties the box, unticks 0, whose
    // nested call empties it again and returns, and then the tag of 2 is written. Written earlier,
    // the tag would be wiped by that nested call.
    editor::SetBoxText(hidden, chosen->property("tag").toString().trimmed());
}
