/*
 * Edits the component contents of one mineral row, either under the row's own ore type and grade
 * or, with Check1 ticked, as an average record. LoadQuality fills the boxes from the group that
 * context_ names; a change in a box enables the save button, and saving runs ValidateQuality
 * before SaveQuality writes through WriteRows. The caller learns the result from outcome_, which
 * carries the new mark and whether the rows were reread. While code fills the boxes, loading_
 * keeps their change handler quiet.
 */
#include "frm_kszl.h"

#include "box_keys.h"
#include "dialog_parts.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "reserve_guard.h"
#include "twips.h"
#include "ui_service.h"
#include "whole_lines.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace reserves;

namespace {
constexpr int kWidth = 8400;
constexpr int kHeight = 6300;
constexpr int kTableLeft = 300, kTableTop = 1200, kRowHeight = 360;
constexpr int kNameWidth = 1800, kValueWidth = 1500, kUnitWidth = 1200;
} // namespace

// The dialog works on its own copy of the context, which Check1_Click may alter. The outcome
// starts as unchanged, so closing without a save leaves the caller's mark as it was.
FrmKszl::FrmKszl(const ReserveContext& context, QWidget* parent)
    : AskingDialog(parent, ui::kFixedDialogFlags | Qt::Tool), context_(context), outcome_(UnchangedOutcome(context))
{
    setObjectName(QStringLiteral("FrmKszl"));
    setWindowTitle(QStringLiteral("矿石质量输入"));
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    auto* title = new QLabel(QStringLiteral("矿石主要组分含量输入"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    ui::SetTwipsGeometry(title, 300, 120, 4000, 270);
    auto* hint = new QLabel(QStringLiteral("如果为平均含量请在矿石类型描述、矿石品级描述中分别填写该矿产的矿石工业类型、品级（牌号）描述信息。"), this);
    hint->setWordWrap(true);
    ui::SetTwipsGeometry(hint, 300, 420, 7800, 500);
    const char* heads[] = {"组分名", "组分值", "组分单位"};
    const int lefts[] = {kTableLeft, kTableLeft + kNameWidth, kTableLeft + kNameWidth + kValueWidth};
    const int widths[] = {kNameWidth, kValueWidth, kUnitWidth};
    for (int c = 0; c < 3; ++c) {
        auto* head = new QLabel(QString::fromUtf8(heads[c]), this);
        head->setAlignment(Qt::AlignCenter);
        ui::SetTwipsGeometry(head, lefts[c], kTableTop - 300, widths[c], 270);
    }
    for (int i = 0; i < kQualityBoxCount; ++i) {
        QWidget* box;
        // Boxes 0 and 1 are the multi-line descriptions of ore type and grade; the rest form the
        // table of components.
        if (i < 2) {
            auto* edit = new ui::WholeLinesEdit(this);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, i] { Kn4Data_Change(i); });
            box = edit;
            ui::SetTwipsGeometry(box, 5700, 1500 + i * 1500, 2400, 1100);
        } else {
            auto* edit = new QLineEdit(this);
            connect(edit, &QLineEdit::textChanged, this, [this, i] { Kn4Data_Change(i); });
            const int line = (i + 1) / 3;
            const int column = (i + 1) % 3;
            if (column == 2)
                edit->setAlignment(Qt::AlignCenter);
            box = edit;
            ui::SetTwipsGeometry(box, lefts[column], kTableTop + (line - 1) * kRowHeight, widths[column], kRowHeight);
        }
        box->setObjectName(QStringLiteral("Kn4Data_%1").arg(i));
        // The tip is more than help: it is copied to Command2, and Command2_Click chooses the list
        // to open by its text.
        box->setToolTip(QualityBoxColumn(i));
        box->installEventFilter(this);
        BoxKeys::Install(box);
        Kn4Data[static_cast<size_t>(i)] = box;
    }
    Check1 = new QCheckBox(QStringLiteral("平均含量"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    ui::SetTwipsGeometry(Check1, 5700, 1000, 1500, 300);
    // The clicked signal comes from the user only, so the setChecked call in LoadQuality does not
    // run Check1_Click.
    connect(Check1, &QCheckBox::clicked, this, [this] { ui::Guarded([this] { Check1_Click(); }); });
    const char* labels[] = {"矿石类型描述：", "矿石品级描述："};
    for (int i = 0; i < 2; ++i) {
        Label3[static_cast<size_t>(i)] = new QLabel(QString::fromUtf8(labels[i]), this);
        Label3[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Label3_%1").arg(i));
        ui::SetTwipsGeometry(Label3[static_cast<size_t>(i)], 5700, 1300 + i * 1500, 2400, 200);
    }
    const char* captions[] = {"保 存", "删 除", "退 出"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        ui::SetTwipsGeometry(b, 2400 + i * 1500, 5400, 1125, 315);
        connect(b, &QPushButton::clicked, this, [this, i] { ui::Guarded([this, i] { Command1_Click(i); }); });
        Command1[static_cast<size_t>(i)] = b;
    }
    Command2 = new QPushButton(QStringLiteral("▼"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // The button must not take the focus from the box it belongs to when it is pressed.
    Command2->setFocusPolicy(Qt::NoFocus);
    Command2->hide();
    connect(Command2, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command2_Click(); }); });
    for (int i = 0; i < 2; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List1_%1").arg(i));
        list->hide();
        list->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this, [this, i] { ui::Guarded([this, i] { List1_Click(i); }); });
        List1[static_cast<size_t>(i)] = list;
    }
    // Comes last because loading writes into the boxes, labels and buttons created above.
    Form_Load();
}

QString FrmKszl::boxText(int index) const
{
    QWidget* box = Kn4Data[static_cast<size_t>(index)];
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit->text();
    // The cast needs no check because the constructor creates only two kinds of box, and line
    // edits have been dealt with above. A third kind would have to be added here and in
    // setBoxText.
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

void FrmKszl::setBoxText(int index, const QString& text)
{
    QWidget* box = Kn4Data[static_cast<size_t>(index)];
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setText(text);
    else
        static_cast<QPlainTextEdit*>(box)->setPlainText(text);
}

QualityBoxes FrmKszl::boxes() const
{
    QualityBoxes b;
    for (int i = 0; i < kQualityBoxCount; ++i)
        b[static_cast<size_t>(i)] = boxText(i);
    return b;
}

void FrmKszl::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    // Ticking Check1 sets the type and grade in context_ to 0; these copies let the row's own
    // values come back when it is cleared.
    rowOreType_ = context_.EditRowOreType;
    rowOreGrade_ = context_.EditRowOreGrade;
    ui::Guarded([this] {
        LoadQuality();
        if (storedRows_ > kQualityLineCount)
            ui::MsgBox(QStringLiteral("共有%1行数据，只能显示前10行！").arg(storedRows_), ui::vbInformation,
                       QString::fromUtf8(kPromptTitle));
    });
}

void FrmKszl::LoadQuality()
{
    // Each setBoxText emits a change signal. Without this flag, loading would enable the save
    // button and run the number check on stored values.
    loading_ = true;
    for (int i = 0; i < kQualityBoxCount; ++i)
        setBoxText(i, QString());
    // Both codes must be 0 for an average record; a type of 3 with a grade of 0 is an ordinary
    // row. For an average record the check box is locked, as there is no own type to go back to.
    const bool average = context_.EditRowOreType == 0 && context_.EditRowOreGrade == 0;
    Check1->setChecked(average);
    Check1->setEnabled(!average);
    for (int i = 0; i < 2; ++i) {
        Label3[static_cast<size_t>(i)]->setVisible(average);
        Kn4Data[static_cast<size_t>(i)]->setVisible(average);
    }
    const QualityLoad load = LoadQualityGroup(MAINBAS::SharedConnection(), ContextQualityGroup(context_, average));
    for (int i = 0; i < kQualityBoxCount; ++i)
        setBoxText(i, load.boxes[static_cast<size_t>(i)]);
    // This counts the stored rows, which can be more than the lines on screen. Form_Load warns by
    // it, and the validation receives it too.
    storedRows_ = load.rowCount;
    loading_ = false;
    Command1[0]->setEnabled(false);
    if (load.rowCount == 0) {
        Command1[1]->setEnabled(false);
    } else {
        // Components already stored under a type and grade cannot be switched to an average
        // record; they have to be deleted first, after which the reload frees the check box.
        if (!Check1->isChecked())
            Check1->setEnabled(false);
        Command1[1]->setEnabled(true);
    }
}

bool FrmKszl::ValidateQuality()
{
    // -1 stands for no box to go to; otherwise the validation sets the index of the box that gets
    // the focus after the message.
    int focus = -1;
    const ui::Verdict verdict = ValidateQualityBoxes(boxes(), Check1->isChecked(), storedRows_, focus, ui::MsgBox);
    if (verdict.problem)
        ui::Show(*verdict.problem);
    if (focus >= 0)
        Kn4Data[static_cast<size_t>(focus)]->setFocus();
    return verdict.passes;
}

void FrmKszl::SaveQuality()
{
    const bool average = Check1->isChecked();
    const QualityGroupKey key = ContextQualityGroup(context_, average);
    int written = 0;
    db::Connection& conn = MAINBAS::SharedConnection();
    // Unless the outcome is Written, the method ends here and the mark stays as it was. The digest
    // is kept in outcome_, so it travels back to the editor together with the mark.
    if (!writtenHere(WriteRows(conn, key.regNumber, outcome_.LoadedDigest,
                               [&] { written = SaveQualityGroup(conn, key, boxes(), context_.EditRowOrderBase); })))
        return;
    // A save that leaves no row leaves the cell empty, as a delete does.
    outcome_.EditRowQualityMark = written > 0 ? QString::fromUtf8(average ? kAverageMark : kHaveMark) : QString();
    storedRows_ = written;
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(true);
}

void FrmKszl::DeleteQuality()
{
    const bool average = Check1->isChecked();
    const QString question = average ? QStringLiteral("确定要删除平均组分含量数据吗？") : QStringLiteral("确定要删除组分含量数据吗？");
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbOKCancel, QString::fromUtf8(kPromptTitle)) != ui::vbOK)
        return;
    // The group follows the check box as it stands now, so the same dialog deletes either the
    // average record or the components of the row's type and grade.
    const QualityGroupKey key = ContextQualityGroup(context_, average);
    db::Connection& conn = MAINBAS::SharedConnection();
    if (!writtenHere(WriteRows(conn, key.regNumber, outcome_.LoadedDigest,
                               [&] { DeleteQualityGroup(conn, key, context_.EditRowOrderBase); })))
        return;
    outcome_.EditRowQualityMark.clear();
    // Reading the group again empties the boxes and sets the check box and row count to match.
    LoadQuality();
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(false);
}

