/*
 * Lets the user pick one of a fixed set of tables and look at its rows in a grid. Choosing a list
 * entry runs List2_Click, which hands the name to ShowCodeTable; ReadCodeTable turns the query
 * result into a CodeGrid of texts, and CodeGridModel feeds that to the view. The constructor makes
 * the controls and connections before Form_Load selects the first entry, since that selection is
 * what loads the first table. Rows(), Cols(), Row() and TextMatrix() count the header row and the
 * fixed column, so their indexes are one higher than the model's.
 */
#include "frm_code.h"

#include "cell_delegate.h"
#include "dialog_parts.h"
#include "errors.h"
#include "field_helpers.h"
#include "messages.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "shell_messages.h"
#include "twips.h"
#include "ui_service.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace code_browser {

// Built once, on the first call. The same list fills the list box and is the set ReadCodeTable
// checks names against, so a name added here is both offered and accepted. The numbering has gaps:
// index 6 is cb08, so a name cannot be worked out from its row.
const QStringList& CodeTableNames()
{
    static const QStringList names = {QStringLiteral("cb01"), QStringLiteral("cb02"), QStringLiteral("cb03"),
                                      QStringLiteral("cb04"), QStringLiteral("cb05"), QStringLiteral("cb06"),
                                      QStringLiteral("cb08"), QStringLiteral("cb09"), QStringLiteral("cb13")};
    return names;
}

// The name is checked before the connection, so an unknown table is reported as such even when no
// database is open.
CodeGrid ReadCodeTable(const db::Connection* conn, const QString& table)
{
    const QString source = QString::fromUtf8(platform::kAppSource);
    // The name goes into the SQL text, so only the offered tables are accepted.
    if (!CodeTableNames().contains(table))
        throw platform::AppError(platform::err::kNoSuchTable, source,
                                 shell::msg::NotACodeTable(table));
    if (!conn)
        throw MAINBAS::NoDatabaseOpen();

    const db::Recordset rs = conn->query(QStringLiteral("select * from ") + db::QuoteIdentifier(table));
    CodeGrid grid;
    // Headers come from the column list, not from the rows, so a table without rows still yields
    // its column names.
    for (const db::Column& c : rs.columns())
        grid.headers << c.name;
    grid.rows.reserve(rs.rowCount());
    for (size_t r = 0; r < rs.rowCount(); ++r) {
        const auto& values = rs.row(r);
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(values.size()));
        // Values and columns are matched by position: value i is turned into text by the type of
        // column i.
        for (size_t i = 0; i < values.size(); ++i)
            cells << KCUTIL::FieldText(KCUTIL::Field{rs.columns()[i].type, values[i]});
        grid.rows.push_back(std::move(cells));
    }
    return grid;
}

// Takes grid columns, so data column c has to be asked for as c + 1: the first gets 1050, the
// second 1450 and later ones 1500.
int ColumnWidthTwips(int gridColumn)
{
    switch (gridColumn) {
    case 0:
        return 300;
    case 1:
        return 1050;
    case 2:
        return 1450;
    default:
        return 1500;
    }
}


} // namespace code_browser

// The grid's contents: the header row is the view's horizontal header, the narrow fixed column its
// vertical header, so both stay in place while the rows scroll.
class CodeGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset makes the view drop its current cell and take up the new columns, which is why
    // ShowCodeTable sets the widths and the current row afterwards.
    void setGrid(code_browser::CodeGrid grid)
    {
        beginResetModel();
        grid_ = std::move(grid);
        endResetModel();
    }
    const code_browser::CodeGrid& grid() const { return grid_; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(grid_.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(grid_.headers.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            // value() gives an empty text for a column the row lacks, while the row index goes
            // unchecked and must lie within rowCount().
            return grid_.rows[static_cast<size_t>(index.row())].value(index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            if (orientation == Qt::Horizontal)
                return grid_.headers.value(section);
            // An empty text keeps the fixed column blank; the base class would number the rows
            // here.
            return QString();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::FontRole:
            if (orientation == Qt::Horizontal) {
                QFont f;
                f.setBold(true);
                f.setItalic(true);
                return f;
            }
            return {};
        default:
            return {};
        }
    }

    // Browsing only: nothing is editable.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    code_browser::CodeGrid grid_;
};

namespace {

// The window's client area in twips; its title bar and borders come on top.
constexpr int kClientWidth = 8295;
constexpr int kClientHeight = 4680;

} // namespace

FrmCode::FrmCode(QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("FrmCode"), QStringLiteral("数据词表"), kClientWidth, kClientHeight);
    buildControls();
    Form_Load();
}

