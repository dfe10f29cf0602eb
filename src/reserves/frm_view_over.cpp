/*
 * Shows the reserve rows stored under one registration and deduction key and hands the same key to
 * a printer when one is set. The constructor builds the widgets and ends with Form_Load, which
 * writes the area number, lays out the heading grid and the body grid as a pair and then reads the
 * rows through OverlapViewRows. The dialog keeps its own copy of the context, and both the table
 * and the print job take their key from that copy.
 */
#include "frm_view_over.h"

#include "dialog_parts.h"
#include "overlap_rows.h"
#include "program_state.h"
#include "reserve_context.h"
#include "reserve_grids.h"
#include "twips.h"
#include "ui_service.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace reserves;

namespace {
constexpr int kWidth = 8475, kHeight = 6105;
constexpr int kBodyRowMin = 1200; // three lines of text
// Columns 2 and 3 carry the calculation object and the ore type above its grade, which are running
// text and read better from the left; the rest is centred.
Qt::Alignment viewAlignment(int column)
{
    return column == 2 || column == 3 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
}
} // namespace

FrmViewOver::FrmViewOver(const ReserveContext& context, QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags), context_(context)
{
    setObjectName(QStringLiteral("FrmViewOver"));
    setWindowTitle(QStringLiteral("重叠范围浏览"));
    ui::SetFixedTwipsSize(this, kWidth, kHeight);
    QFont bold(QStringLiteral("宋体"));
    bold.setPointSize(9);
    ui::AddDialogHeader(this, 8565, 585, QStringLiteral("重叠范围资源储量增减情况浏览"), QRect(300, 120, 4000, 270), bold);
    auto* hint = new QLabel(QStringLiteral("按类型编码列表显示本次与前次重叠部分的资源储量的增减情况。可以将列表数据打印输出。"), this);
    ui::SetTwipsGeometry(hint, 210, 600, 8025, 255);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    ui::SetTwipsGeometry(Label4, 210, 840, 2475, 225);
    auto* label3 = new QLabel(QStringLiteral("原勘查区重叠范围内原报告计算的查明资源储量："), this);
    ui::SetTwipsGeometry(label3, 2700, 840, 4455, 225);
    THFLEX[0] = new QTableWidget(this);
    THFLEX[0]->setObjectName(QStringLiteral("THFLEX_0"));
    ui::SetTwipsGeometry(THFLEX[0], 350, 1110, 7938, 794);
    TBFLEX[0] = new QTableWidget(this);
    TBFLEX[0]->setObjectName(QStringLiteral("TBFLEX_0"));
    ui::SetTwipsGeometry(TBFLEX[0], 350, 1860, 7938, 3252);
    ui::AddLine(this, 0, 5430, kWidth, 30);
    const char* captions[] = {"打 印", "取 消"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        ui::SetTwipsGeometry(b, i == 0 ? 5040 : 6570, 5640, 1125, 285);
        // i is captured by value, because the loop variable is gone by the time a button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { ui::Guarded([this, i] { Command1_Click(i); }); });
        Command1[static_cast<size_t>(i)] = b;
    }
    // The printout belongs to the printing subsystem; until it is there, nothing to press.
    Command1[0]->setEnabled(static_cast<bool>(GetOverlapPrinter()));
    Form_Load();
}

void FrmViewOver::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    Label4->setText(QStringLiteral("扣矿区编号：") + context_.DeductAreaNumber);
    InitOverlapViewGrids();
    // Only the database read needs the guard; the caption and the grids are already in place when
    // it starts.
    ui::Guarded([this] { LoadOverlapView(); });
}

void FrmViewOver::InitOverlapViewGrids()
{
    // 60 mm is 60 * 1440 / 25.4 = 3401.6 twips; less 150 that leaves 3251.6, the height of 3252
    // given to TBFLEX in the constructor. Change the two together.
    LayoutTableGrids(*THFLEX[0], *TBFLEX[0], ui::TwipsToPixelsX(350), 60 * 1440.0 / 25.4 - 150);
}

void FrmViewOver::LoadOverlapView()
{
    PaintTableBody(*TBFLEX[0],
                   OverlapViewRows(MAINBAS::SharedConnection(), context_.CurrentRegNumber, context_.DeductAreaNumber,
                                   context_.DeductClassNumber, myvbs::vars.ReserveEditorOpen),
                   kBodyRowMin, viewAlignment);
}

void FrmViewOver::Command1_Click(int index)
{
    if (index == 1) {
        close();
        return;
    }
    const auto& print = GetOverlapPrinter();
    const OverlapJob job{MAINBAS::vars.AdoConn.get(), context_.CurrentRegNumber, context_.DeductAreaNumber,
                         context_.DeductClassNumber, myvbs::vars.ReserveEditorOpen};
    // The printer is tested again at the click, since the button's state was settled once, at
    // construction. The completion message appears only when the printer reports success.
    if (print && print(job))
        ui::MsgBox(QStringLiteral("输出完毕！"), ui::vbInformation, QString::fromUtf8(kPromptTitle));
}
