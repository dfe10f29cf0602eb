/*
 * Edits the reserves of overlapped earlier areas, one deduction key at a time. Choosing a key in
 * List2 splits its text into area and class number, stores both with the statistics year in
 * members, and loads the rows of that key into the grid; the row writes and the viewers then work
 * from those members. Adding a key checks it against the statistics database and puts it into the
 * list without a write, while changing a key writes at once. A write that ends in Reread makes the
 * window load keys and rows again from storage.
 */
#include "frm_edit_over.h"

#include "dialog_parts.h"
#include "editor_port.h"
#include "frm_browse_tjk.h"
#include "frm_view_over.h"
#include "frm_zycl.h"
#include "main_window_port.h"
#include "overlap_rows.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "reserve_context.h"
#include "reserve_guard.h"
#include "reserve_rows.h"
#include "statistics_db.h"
#include "twips.h"
#include "typed_keys.h"
#include "ui_service.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace reserves;

namespace {
constexpr int kWidth = 8865, kHeight = 4800;
QString title() { return QString::fromUtf8(kPromptTitle); }
// Asked afresh at each use instead of being kept in the window.
QString reg() { return shell::CurrentRegNumber(); }
} // namespace

FrmEditOver::FrmEditOver(QWidget* parent) : RowEditorWindow(7, 1, parent)
{
    setObjectName(QStringLiteral("FrmEditOver"));
    setWindowFlags(ui::kFixedDialogFlags);
    setWindowTitle(QStringLiteral("重叠范围资源储量编辑"));
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    QFont bold(QStringLiteral("宋体"));
    bold.setPointSize(9);
    ui::AddDialogHeader(this, kWidth, 585, QStringLiteral("查明矿产资源储量重叠范围编辑"), QRect(300, 180, 4000, 270), bold);
    auto* hint = new QLabel(QStringLiteral("请依次点击列表框中对应的单元格，填写原勘查区在本次登记重叠范围的资源储量。"), this);
    hint->setWordWrap(true);
    ui::SetTwipsGeometry(hint, 210, 630, 8400, 375);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    ui::SetTwipsGeometry(List2, 195, 1170, 1710, 1230);
    connect(List2, &QListWidget::itemClicked, this, [this] { ui::Guarded([this] { List2_Click(); }); });
    // Each caption a whole line high, each above its box without touching it.
    auto label = [this](const char* text, int left, int top) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        ui::SetTwipsGeometry(l, left, top, 1700, 240);
    };
    label("输入", 180, 2430);
    label("扣矿区编号：", 180, 2670);
    label("扣所属矿山编号", 195, 3195);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(9);
    ui::SetTwipsGeometry(Text1, 210, 2910, 1665, 270);
    Text2 = new QLineEdit(this);
    // The box holds only the last three characters of the four-character class number.
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMaxLength(3);
    ui::SetTwipsGeometry(Text2, 195, 3450, 720, 285);
    for (QLineEdit* t : {Text1, Text2})
        t->installEventFilter(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->addItem(QStringLiteral("查明"));
    // Qt selects the first item added to an empty combo box, so the selection and the text are
    // taken back to start without a choice.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Combo1->lineEdit()->installEventFilter(this);
    ui::SetTwipsGeometry(Combo1, 975, 3450, 900, 300);
    // The signal comes from a choice by the user only; setting or clearing the text in code does
    // not run Combo1_Click.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    Command4 = new QPushButton(QStringLiteral("修 改"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    ui::SetTwipsGeometry(Command4, 360, 3810, 705, 255);
    connect(Command4, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command4_Click(); }); });
    Command3 = new QPushButton(QStringLiteral("增 加"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    ui::SetTwipsGeometry(Command3, 1125, 3810, 705, 255);
    connect(Command3, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command3_Click(); }); });
    ui::SetTwipsGeometry(MSFlexGrid1, 2085, 1155, 6574, 2778);
    ui::AddLine(this, 0, 4200, kWidth, 30);
    // Captions and positions are in the index order that Command2_Click switches on. By their left
    // edges the buttons stand on screen as 0, 4, 3, 2, 1.
    const char* captions[] = {"浏 览", "退  出", "删 除", "插入行", "浏览统计库"};
    const int lefts[] = {2160, 7440, 6120, 4800, 3480};
    for (int i = 0; i < 5; ++i) {
        Command2[static_cast<size_t>(i)] = addRowButton(i, captions[i], lefts[i], 4320, [this, i] { Command2_Click(i); });
    }
    ui::Guarded([this] { Form_Load(); });
}