// Reduces a write outcome to whether saving or deleting may go on. Reread replaces what was typed
// with the stored rows; Cancelled leaves the boxes untouched, so the user can try again.
bool FrmKszl::writtenHere(WriteOutcome outcome)
{
    if (outcome == WriteOutcome::Reread) {
        // The stored rows are shown here, and in the editor when the dialog closes.
        outcome_.RowsReread = true;
        LoadQuality();
    }
    return outcome == WriteOutcome::Written;
}

void FrmKszl::Command1_Click(int index)
{
    switch (index) {
    case 0:
        if (ValidateQuality())
            SaveQuality();
        break;
    case 1:
        DeleteQuality();
        break;
    default:
        reject();
    }
}

void FrmKszl::Check1_Click()
{
    const bool ticked = Check1->isChecked();
    for (int i = 0; i < 2; ++i) {
        Label3[static_cast<size_t>(i)]->setVisible(ticked);
        Kn4Data[static_cast<size_t>(i)]->setVisible(ticked);
    }
    if (ticked) {
        // Zero for both is the form in which an average record is held, the same test LoadQuality
        // makes.
        context_.EditRowOreType = 0;
        context_.EditRowOreGrade = 0;
        return;
    }
    // Cleared again: the row's own type and grade come back, so a save files the components under them.
    context_.EditRowOreType = rowOreType_;
    context_.EditRowOreGrade = rowOreGrade_;
    // The two description boxes are hidden now, yet boxes() still hands them to validation and
    // saving, so they get the row's codes in place of the description text. The flag keeps this
    // from counting as an edit.
    loading_ = true;
    setBoxText(0, QString::number(rowOreType_));
    setBoxText(1, QString::number(rowOreGrade_));
    loading_ = false;
}

