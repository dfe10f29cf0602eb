/*
 * Shows the reserves of one statistics year in a read-only dialog made of two grids, a fixed
 * caption grid above and the data grid below. The constructor creates both grids and then runs
 * Form_Load, which fills the captions, prepares the data grid and loads the rows. If the year has
 * no rows, the year before is tried once; a database failure shows a message and leaves the data
 * grid empty.
 */
#include "frm_browse_tjk.h"

#include "dialog_parts.h"
#include "reserve_context.h"
#include "statistics_db.h"
#include "text_rules.h"
#include "twips.h"
#include "ui_service.h"

#include <QHeaderView>
#include <QTableWidget>

using namespace reserves;

namespace {
// Sizes are in twips: the grids' width of 7395 plus a margin of 120 on either side makes 7635.
constexpr int kWidth = 7635, kHeight = 4275;
// The widths add up to 7395, the width of both grids. Sharing them keeps the captions above their
// data columns.
const int kWidths[8] = {900, 900, 1095, 900, 900, 900, 900, 900};

// The column count must not exceed the 8 entries of kWidths.
void prepare(QTableWidget* grid, int columns)
{
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(true);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    grid->setFont(font);
    grid->setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, ui::TwipsToPixelsX(kWidths[c]));
}
} // namespace

FrmBrowseTJK::FrmBrowseTJK(const ReserveContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), context_(context)
{
    setObjectName(QStringLiteral("FrmBrowseTJK"));
    setWindowTitle(QStringLiteral("浏览统计库资源储量"));
    resize(ui::TwipsToPixelsX(kWidth), ui::TwipsToPixelsY(kHeight));
    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    ui::SetTwipsGeometry(MSFlexGrid1, 120, 120, 7395, 795);
    MSFlexGrid2 = new QTableWidget(this);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    ui::SetTwipsGeometry(MSFlexGrid2, 120, 960, 7395, 3225);
    // Has to come last, because it works on both grids.
    Form_Load();
}

void FrmBrowseTJK::Form_Load()
{
    ui::CenterOnScreen(this, kWidth, kHeight);
    InitHeaderGrid();
    InitDataGrid();
    LoadStatReserves();
}

void FrmBrowseTJK::InitHeaderGrid()
{
    const char* captions[8] = {"矿产名称", "矿产组合", "统计对象及单位", "矿石类型", "矿石品级", "类型编码", "年初保有", "年末保有"};
    prepare(MSFlexGrid1, 8);
    MSFlexGrid1->setRowCount(2);
    MSFlexGrid1->setRowHeight(0, ui::TwipsToPixelsY(450));
    MSFlexGrid1->setRowHeight(1, ui::TwipsToPixelsY(350));
    for (int c = 0; c < 8; ++c) {
        MSFlexGrid1->setItem(0, c, new QTableWidgetItem(QString::fromUtf8(captions[c])));
        // The second row numbers the columns from 1 to 8.
        MSFlexGrid1->setItem(1, c, new QTableWidgetItem(QString::number(c + 1)));
    }
}

void FrmBrowseTJK::InitDataGrid()
{
    prepare(MSFlexGrid2, 8);
    MSFlexGrid2->setRowCount(0);
    MSFlexGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid2->raise();
}

bool FrmBrowseTJK::LoadStatReserves() { return load(context_.StatsYear, true); }

bool FrmBrowseTJK::LoadStatReservesPrevYear()
{
    // A year of "2010" loads "2009". Passing false ends the search there, so it goes back one year
    // at most.
    return load(QString::number(textrules::Val(context_.StatsYear) - 1), false);
}

bool FrmBrowseTJK::load(const QString& year, bool fallBack)
{
    std::vector<StatRow> rows;
    try {
        rows = reserves::LoadStatReserves(year, context_.DeductAreaNumber, context_.DeductClassNumber);
    } catch (const StatisticsError& e) {
        ui::MsgBox(QStringLiteral("无法获取统计库连接,请重新配置！\n") + e.cause(), ui::vbOKOnly);
        return false;
    }
    // Rows are appended to what the grid holds. The fallback runs only when this pass added none,
    // so one load does not mix two years.
    for (const StatRow& row : rows) {
        const int r = MSFlexGrid2->rowCount();
        MSFlexGrid2->insertRow(r);
        for (int c = 0; c < 8; ++c)
            MSFlexGrid2->setItem(r, c, new QTableWidgetItem(row.cells[static_cast<size_t>(c)]));
        MSFlexGrid2->setRowHeight(r, ui::TwipsToPixelsY(row.heightTwips));
    }
    // Equal neighbouring cells of the first column show as one. Only there: equal holdings, classes or
    // ore types of different groups merged into one cell would read as one shared figure.
    for (int r = 0; r < MSFlexGrid2->rowCount();) {
        // Texts A, A, B give a span of two rows at row 0, then the scan resumes at row 2. Starting
        // at r + 1 makes the loop advance even when a text stands alone.
        int end = r + 1;
        const QString text = MSFlexGrid2->item(r, 0)->text();
        while (end < MSFlexGrid2->rowCount() && MSFlexGrid2->item(end, 0)->text() == text)
            ++end;
        if (end - r > 1)
            MSFlexGrid2->setSpan(r, 0, end - r, 1);
        r = end;
    }
    // A failed read has already returned above, so only a successful but empty result leads to the
    // previous year. If that year is empty too, the answer is still true.
    if (fallBack && rows.empty())
        return LoadStatReservesPrevYear();
    return true;
}