void FrmEditOver::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    myvbs::vars.ReserveEditorOpen = true;
    InitEditGrid();
    grid.ClearCodeArray();
    setRowButtonsEnabled(false);
    LoadPickers();
    LoadedDigest = TakeLoadedRows(MAINBAS::SharedConnection(), reg());
    // The first stored key is opened at once. Without any key the grid stays empty, and
    // gridClickAllowed turns clicks away until one is added.
    LoadOverlapKeyList();
    if (List2->count() > 0)
        selectKey(0);
}

// Adds the chosen key and its statistics year to the base context, which is how the viewers opened
// from here learn what to show.
ReserveContext FrmEditOver::editorContext() const
{
    ReserveContext context = RowEditorWindow::editorContext();
    context.DeductAreaNumber = DeductAreaNumber;
    context.DeductClassNumber = DeductClassNumber;
    context.StatsYear = StatsYear;
    return context;
}

void FrmEditOver::ShowStoredRows()
{
    InitEditGrid();
    grid.clear();
    LoadOverlapKeyList();
    // selectKey paints the grid on its way through List2_Click. With no key left nothing else
    // would paint the emptied grid, hence the other branch. The window returns to the first key,
    // not to the one chosen before.
    if (List2->count() > 0)
        selectKey(0);
    else
        PaintGrid();
}

void FrmEditOver::LoadOverlapKeyList()
{
    // This must be asked before the key members are cleared below. KeyTypedNotAdded compares the
    // boxes with those members, so afterwards the chosen key would look like one typed and not
    // added.
    const bool showsChosenKey = !KeyTypedNotAdded();
    List2->clear();
    List2->addItems(OverlapKeyList(MAINBAS::SharedConnection(), reg()));
    if (List2->count() == 0) {
        // The key the boxes showed went with its last row: they show no key that is not there.
        if (showsChosenKey) {
            Text1->clear();
            Text2->clear();
        }
        DeductAreaNumber.clear();
        DeductClassNumber.clear();
    }
}

void FrmEditOver::selectKey(int index)
{
    // Setting the row in code does not emit itemClicked, so the handler is called directly.
    List2->setCurrentRow(index);
    List2_Click();
}

void FrmEditOver::ClearOverlapGrid()
{
    grid.clear();
    PaintGrid();
}

void FrmEditOver::List2_Click()
{
    Command1->hide();
    ClearOverlapGrid();
    const QString item = List2->currentItem() ? List2->currentItem()->text() : QString();
    // An entry has 14 characters: the area number at positions 0 to 8, one character between, and
    // the class number at 10 to 13. The second box gets only positions 11 to 13, so a class number
    // ending in 012 shows as 012 there while the member keeps all four characters.
    if (item.size() != 14) {
        ui::MsgBox(QStringLiteral("该编号不正确!"), ui::vbInformation, title());
        return;
    }
    LoadOverlapGrid(item.left(9), item.right(4));
    Text1->setText(item.left(9));
    Text2->setText(item.right(3));
}

void FrmEditOver::LoadOverlapGrid(const QString& areaNumber, const QString& classNumber)
{
    // The statistics year of the registration shown, whatever the navigation has selected.
    StatsYear = StatsYearOfRegistration(reg());
    DeductAreaNumber = areaNumber;
    DeductClassNumber = classNumber;
    // An empty area number resets the chosen key without reading any rows.
    if (areaNumber.isEmpty())
        return;
    grid.clear();
    const int runs = reserves::LoadOverlapGrid(MAINBAS::SharedConnection(), grid, reg(), areaNumber, classNumber,
                                                myvbs::vars.ReserveEditorOpen);
    PaintGrid();
    tellRowsNotShown(runs);
}

// Only delete (2) and insert (3) depend on a row; the two viewing buttons and the exit stay
// usable.
void FrmEditOver::setRowButtonsEnabled(bool enabled)
{
    Command2[2]->setEnabled(enabled);
    Command2[3]->setEnabled(enabled);
}

bool FrmEditOver::KeyTypedNotAdded() const
{
    // Without an area number nothing counts as typed, whatever the class box holds; Combo1 alone
    // can put 000 there.
    if (Text1->text().isEmpty())
        return false;
    // The class is compared by its last three characters, as the box shows it. If the chosen class
    // number ends in 012, a box with 012 matches and one with 013 makes this true.
    return Text1->text() != DeductAreaNumber || Text2->text() != DeductClassNumber.right(3);
}

