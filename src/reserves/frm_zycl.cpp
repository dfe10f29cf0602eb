/*
 * Edits the reserve lines of one reserve row in a grid of text boxes, nine to a line: three
 * classes, each with a code and two quantities. Form_Load fills the boxes from the database and
 * enables those that the mineral's units allow; edits then go through validation and WriteRows.
 * The enabled state of the save button doubles as the "modified" flag: Kn5Data_Change sets it,
 * loading, saving and deleting clear it, and mayClose reads it. Codes are picked from a drop-down
 * made of Command5 and the List2 lists, driven by focus events in eventFilter. Results for the
 * editor collect in outcome_.
 */
#include "frm_zycl.h"

#include "box_keys.h"
#include "dialog_parts.h"
#include "program_state.h"
#include "twips.h"
#include "ui_service.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace reserves;

namespace {
constexpr int kWidth = 8160;
// The column headings stand below the frame's line, a whole line high each: the form grows by what
// that takes.
constexpr int kHeight = 6860;
// All positions are in twips. The three classes fill the frame exactly: 120 + 3 * 2580 = 7860, the
// width given to Frame6.
constexpr int kFrameLeft = 150, kFrameTop = 1000;
constexpr int kHeadTop = 270, kHeadHeight = 240;
// The first line starts at 270 + 2 * 240 + 30 = 780 inside the frame, below both heading rows. A
// line is two box heights, so two quantity boxes stack beside one code box of double height.
constexpr int kLineTop = kHeadTop + 2 * kHeadHeight + 30, kLineHeight = 600, kBoxHeight = 300;
constexpr int kCodeWidth = 660, kQuantityWidth = 1800, kClassWidth = 2580;
} // namespace

FrmZycl::FrmZycl(const ReserveContext& context, QWidget* parent)
    : AskingDialog(parent, ui::kFixedDialogFlags | Qt::Tool), context_(context), outcome_(UnchangedOutcome(context))
{
    setObjectName(QStringLiteral("FrmZycl"));
    setWindowTitle(QStringLiteral("资源储量输入"));
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    auto* title = new QLabel(QStringLiteral("资源储量类型编码及数量输入"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    ui::SetTwipsGeometry(title, 300, 120, 4000, 270);
    auto* hint = new QLabel(QStringLiteral("填写该矿种各矿石类型、品级（牌号）的储量、基础储量、资源量中各类型编码及数量。"), this);
    hint->setWordWrap(true);
    ui::SetTwipsGeometry(hint, 300, 420, 7600, 500);
    Frame6 = new QGroupBox(QStringLiteral("资源储量"), this);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    ui::SetTwipsGeometry(Frame6, kFrameLeft, kFrameTop, 7860, kLineTop + 7 * kLineHeight + 150);
    const char* heads[] = {"储量", "基础储量", "资源量"};
    for (int c = 0; c < 3; ++c) {
        auto* head = new QLabel(QString::fromUtf8(heads[c]), Frame6);
        head->setAlignment(Qt::AlignCenter);
        ui::SetTwipsGeometry(head, 120 + c * kClassWidth, kHeadTop, kCodeWidth + kQuantityWidth, kHeadHeight);
        auto* code = new QLabel(QStringLiteral("编码 "), Frame6);
        ui::SetTwipsGeometry(code, 120 + c * kClassWidth, kHeadTop + kHeadHeight, kCodeWidth, kHeadHeight);
        auto* qty = new QLabel(QStringLiteral("数 量"), Frame6);
        qty->setAlignment(Qt::AlignCenter);
        ui::SetTwipsGeometry(qty, 120 + c * kClassWidth + kCodeWidth, kHeadTop + kHeadHeight, kQuantityWidth, kHeadHeight);
    }
    for (int i = 0; i < kReserveBoxCount; ++i) {
        auto* box = new QLineEdit(Frame6);
        box->setObjectName(QStringLiteral("Kn5Data_%1").arg(i));
        box->setToolTip(ReserveBoxColumn(i));
        const int line = i / 9 + 1;
        const int within = i % 9;
        const int left = 120 + (within / 3) * kClassWidth;
        const int top = kLineTop + (line - 1) * kLineHeight;
        if (IsReserveCodeBox(i)) {
            box->setMaxLength(4);
            ui::SetTwipsGeometry(box, left, top, kCodeWidth, 2 * kBoxHeight);
        } else {
            ui::SetTwipsGeometry(box, left + kCodeWidth, top + (within % 3 == 1 ? 0 : kBoxHeight), kQuantityWidth, kBoxHeight);
        }
        connect(box, &QLineEdit::textChanged, this, [this, i] { Kn5Data_Change(i); });
        // The filter tells the dialog when a box gains focus, which is what brings up the list
        // button on code boxes.
        box->installEventFilter(this);
        BoxKeys::Install(box);
        Kn5Data[static_cast<size_t>(i)] = box;
    }
    const char* captions[] = {"保 存", "删 除", "退 出"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        ui::SetTwipsGeometry(b, 2400 + i * 1500, kHeight - 600, 1125, 315);
        connect(b, &QPushButton::clicked, this, [this, i] { ui::Guarded([this, i] { Command1_Click(i); }); });
        Command1[static_cast<size_t>(i)] = b;
    }
    // Command5 and the lists are children of Frame6 like the boxes, so a box's geometry() can be
    // used to place them without converting coordinates.
    Command5 = new QPushButton(QStringLiteral("▼"), Frame6);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->hide();
    connect(Command5, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command5_Click(); }); });
    for (int i = 0; i < 3; ++i) {
        auto* list = new QListWidget(Frame6);
        list->setObjectName(QStringLiteral("List2_%1").arg(i));
        list->hide();
        list->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this, [this, i] { ui::Guarded([this, i] { List2_Click(i); }); });
        List2[static_cast<size_t>(i)] = list;
    }
    // Loading comes last, because it sets the state of the save and delete buttons and so needs
    // them built.
    Form_Load();
}