void FrmKszl::Kn4Data_Change(int index)
{
    if (loading_)
        return;
    Command1[0]->setEnabled(true);
    CheckKn4Numeric(index);
}

// Runs at each change and only warns: the text stays in the box, and ValidateQuality judges it
// again before a save.
void FrmKszl::CheckKn4Numeric(int index)
{
    ui::Guarded([&] {
        if (IsQualityValueBox(index) && !LiveNumberAccepted(boxText(index), false))
            ui::MsgBox(QString::fromUtf8(kNotNumberText), ui::vbInformation, QString::fromUtf8(kPromptTitle));
    });
}

void FrmKszl::Kn4Data_Click(int index)
{
    if (!QualityDropButtonOffered(boxes(), index)) {
        Command2->hide();
        return;
    }
    const QRect box = Kn4Data[static_cast<size_t>(index)]->geometry();
    const int size = box.height();
    // QRect::right() is the last pixel inside the box, hence the + 1. For a box at left 100, 120
    // wide and 24 high, right() is 219 and the square button starts at 196, ending flush with the
    // box.
    Command2->setGeometry(box.right() + 1 - size, box.top(), size, size);
    Command2->setToolTip(Kn4Data[static_cast<size_t>(index)]->toolTip());
    // List1_Click reads this index to know which box receives the chosen item.
    Command2->setProperty("tag", index);
    Command2->show();
    Command2->raise();
}

