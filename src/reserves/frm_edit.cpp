/*
 * Shows and edits the reserve rows of the current registration in a grid, and writes list choices,
 * insertions and deletions back through WriteRows. Form_Load fills LoadedDigest, and that digest
 * goes into the writes made here; when one of them ends in Reread, the grid loads the stored rows
 * again instead of keeping the edit. The marks in columns 6 and 7 are edited in modal dialogs,
 * whose outcome is copied into the grid after they close.
 */
#include "frm_edit.h"

#include "db.h"
#include "dialog_parts.h"
#include "editor_port.h"
#include "frm_kszl.h"
#include "frm_zycl.h"
#include "main_window_port.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "reserve_context.h"
#include "reserve_guard.h"
#include "reserve_rows.h"
#include "twips.h"
#include "ui_service.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace reserves;

namespace {
constexpr int kWidth = 8280, kHeight = 4770;
QString title() { return QString::fromUtf8(kPromptTitle); }
} // namespace

FrmEdit::FrmEdit(QWidget* parent) : RowEditorWindow(8, 0, parent)
{
    setObjectName(QStringLiteral("FrmEdit"));
    setWindowFlags(ui::kFixedDialogFlags);
    setWindowTitle(QStringLiteral("查明矿产资源储量编辑"));
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    QFont bold(QStringLiteral("宋体"));
    bold.setPointSize(9);
    ui::AddDialogHeader(this, 8565, 585, QStringLiteral("查明矿产资源储量编辑"), QRect(300, 180, 4000, 270), bold);
    auto* hint = new QLabel(QStringLiteral("请依次点击列表框中对应的单元格，填写查明矿产资源储量及质量特征。填写主要组分平均含量数据的行，"
                                           "无需再填写储量、基础储量、资源量类型编码和该类型的数量。"),
                            this);
    hint->setObjectName(QStringLiteral("Label2_1"));
    hint->setWordWrap(true);
    ui::SetTwipsGeometry(hint, 570, 630, 7095, 375);
    ui::SetTwipsGeometry(MSFlexGrid1, 330, 1110, 7594, 2778);
    ui::AddLine(this, 0, 4110, kWidth, 30);
    const char* captions[] = {"删 除", "退  出", "插入行"};
    const int lefts[] = {4470, 6030, 2910};
    // The index is both the button's slot and the argument of Command2_Click: 0 deletes, 1 closes,
    // 2 inserts. By their left edges they stand on screen as 2, 0, 1.
    for (int i = 0; i < 3; ++i) {
        Command2[static_cast<size_t>(i)] = addRowButton(i, captions[i], lefts[i], 4290, [this, i] { Command2_Click(i); });
    }
    ui::Guarded([this] { Form_Load(); });
}

void FrmEdit::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    if (auto* main = shell::MainWindow())
        main->setStatusText(1, QStringLiteral("资源储量编辑.."));
    myvbs::vars.ReserveEditorOpen = true;
    InitEditGrid();
    grid.ClearCodeArray();
    Command2[0]->setEnabled(false);
    Command2[2]->setEnabled(false);
    LoadPickers();
    // The digest has to be there before the grid can be edited, because the row writes hand it to
    // WriteRows.
    LoadedDigest = TakeLoadedRows(MAINBAS::SharedConnection(), shell::CurrentRegNumber());
    LoadEditGrid();
}

void FrmEdit::LoadEditGrid()
{
    grid.clear();
    // The qualified name is needed: inside the class a plain LoadEditGrid would find this method,
    // not the function that reads the database.
    const int runs = reserves::LoadEditGrid(MAINBAS::SharedConnection(), grid, shell::CurrentRegNumber(), myvbs::vars.ReserveEditorOpen);
    PaintGrid();
    tellRowsNotShown(runs);
}

void FrmEdit::setRowButtonsEnabled(bool enabled)
{
    Command2[0]->setEnabled(enabled);
    Command2[2]->setEnabled(enabled);
}

bool FrmEdit::ignoresChoice(int listIndex, int32_t code) const
{
    // While column 1 of the current row holds code 11001, list 2 gives no choice above 50: code 50
    // is taken, 51 is ignored.
    return listIndex == 2 && grid.code(currentRow(), 1) == 11001 && code > 50;
}