// Covers a window destroyed without passing through done(); after done() the second reset finds
// nothing to do.
FrmCode::~FrmCode() { Form_Unload(); }

void FrmCode::buildControls()
{
    using ui::SetTwipsGeometry;

    const ui::DialogHeader header = ui::AddDialogHeader(this, kClientWidth, 780, QStringLiteral("固体资源储量数据词表"),
                                                        QRect(300, 255, 5000, 270), QFont(QStringLiteral("宋体"), 9));
    ui::AddStandardIcon(header.band, QStyle::SP_FileDialogDetailedView, 7515, 150, 480);

    auto* hint = new QLabel(QStringLiteral("请在代码分类中选择相应类别，浏览该类别数据词表。"), this);
    SetTwipsGeometry(hint, 300, 930, 7700, 255);

    auto* listLabel = new QLabel(QStringLiteral("代码分类"), this);
    SetTwipsGeometry(listLabel, 300, 1320, 1500, 255);

    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    SetTwipsGeometry(List2, 300, 1590, 1500, 2370);

    Frame1 = new QGroupBox(QStringLiteral("浏览"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(Frame1, 1950, 1260, 6045, 2700);

    model_ = new CodeGridModel(this);
    MSFlex1 = new QTableView(Frame1);
    MSFlex1->setObjectName(QStringLiteral("MSFlex1"));
    MSFlex1->setModel(model_);
    MSFlex1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlex1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlex1->setSelectionBehavior(QAbstractItemView::SelectItems);
    MSFlex1->setWordWrap(false);
    ui::ShowWholeCellTexts(*MSFlex1);
    QHeaderView* top = MSFlex1->horizontalHeader();
    QHeaderView* side = MSFlex1->verticalHeader();
    top->setTextElideMode(Qt::ElideNone);
    side->setTextElideMode(Qt::ElideNone);
    // Fixed keeps the user from dragging the borders, yet setColumnWidth in applyGridGeometry
    // still works. The minimum of 1 pixel stops the style's own minimum from widening a narrow
    // section.
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setMinimumSectionSize(1);
    top->setHighlightSections(false);
    top->setSectionsClickable(false);
    top->setFixedHeight(ui::TwipsToPixelsY(code_browser::kRowHeightTwips));
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setMinimumSectionSize(1);
    side->setDefaultSectionSize(ui::TwipsToPixelsY(code_browser::kRowHeightTwips));
    side->setHighlightSections(false);
    side->setSectionsClickable(false);
    side->setFixedWidth(ui::TwipsToPixelsX(code_browser::ColumnWidthTwips(0)));
    SetTwipsGeometry(MSFlex1, 120, 270, 5805, 2310);

    txtEdit = new QLineEdit(Frame1);
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    SetTwipsGeometry(txtEdit, 120, 270, 1000, 285);
    txtEdit->hide();

    ui::AddLine(this, 0, 4080, kClientWidth, 30);

    Command2 = new QPushButton(QStringLiteral("退  出"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    SetTwipsGeometry(Command2, 6780, 4170, 1215, 375);

    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // A changed selection (by mouse, keyboard or code) shows its table; a click on the entry that
    // is already selected shows it again.
    connect(List2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        shownByPress_ = true;
        List2_Click();
    });
    // Press on another entry: eventFilter clears the flag, currentRowChanged sets it and loads the
    // table, and this click, finding it set, loads nothing more. Press on the current entry: the
    // flag is cleared, no row change follows, and the click loads the table again.
    connect(List2, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (!shownByPress_)
            List2_Click();
        shownByPress_ = false;
    });
    // An item view receives its mouse events on the viewport, so a filter on List2 itself would
    // miss the press.
    List2->viewport()->installEventFilter(this);
}

// Runs before the list handles the press, so the flag is clear by the time a row change can set
// it. This also wipes a flag left set by a keyboard move, which no click follows. The event is
// passed on, not consumed.
bool FrmCode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List2->viewport() && event->type() == QEvent::MouseButtonPress)
        shownByPress_ = false;
    return QDialog::eventFilter(watched, event);
}