ReserveBoxes FrmZycl::boxes() const
{
    ReserveBoxes b;
    for (int i = 0; i < kReserveBoxCount; ++i)
        b[static_cast<size_t>(i)] = Kn5Data[static_cast<size_t>(i)]->text();
    return b;
}

void FrmZycl::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    ui::Guarded([this] {
        LoadReserves();
        EnableQuantityBoxes();
        // storedRows_ counts the rows in the database, not the lines shown, so it can exceed the
        // seven lines of the form; the user is told when it does.
        if (storedRows_ > kReserveLineCountDialog)
            ui::MsgBox(QStringLiteral("共有%1行数据，只能显示前7行！").arg(storedRows_), ui::vbInformation,
                       QString::fromUtf8(kPromptTitle));
    });
}

void FrmZycl::LoadReserves()
{
    // setText fires textChanged. While loading_ is set, Kn5Data_Change ignores it; otherwise
    // filling the boxes would enable the save button and run the number check on stored values.
    loading_ = true;
    const ReserveLoad load = LoadReserveLines(MAINBAS::SharedConnection(), ContextReserveRowSet(context_));
    for (int i = 0; i < kReserveBoxCount; ++i)
        Kn5Data[static_cast<size_t>(i)]->setText(load.boxes[static_cast<size_t>(i)]);
    storedRows_ = load.rowCount;
    loading_ = false;
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(load.rowCount > 0);
}

void FrmZycl::EnableQuantityBoxes()
{
    const QuantityUnits units =
        ReadQuantityUnits(MAINBAS::SharedConnection(), context_.EditRowMineralCode, context_.EditRowStatObject);
    // Disabling a box only stops typing: its text stays, and boxes() still reads it.
    for (int i = 0; i < kReserveBoxCount; ++i)
        Kn5Data[static_cast<size_t>(i)]->setEnabled(QuantityBoxEnabled(units, i));
}

void FrmZycl::RefreshTypeCodeLists()
{
    // The lists are built from what the boxes hold now, so they must be refilled each time one is
    // opened.
    const auto lists = TypeCodeLists(boxes());
    for (int i = 0; i < 3; ++i) {
        List2[static_cast<size_t>(i)]->clear();
        List2[static_cast<size_t>(i)]->addItems(lists[static_cast<size_t>(i)]);
    }
}

bool FrmZycl::ValidateReserves()
{
    // -1 means that no box needs the focus. The message is shown first and the focus set
    // afterwards, so the cursor is in the box once the message is gone. The answer is
    // verdict.passes alone, whether or not a message was shown.
    int focus = -1;
    const ui::Verdict verdict = ValidateReserveBoxes(boxes(), storedRows_, focus, ui::MsgBox);
    if (verdict.problem)
        ui::Show(*verdict.problem);
    if (focus >= 0)
        Kn5Data[static_cast<size_t>(focus)]->setFocus();
    return verdict.passes;
}

void FrmZycl::SaveReserves()
{
    const ReserveRowSet set = ContextReserveRowSet(context_);
    int written = 0;
    db::Connection& conn = MAINBAS::SharedConnection();
    // The boxes are read inside the callback that WriteRows runs, and written brings the number of
    // stored lines back out. Unless the outcome is Written, the method leaves at once, so that the
    // mark, the row count and the buttons don't report a save that did not happen.
    if (!writtenHere(WriteRows(conn, set.regNumber, outcome_.LoadedDigest, [&] {
            written = SaveReserveLines(conn, set, boxes(), context_.EditRowOrderBase, context_.EditRowCombinationCode,
                                       context_.EditRowCombination);
        })))
        return;
    if (written > 0)
        outcome_.EditRowReserveMark = QString::fromUtf8(kHaveMark);
    storedRows_ = written;
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(true);
}

void FrmZycl::DeleteReserves()
{
    if (ui::MsgBox(QStringLiteral("确定要删除资源储量数据吗？"), ui::vbQuestion | ui::vbOKCancel,
                   QString::fromUtf8(kPromptTitle)) != ui::vbOK)
        return;
    const ReserveRowSet set = ContextReserveRowSet(context_);
    db::Connection& conn = MAINBAS::SharedConnection();
    if (!writtenHere(WriteRows(conn, set.regNumber, outcome_.LoadedDigest, [&] { DeleteReserveLines(conn, set); })))
        return;
    // The boxes keep their text after a delete. With the save button disabled the form counts as
    // unmodified, and the next edit enables it again.
    outcome_.EditRowReserveMark.clear();
    storedRows_ = 0;
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(false);
}