void FrmKszl::Command2_Click()
{
    const QString tip = Command2->toolTip();
    // 0 is the list of component names, 1 the list of units; a box with another tip has no list.
    const int n = tip == QStringLiteral("组分名") ? 0 : tip == QStringLiteral("组分单位") ? 1 : -1;
    if (n < 0)
        return;
    QListWidget* list = List1[static_cast<size_t>(n)];
    // Boxes 2 and 4 are the name and unit boxes of the first line. They give the left edge only,
    // so the list lines up with its column whichever line it was opened from.
    const QRect firstBox = Kn4Data[n == 0 ? 2 : 4]->geometry();
    const int height = ui::TwipsToPixelsY(1500);
    const int width = ui::TwipsToPixelsX(2060);
    int top = Command2->geometry().bottom() + 1;
    // The list opens below the button unless it would pass the lower edge. With a dialog 420 high,
    // a list 100 high and a button from 326 to 350, 350 + 100 is too much, so it goes above 326
    // with a small gap.
    if (top + height > this->height())
        top = Command2->geometry().top() - height - ui::TwipsToPixelsY(100);
    list->setGeometry(firstBox.left(), top, width, height);
    LoadComponentList(n);
    list->show();
    list->raise();
    // The list needs the focus because eventFilter hides it when the focus leaves.
    list->setFocus();
}

void FrmKszl::LoadComponentList(int index)
{
    QListWidget* list = List1[static_cast<size_t>(index)];
    list->clear();
    const db::Connection& conn = MAINBAS::SharedConnection();
    list->addItems(index == 0 ? ComponentListItems(conn, context_.EditRowMineralCode)
                              : UnitListItems(conn, context_.EditRowMineralCode));
}

void FrmKszl::List1_Click(int index)
{
    QListWidget* list = List1[static_cast<size_t>(index)];
    const int target = Command2->property("tag").toInt();
    const QString item = list->currentItem() ? list->currentItem()->text() : QString();
    // A name item is cut down to the component name, while a unit is taken whole. As loading_ is
    // off, filling the box counts as an edit and enables saving.
    setBoxText(target, index == 0 ? ComponentNameOfItem(item) : item);
    list->hide();
}

void FrmKszl::Form_Click()
{
    Command2->hide();
    for (QListWidget* list : List1)
        list->hide();
}

bool FrmKszl::mayClose()
{
    // The enabled save button is the record of unsaved changes: edits switch it on, and loading or
    // saving switches it off.
    return ConfirmClose(Command1[0]->isEnabled(), QStringLiteral("矿石质量信息已经修改，将不保存，确定要退出吗？"),
                        ui::MsgBox);
}

void FrmKszl::mousePressEvent(QMouseEvent* event)
{
    // Presses on the dialog's background, or passed on by a child such as a label, put away the
    // drop button and both lists.
    Form_Click();
    QDialog::mousePressEvent(event);
}

bool FrmKszl::eventFilter(QObject* watched, QEvent* event)
{
    // Both events are needed: a press on a box that already has the focus brings no FocusIn, yet
    // should bring the drop button back.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kQualityBoxCount; ++i)
            if (watched == Kn4Data[static_cast<size_t>(i)])
                Kn4Data_Click(i);
    }
    // Focus moving to a child of the list leaves it open; focus going elsewhere, or to no widget
    // at all, hides it.
    if (event->type() == QEvent::FocusOut)
        for (QListWidget* list : List1)
            if (watched == list && !list->isAncestorOf(QApplication::focusWidget()))
                list->hide();
    return QDialog::eventFilter(watched, event);
}