void FrmEdit::openMarkDialog(int column)
{
    const int r = currentRow();
    if (column == 6) {
        if (saysMissing(missingPrerequisites(r, 3, false)))
            return;
        // A row without type and grade can only be meant as an average record, so the user
        // confirms that first. A row that already has a mark in column 6 opens without the
        // question.
        if (grid.code(r, 4) == 0 && grid.code(r, 5) == 0 && grid.text(r, 6).isEmpty() &&
            ui::MsgBox(QStringLiteral("矿石类型/矿石品级未选择，确定是要填写平均组分含量吗？"), ui::vbInformation | ui::vbOKCancel,
                       title()) != ui::vbOK)
            return;
        ReserveContext context = rowContext(r);
        // FrmKszl builds its starting outcome from this context, and the outcome's mark goes back
        // into the cell even when nothing was saved, so the present mark has to go in first.
        context.EditRowQualityMark = grid.text(r, 6);
        FrmKszl dialog(context, this);
        ui::showModal(dialog);
        const ReserveOutcome& outcome = takeOutcome(dialog.outcome());
        // After a reload, r need not stand for the same row, so the dialog's mark is not applied
        // to it.
        if (reloadIfReread(outcome))
            return;
        grid.setText(r, 6, outcome.EditRowQualityMark);
        // An average record has no ore type or grade of its own. The codes must go as well as the
        // texts, since FrmKszl recognises an average record by both codes being 0.
        if (outcome.EditRowQualityMark == QString::fromUtf8(kAverageMark)) {
            grid.setText(r, 4, QString());
            grid.setText(r, 5, QString());
            grid.setCode(r, 4, 0);
            grid.setCode(r, 5, 0);
        }
    } else {
        // The reserves need the ore type too (not the grade); here a cell of blanks is empty.
        if (saysMissing(missingPrerequisites(r, 4, true)))
            return;
        ReserveContext context = rowContext(r);
        context.EditRowReserveMark = grid.text(r, 7);
        FrmZycl dialog(context, this);
        ui::showModal(dialog);
        const ReserveOutcome& outcome = takeOutcome(dialog.outcome());
        if (reloadIfReread(outcome))
            return;
        grid.setText(r, 7, outcome.EditRowReserveMark);
    }
    RefreshRowQualityIds(MAINBAS::SharedConnection(), grid, r, shell::CurrentRegNumber());
    PaintGrid();
}

// Returns true only for a choice that was written. Reread brings the stored rows back into the
// grid; Cancelled leaves it to the caller with nothing reloaded.
bool FrmEdit::applyListChoice(int listIndex, int32_t code, const QString& name)
{
    db::Connection& conn = MAINBAS::SharedConnection();
    const WriteOutcome outcome = WriteRows(conn, shell::CurrentRegNumber(), LoadedDigest, [&] {
        ApplyListChoice(conn, grid, currentRow(), listIndex, code, name, shell::CurrentRegNumber());
    });
    if (outcome == WriteOutcome::Reread)
        LoadEditGrid();
    return outcome == WriteOutcome::Written;
}

bool FrmEdit::reloadIfReread(const ReserveOutcome& outcome)
{
    if (!outcome.RowsReread)
        return false;
    InitEditGrid();
    LoadEditGrid();
    return true;
}

QString FrmEdit::rowsWithoutDataText() const { return QStringLiteral("以下数据无矿石质量/资源储量数据，将不保存："); }

void FrmEdit::Command2_Click(int index)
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
    case 2: {
        if (!insertRowAt(r))
            return;
        // Not written: the grid shows the stored rows again, without the empty row.
        db::Connection& conn = MAINBAS::SharedConnection();
        // The renumbering works on the grid that already contains the new row. Cancelled and
        // Reread are treated alike here.
        if (WriteRows(conn, shell::CurrentRegNumber(), LoadedDigest, [&] { RenumberQualityRows(conn, grid); }) !=
            WriteOutcome::Written) {
            InitEditGrid();
            LoadEditGrid();
        }
        break;
    }
    default: {
        // Index 0, delete: the heading and rows without a mineral are passed over.
        if (r < 1 || !grid.hasMineral(r))
            return;
        if (!confirmDeleteRow(r))
            return;
        // The deletion and the renumbering of the rows that close up are one change: a failure
        // leaves the database and the grid as they were.
        RowGrid reloaded(grid.columnCount());
        int runs = 0;
        db::Connection& conn = MAINBAS::SharedConnection();
        const WriteOutcome outcome = WriteRows(conn, shell::CurrentRegNumber(), LoadedDigest, [&] {
            DeleteEditRow(conn, grid, r, shell::CurrentRegNumber());
            // The rows are read back inside the same write, because the renumbering needs them as
            // they stand after the deletion. They go into a scratch grid that replaces the real
            // one only once the outcome is Written.
            runs = reserves::LoadEditGrid(conn, reloaded, shell::CurrentRegNumber(), myvbs::vars.ReserveEditorOpen);
            RenumberQualityRows(conn, reloaded);
        });
        // Leaving here skips the common end of the method, so the row buttons and Command1 stay as
        // they were.
        if (outcome == WriteOutcome::Cancelled)
            return;
        if (outcome == WriteOutcome::Reread) {
            InitEditGrid();
            LoadEditGrid();
            break;
        }
        grid = reloaded;
        InitEditGrid();
        PaintGrid();
        tellRowsNotShown(runs);
        break;
    }
    }
    PaintGrid();
    Command1->hide();
    setRowButtonsEnabled(false);
}

namespace reserves {

void RegisterRowEditor()
{
    RegisterModalWindowOf<FrmEdit>(QStringLiteral("FrmEdit"));
}

} // namespace reserves