bool FrmZycl::writtenHere(WriteOutcome outcome)
{
    // LoadReserves overwrites the user's entries with the stored rows and resets both buttons, so
    // the form is unmodified again after a reread.
    if (outcome == WriteOutcome::Reread) {
        // The stored rows are shown here, and in the editor when the dialog closes.
        outcome_.RowsReread = true;
        LoadReserves();
    }
    return outcome == WriteOutcome::Written;
}

void FrmZycl::CheckKn5Numeric(int index)
{
    ui::Guarded([&] {
        // This check while typing only informs: the text stays as typed, and ValidateReserves
        // decides when saving. Code boxes are skipped, as they hold no quantity.
        if (!IsReserveCodeBox(index) && !LiveNumberAccepted(Kn5Data[static_cast<size_t>(index)]->text(), true))
            ui::MsgBox(QString::fromUtf8(kNotNumberText), ui::vbInformation, QString::fromUtf8(kPromptTitle));
    });
}

void FrmZycl::Command1_Click(int index)
{
    switch (index) {
    case 0:
        if (ValidateReserves())
            SaveReserves();
        break;
    case 1:
        DeleteReserves();
        break;
    // Button 2 lands here and leaves through reject().
    default:
        reject();
    }
}

void FrmZycl::Kn5Data_GotFocus(int index)
{
    Command5->hide();
    if (!IsReserveCodeBox(index))
        return;
    const QRect box = Kn5Data[static_cast<size_t>(index)]->geometry();
    const int size = ui::TwipsToPixelsY(kBoxHeight);
    // QRect::right() is left + width - 1, hence the + 1 that lines up the right edges: a box at 10
    // with width 44 has right() 53, and a button of 20 starts at 34 and also ends at 53.
    Command5->setGeometry(box.right() + 1 - size, box.top(), size, size);
    // The tag remembers which box the button belongs to; Command5_Click and List2_Click have no
    // other way to know, as the focus has left the box by then.
    Command5->setProperty("tag", index);
    Command5->show();
    Command5->raise();
    Command5->setFocus();
}

void FrmZycl::Command5_Click()
{
    for (QListWidget* list : List2)
        list->hide();
    const int tag = Command5->property("tag").toInt();
    OpenCodeList = ReserveCodeListOfBox(tag);
    RefreshTypeCodeLists();
    QListWidget* list = List2[static_cast<size_t>(OpenCodeList)];
    const QRect box = Kn5Data[static_cast<size_t>(tag)]->geometry();
    list->setGeometry(box.left(), box.bottom() + 1, ui::TwipsToPixelsX(1245), ui::TwipsToPixelsY(645));
    list->show();
    list->raise();
    // The list needs the focus, because losing it is what closes the list again in eventFilter.
    list->setFocus();
}

void FrmZycl::List2_Click(int index)
{
    QListWidget* list = List2[static_cast<size_t>(index)];
    if (!list->currentItem())
        return;
    ReserveBoxes b = boxes();
    const int tag = Command5->property("tag").toInt();
    // ChooseReserveCode works on the copy b and returns the indexes it changed, which may be more
    // than the tagged box. Only those are written back, and their textChanged signals enable the
    // save button.
    for (int changed : ChooseReserveCode(b, tag, list->currentItem()->text()))
        Kn5Data[static_cast<size_t>(changed)]->setText(b[static_cast<size_t>(changed)]);
    Command5->hide();
    list->hide();
}

void FrmZycl::Kn5Data_Change(int index)
{
    if (loading_)
        return;
    // Any edit counts as a modification, even one that fails the number check, so closing asks
    // about it too.
    Command1[0]->setEnabled(true);
    CheckKn5Numeric(index);
}

void FrmZycl::Form_Click()
{
    for (QListWidget* list : List2)
        list->hide();
    Command5->hide();
}

bool FrmZycl::mayClose()
{
    return ConfirmClose(Command1[0]->isEnabled(), QStringLiteral("资源储量信息已经修改，将不保存，确定要退出吗？"),
                        ui::MsgBox);
}

void FrmZycl::mousePressEvent(QMouseEvent* event)
{
    // A press on the form's own surface closes an open list; the event then goes on to the base
    // class as usual.
    Form_Click();
    QDialog::mousePressEvent(event);
}

bool FrmZycl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < kReserveBoxCount; ++i)
            if (watched == Kn5Data[static_cast<size_t>(i)])
                Kn5Data_GotFocus(i);
    // A list can get FocusOut while it is still the application's focus widget, for instance when
    // a popup opens over it; it then stays open. Qt sends FocusOut before FocusIn, so going from a
    // list to a code box first hides Command5 and then shows it again at the new box.
    if (event->type() == QEvent::FocusOut)
        for (QListWidget* list : List2)
            if (watched == list && QApplication::focusWidget() != list)
                Form_Click();
    return QDialog::eventFilter(watched, event);
}