void FrmCode::Form_Load()
{
    ui::CenterFixedDialog(this, kClientWidth, kClientHeight);
    status_.emplace(QStringLiteral("CODE"), QStringLiteral("数据词表浏览..."));

    FillCodeTableList();
    List2->setCurrentRow(0);
}

void FrmCode::Form_Unload() { status_.reset(); }

// Closing by button, Esc or title bar ends here, so the status scope is released before the window
// hides.
void FrmCode::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void FrmCode::Command2_Click() { close(); }

// Appends without clearing, so it runs once per window; a second call would list each name twice.
void FrmCode::FillCodeTableList()
{
    for (const QString& name : code_browser::CodeTableNames())
        List2->addItem(name);
}

void FrmCode::List2_Click()
{
    txtEdit->hide();
    if (const QListWidgetItem* item = List2->currentItem())
        ShowCodeTable(item->text());
}

void FrmCode::ShowCodeTable(const QString& table)
{
    ui::WaitPointer wait;
    try {
        // The table is read in full before setGrid runs, so when the read throws, the old rows are
        // still in the model and the handler below has to empty it.
        model_->setGrid(code_browser::ReadCodeTable(MAINBAS::vars.AdoConn.get(), table));
        applyGridGeometry();
        // Row 1 becomes current, in the column the header pass ended on, without scrolling the grid
        // to that column: the first columns (表号 of cb01) stay in view, now and when the window shows.
        if (model_->rowCount() > 0) {
            MSFlex1->setAutoScroll(false);
            MSFlex1->setCurrentIndex(model_->index(0, model_->columnCount() - 1));
            MSFlex1->setAutoScroll(true);
        }
        // Stands outside the test for rows, since an empty table can also inherit the scroll
        // position of the one shown before.
        MSFlex1->horizontalScrollBar()->setValue(0);
    } catch (const std::exception& e) {
        // No rows of the previously shown table may stay under the new selection.
        model_->setGrid({});
        // Ends the wait pointer before the message box opens, so that it does not stay up while
        // the user has to answer.
        wait.restore();
        ui::ShowError(e);
    }
}

// Runs after the grid is set because a width can be given only to a column the model already has.
void FrmCode::applyGridGeometry()
{
    for (int c = 0; c < model_->columnCount(); ++c)
        MSFlex1->setColumnWidth(c, ui::TwipsToPixelsX(code_browser::ColumnWidthTwips(c + 1)));
}

// An extra one for the header row: three data rows give 4, an empty table or a failed read gives
// 1.
int FrmCode::Rows() const { return model_->rowCount() + 1; }
int FrmCode::Cols() const { return model_->columnCount() + 1; }

// Takes one off each index: TextMatrix(2, 1) reads rows[1], column 0. The fixed column is empty
// even in the header row. The row is tested against Rows() because operator[] does not check it,
// whereas a column past the end comes back empty from value().
QString FrmCode::TextMatrix(int row, int col) const
{
    if (col <= 0)
        return {};
    if (row == 0)
        return model_->grid().headers.value(col - 1);
    if (row < 0 || row >= Rows())
        return {};
    return model_->grid().rows[static_cast<size_t>(row - 1)].value(col - 1);
}

// Model row 0 is grid row 1, which leaves 0 free to mean that no cell is current.
int FrmCode::Row() const
{
    const QModelIndex current = MSFlex1->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

namespace shell {

// The dialog is built anew at each opening and destroyed when the lambda ends, so no selection
// carries over to the next one.
void RegisterCodeBrowser()
{
    Windows().add(QStringLiteral("FrmCode"), [] {
        FrmCode dlg(ui::MainWidget());
        ui::showModal(dlg);
    });
}

} // namespace shell