void FrmEditOver::askForKey()
{
    // A key typed into the boxes is not the chosen one until 增 加 has put it into the list.
    if (KeyTypedNotAdded()) {
        ui::MsgBox(QStringLiteral("扣矿区编号尚未增加，请先点击“增 加”！"), ui::vbInformation, title());
        Command3->setFocus();
        return;
    }
    ui::MsgBox(QStringLiteral("请先输入扣矿区编号！"), ui::vbInformation, title());
    Text1->setFocus();
}

bool FrmEditOver::mayClose()
{
    // The base class asks first, and the question about the typed key follows only if that one
    // lets the window close. Both have to agree.
    return RowEditorWindow::mayClose()
           && ConfirmClose(KeyTypedNotAdded(), QStringLiteral("扣矿区编号尚未增加，将不保存，确定要退出吗？"), ui::MsgBox);
}

bool FrmEditOver::gridClickAllowed()
{
    // The row writes store under the chosen key, so no cell may be edited before there is one.
    if (List2->count() == 0 || DeductAreaNumber.isEmpty()) {
        askForKey();
        return false;
    }
    return true;
}

// The column is not looked at: the reserve mark in column 6 is the only one edited by dialog in
// this window.
void FrmEditOver::openMarkDialog(int)
{
    const int r = currentRow();
    if (saysMissing(missingPrerequisites(r, 4, true)))
        return;
    ReserveContext context = rowContext(r);
    context.EditRowReserveMark = grid.text(r, 6);
    FrmZycl dialog(context, this);
    ui::showModal(dialog);
    const ReserveOutcome& outcome = takeOutcome(dialog.outcome());
    // The window now shows the first key's stored rows, so r no longer stands for the edited row
    // and the mark is dropped.
    if (outcome.RowsReread)
        return ShowStoredRows();
    grid.setText(r, 6, outcome.EditRowReserveMark);
    PaintGrid();
}

// Returns true only when the choice was written under the current key. After Reread the keys and
// rows are loaded again, and the choice is reported as not applied.
bool FrmEditOver::applyListChoice(int listIndex, int32_t code, const QString& name)
{
    db::Connection& conn = MAINBAS::SharedConnection();
    const WriteOutcome outcome = WriteRows(conn, reg(), LoadedDigest, [&] {
        ApplyOverlapListChoice(conn, grid, currentRow(), listIndex, code, name, reg(), DeductAreaNumber,
                               DeductClassNumber);
    });
    if (outcome == WriteOutcome::Reread)
        ShowStoredRows();
    return outcome == WriteOutcome::Written;
}

QString FrmEditOver::rowsWithoutDataText() const { return QStringLiteral("以下数据无资源储量数据，将不保存："); }

// The viewers, 0 and 4, return from within the switch and leave the row buttons alone. Deleting
// and inserting run on to the end, where Command1 is hidden and the row buttons go off until a row
// is chosen again.
void FrmEditOver::Command2_Click(int index)
{
    // 退  出 asks as every way of closing does.
    if (index == 1) {
        reject();
        return;
    }
    if (!ConfirmRowsWithoutData())
        return;
    const int r = currentRow();
    switch (index) {
    case 0:
        if (DeductAreaNumber.isEmpty())
            return askForKey();
        {
            // The braces give the window a scope of its own; without them the later case labels
            // would jump past its initialisation, which C++ does not allow.
            FrmViewOver viewer(editorContext(), this);
            ui::showModal(viewer);
        }
        return;
    case 2: {
        if (r < 1)
            return;
        if (!confirmDeleteRow(r))
            return;
        db::Connection& conn = MAINBAS::SharedConnection();
        // Written and Reread go on alike: in both cases the key list is read again, because
        // deleting the last row of a key takes the key off the list.
        if (WriteRows(conn, reg(), LoadedDigest, [&] {
                DeleteOverlapRow(conn, grid, r, reg(), DeductAreaNumber, DeductClassNumber);
            }) == WriteOutcome::Cancelled)
            return;
        InitEditGrid();
        grid.clear();
        LoadOverlapKeyList();
        if (List2->count() > 0)
            selectKey(0);
        break;
    }
    case 3:
        // No WriteRows here, unlike the insertion in FrmEdit: the new row is only painted.
        if (!insertRowAt(r))
            return;
        PaintGrid();
        break;
    default:
        if (DeductAreaNumber.isEmpty())
            return askForKey();
        // A folder of nothing but blanks counts as no statistics database attached.
        if (myvbs::vars.TjkConfig.TjkFolder.trimmed().isEmpty()) {
            ui::MsgBox(QStringLiteral("请先挂接统计库！"), ui::vbOKOnly, title());
            return;
        }
        {
            FrmBrowseTJK browser(editorContext(), this);
            ui::showModal(browser);
        }
        return;
    }
    Command1->hide();
    setRowButtonsEnabled(false);
}

void FrmEditOver::Command3_Click()
{
    QStringList listed;
    for (int i = 0; i < List2->count(); ++i)
        listed << List2->item(i)->text();
    const KeyInput in = NewOverlapKey(Text1->text(), Text2->text(), Combo1->currentText(), listed);
    if (!in.message.isEmpty()) {
        ui::MsgBox(in.message, ui::vbInformation, title());
        // The class box may be locked by Combo1, and a disabled box cannot take the focus.
        if (in.focus == 1)
            Text1->setFocus();
        else if (in.focus == 2 && Text2->isEnabled())
            Text2->setFocus();
        return;
    }
    const StatsCheck check = VerifyInStatisticsDb(reg(), in.area, in.cls);
    // The year found is kept whether or not the key passes; only result 1 lets the key into the
    // list.
    if (!check.StatsYear.isEmpty())
        StatsYear = check.StatsYear;
    if (check.result != 1) {
        ui::MsgBox(StatsCheckMessage(check), ui::vbOKOnly, title());
        return;
    }
    List2->addItem(in.key);
    // The boxes are cleared before selectKey, which fills them again from the new entry. In the
    // other order the chosen key would vanish from them.
    Text2->clear();
    Text1->clear();
    Combo1->setEditText(QString());
    selectKey(List2->count() - 1);
}

void FrmEditOver::Command4_Click()
{
    QStringList listed;
    for (int i = 0; i < List2->count(); ++i)
        listed << List2->item(i)->text();
    // DeductAreaNumber can still hold a key while the list has no current entry, so the entry
    // decides whether there is a key to change.
    const QString chosenArea = List2->currentItem() ? DeductAreaNumber : QString();
    const KeyInput in = ChangedOverlapKey(Text1->text(), Text2->text(), chosenArea, DeductClassNumber, listed);
    if (!in.message.isEmpty()) {
        ui::MsgBox(in.message, ui::vbInformation, title());
        Text1->setFocus();
        return;
    }
    db::Connection& conn = MAINBAS::SharedConnection();
    switch (WriteRows(conn, reg(), LoadedDigest, [&] {
        // The members still hold the old key here, which the change needs to find the stored rows.
        ChangeOverlapKey(conn, reg(), DeductAreaNumber, DeductClassNumber, in.area, in.cls);
    })) {
    case WriteOutcome::Written:
        break;
    case WriteOutcome::Reread:
        return ShowStoredRows();
    case WriteOutcome::Cancelled:
        return;
    }
    // Entry and members take the new key only after Written; a cancelled change leaves the old one
    // in force. The entry must exist at this point, which rests on ChangedOverlapKey answering an
    // empty chosenArea with a message.
    List2->currentItem()->setText(in.key);
    DeductAreaNumber = in.area;
    DeductClassNumber = in.cls;
}

void FrmEditOver::Combo1_Click()
{
    // This choice fixes the class digits at 000, and the box is locked so that they cannot be
    // typed over.
    if (Combo1->currentText() == QStringLiteral("查明")) {
        Text2->setEnabled(false);
        Text2->setText(QStringLiteral("000"));
    }
}

bool FrmEditOver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == Text1)
        Command1->hide();
    if (event->type() == QEvent::KeyPress) {
        // Only printable characters are judged: Tab, the arrows, Backspace and the shortcuts pass.
        const QChar typed = ui::TypedCharacter(*static_cast<QKeyEvent*>(event));
        if (watched == Combo1->lineEdit() && !typed.isNull())
            return true; // typed characters are discarded
        // Both number boxes take typed digits only: 7 goes through, while a letter or a hyphen
        // beeps and is swallowed.
        if ((watched == Text1 || watched == Text2) && !typed.isNull() && !(typed >= u'0' && typed <= u'9')) {
            ui::Beep();
            return true;
        }
    }
    return RowEditorWindow::eventFilter(watched, event);
}

namespace reserves {

void RegisterOverlapEditor()
{
    RegisterModalWindowOf<FrmEditOver>(QStringLiteral("FrmEditOver"));
}

} // namespace reserves
