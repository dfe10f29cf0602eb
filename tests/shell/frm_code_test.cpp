/*
 * Checks the code browser in two layers: ReadCodeTable, which turns one of nine code tables into
 * headers and rows of text, and the FrmCode window, which shows them in a grid beside a list of
 * table names. The window takes its connection from MAINBAS::vars and reports to the main window
 * registered with the shell, so the fixtures set up both before a dialog is built. Choosing a list
 * entry reads the table and rebuilds the grid; opening and closing switch the CODE button and the
 * status text.
 */
#include "frm_code.h"

#include "db.h"
#include "errors.h"
#include "main_window_port.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "fake_main_window.h"
#include "test_support.h"
#include "twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

using code_browser::CodeGrid;
using testing_support::ScriptedDialogs;

// The first text stands in status panel 1 while the window is open, the second before it opens and
// again once it has closed.
const QString kBrowsing = QStringLiteral("数据词表浏览...");
const QString kIdle = QStringLiteral("待命...");

using testing_support::FakeMainWindow;

// Each test opens its own copy of the template database, so it may delete rows, add columns or
// drop tables without disturbing another test.
class CodeBrowserTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("djk.mdb"))));
    }
    db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    int count(const QString& table)
    {
        return static_cast<int>(conn().query(QStringLiteral("select count(*) as n from ") + db::QuoteIdentifier(table))
                                    .field(0)
                                    .toInt64());
    }
};

// ---- Reading the tables

TEST(CodeBrowserLists, NineTablesInListOrder)
{
    // The order matters as well as the names: the window lists the tables this way, and the click
    // test below counts on row 4 being cb05 and row 5 being cb06.
    EXPECT_EQ(code_browser::CodeTableNames(),
              QStringList({"cb01", "cb02", "cb03", "cb04", "cb05", "cb06", "cb08", "cb09", "cb13"}));
}

TEST(CodeBrowserGeometry, ColumnWidthsDependOnlyOnTheColumn)
{
    // Column 0 is the grid's fixed column, so a table's first field has width 1050. From column 3
    // on the width stays 1500, however far the table goes.
    const struct {
        int column;
        int twips;
    } cases[] = {{0, 300}, {1, 1050}, {2, 1450}, {3, 1500}, {4, 1500}, {8, 1500}, {40, 1500}};
    for (const auto& c : cases)
        EXPECT_EQ(code_browser::ColumnWidthTwips(c.column), c.twips) << "column " << c.column;
}

TEST_F(CodeBrowserTest, EveryTableShowsItsColumnsInOrderAndAllItsRows)
{
    // Headers are compared with the schema and the number of rows with a separate count, not with
    // another read through the same function. The check for more than 0 rows keeps an empty table
    // from passing the row loop unnoticed.
    for (const QString& table : code_browser::CodeTableNames()) {
        const CodeGrid grid = code_browser::ReadCodeTable(&conn(), table);
        QStringList names;
        for (const db::Column& c : conn().tableColumns(table))
            names << c.name;
        EXPECT_EQ(grid.headers, names) << table.toStdString();
        EXPECT_EQ(static_cast<int>(grid.rows.size()), count(table)) << table.toStdString();
        EXPECT_GT(grid.rows.size(), 0u) << table.toStdString();
        for (const QStringList& row : grid.rows)
            ASSERT_EQ(row.size(), names.size()) << table.toStdString();
    }
}

TEST_F(CodeBrowserTest, RowsKeepTheQueryOrderAndNullsAreEmpty)
{
    conn().execute(QStringLiteral("DELETE FROM \"cb05\""));
    // Code 302 goes in before 101 on purpose: a read that sorted by code would swap the two rows
    // and fail the check on grid.rows[0].
    conn().execute(QStringLiteral("INSERT INTO \"cb05\" (\"代码\", \"名称\") VALUES (?, ?)"), {int64_t{302}, "沉积型"});
    conn().execute(QStringLiteral("INSERT INTO \"cb05\" (\"代码\", \"名称\") VALUES (?, ?)"), {int64_t{101}, db::Value()});
    conn().execute(QStringLiteral("INSERT INTO \"cb05\" (\"代码\", \"名称\") VALUES (?, ?)"), {db::Value(), "未定"});

    const CodeGrid grid = code_browser::ReadCodeTable(&conn(), QStringLiteral("cb05"));
    ASSERT_EQ(grid.rows.size(), 3u);
    EXPECT_EQ(grid.rows[0], QStringList({"302", "沉积型"})) << "not sorted by code";
    EXPECT_EQ(grid.rows[1], QStringList({"101", ""}));
    EXPECT_EQ(grid.rows[2], QStringList({"", "未定"}));
}

TEST_F(CodeBrowserTest, CellsAreTheFieldTextsWithNullAndEmptyMemoEmpty)
{
    // A database may carry columns the template lacks; the grid shows whatever the table holds.
    conn().executeScript(QStringLiteral("ALTER TABLE \"cb09\" ADD COLUMN \"说明\" MEMO;"
                                        "ALTER TABLE \"cb09\" ADD COLUMN \"系数\" DOUBLE;"
                                        "ALTER TABLE \"cb09\" ADD COLUMN \"启用\" DATETIME;"
                                        "DELETE FROM \"cb09\";"
                                        "INSERT INTO \"cb09\" VALUES ('寒武系', '', 0.5, '2005-03-01 00:00:00');"
                                        "INSERT INTO \"cb09\" VALUES ('奥陶系', NULL, NULL, NULL);"));
    // The line break inside the memo has to reach the cell unchanged, and the 12 stored in a
    // DOUBLE column has to show without decimals.
    conn().execute(QStringLiteral("INSERT INTO \"cb09\" VALUES ('志留系', ?, 12, '2005-03-01 08:05:09')"), {"上统\r\n下统"});

    const CodeGrid grid = code_browser::ReadCodeTable(&conn(), QStringLiteral("cb09"));
    EXPECT_EQ(grid.headers, QStringList({"DM", "说明", "系数", "启用"}));
    ASSERT_EQ(grid.rows.size(), 3u);
    EXPECT_EQ(grid.rows[0], QStringList({"寒武系", "", "0.5", "2005/3/1"}));
    EXPECT_EQ(grid.rows[1], QStringList({"奥陶系", "", "", ""}));
    EXPECT_EQ(grid.rows[2], QStringList({"志留系", "上统\r\n下统", "12", "2005/3/1 8:05:09"}));
}

TEST_F(CodeBrowserTest, OnlyTheOfferedTablesAreRead)
{
    // A name must equal an offered one exactly: another case, a trailing space or any added text
    // is refused, and so is cb07, which the list leaves out.
    const char* refused[] = {"查明", "cb07", "CB01", "cb01 ", "cb01; DROP TABLE \"cb02\"", "cb01\" --", ""};
    for (const char* name : refused)
        EXPECT_THROW(code_browser::ReadCodeTable(&conn(), QString::fromUtf8(name)), platform::AppError) << name;
    // The table named in the refused text still exists, so the statement after the semicolon was
    // not run.
    EXPECT_TRUE(conn().hasTable(QStringLiteral("cb02")));
}

TEST_F(CodeBrowserTest, AMissingTableOrAClosedConnectionFails)
{
    // cb13 is an offered name, so the refusal has to come from the read itself. A null connection
    // must end in the same exception type.
    conn().execute(QStringLiteral("DROP TABLE \"cb13\""));
    EXPECT_THROW(code_browser::ReadCodeTable(&conn(), QStringLiteral("cb13")), platform::AppError);
    EXPECT_THROW(code_browser::ReadCodeTable(nullptr, QStringLiteral("cb01")), platform::AppError);
}

// ---- The window

class FrmCodeTest : public CodeBrowserTest {
protected:
    void SetUp() override
    {
        CodeBrowserTest::SetUp();
        shell::SetMainWindow(&main_);
        main_.setStatusText(1, kIdle);
    }
    // The shell holds a pointer to main_, which dies with the fixture, and a test's modal opener
    // may capture its local variables by reference. Both are cleared here, which GoogleTest runs
    // even after a failed ASSERT.
    void TearDown() override
    {
        shell::SetMainWindow(nullptr);
        ui::SetModalOpener({});
        CodeBrowserTest::TearDown();
    }
    static QListWidget* list(FrmCode& dlg) { return dlg.findChild<QListWidget*>(QStringLiteral("List2")); }
    static QTableView* grid(FrmCode& dlg) { return dlg.findChild<QTableView*>(QStringLiteral("MSFlex1")); }
    // Sets the current item without a mouse click, so it exercises the selection change alone. A
    // name that is not in the list gives a null item from value(0).
    static void select(FrmCode& dlg, const QString& table)
    {
        list(dlg)->setCurrentItem(list(dlg)->findItems(table, Qt::MatchExactly).value(0));
    }
    static int px(int twips) { return ui::TwipsToPixelsX(twips); }
    static int py(int twips) { return ui::TwipsToPixelsY(twips); }
    // Every cell of the grid as the user reads it, header row included.
    static std::vector<QStringList> cells(const FrmCode& dlg)
    {
        std::vector<QStringList> out;
        // Rows and Cols include the fixed header row and column, which the Qt model does not.
        // TextMatrix(1, 1) is therefore the model's cell (0, 0), and the tests below shift by one
        // wherever they go from one to the other.
        for (int r = 0; r < dlg.Rows(); ++r) {
            QStringList row;
            for (int c = 0; c < dlg.Cols(); ++c)
                row << dlg.TextMatrix(r, c);
            out.push_back(row);
        }
        return out;
    }

    FakeMainWindow main_;
};

TEST_F(FrmCodeTest, OpeningFromTheMainWindowPressesCodeAndClosingReleasesIt)
{
    ScriptedDialogs dialogs;
    shell::RegisterCodeBrowser();
    bool opened = false;
    // The opener takes the place of the modal loop, so the checks inside run while the window
    // counts as open. The cast to a reference throws if another dialog arrives.
    ui::SetModalOpener([&](QDialog& d) {
        opened = true;
        auto& dlg = dynamic_cast<FrmCode&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("数据词表"));
        EXPECT_TRUE(main_.buttonPressed(QStringLiteral("CODE")));
        EXPECT_EQ(main_.statusText(1), kBrowsing);
        dlg.show();
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(main_.buttonPressed(QStringLiteral("CODE")));
        EXPECT_EQ(main_.statusText(1), kIdle);
        return 0;
    });
    EXPECT_TRUE(shell::Windows().open(QStringLiteral("FrmCode")));
    // Without this check an opener that was never called would let the test pass, as the
    // expectations inside it would not run.
    EXPECT_TRUE(opened);
    EXPECT_FALSE(main_.buttonPressed(QStringLiteral("CODE")));
    EXPECT_EQ(main_.statusText(1), kIdle);
    shell::Windows().clear();
}

TEST_F(FrmCodeTest, TheCloseBoxAndEscapeUnloadAsTheButtonDoes)
{
    ScriptedDialogs dialogs;
    {
        FrmCode dlg;
        dlg.show();
        dlg.close();
        EXPECT_FALSE(main_.buttonPressed(QStringLiteral("CODE")));
        EXPECT_EQ(main_.statusText(1), kIdle);
    }
    {
        FrmCode dlg;
        dlg.show();
        // Escape reaches a QDialog through reject() and not through close(), so it needs its own
        // check that the button and the status text are put back.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(main_.buttonPressed(QStringLiteral("CODE")));
        EXPECT_EQ(main_.statusText(1), kIdle);
        // Written after the window has closed but before it is destroyed, so a destructor that
        // reset the status a second time would overwrite this text and fail the check below.
        main_.setStatusText(1, QStringLiteral("数据库导出..."));
    }
    // Closed once, the window writes nothing more when it goes.
    EXPECT_EQ(main_.statusText(1), QStringLiteral("数据库导出..."));
}

// cb01 opens with its first column, 表号, in view: making row 1 current in the last column does not
// scroll the grid sideways, when the window shows nor when another table is chosen.
TEST_F(FrmCodeTest, TheFirstColumnStaysInViewWhenRowOneBecomesCurrent)
{
    FrmCode dlg;
    dlg.show();
    QApplication::processEvents();
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            select(dlg, QStringLiteral("cb06")); // many columns
            // The wide table is scrolled fully to the right first, so that an offset left over
            // from it would show once cb01 is back.
            grid(dlg)->horizontalScrollBar()->setValue(grid(dlg)->horizontalScrollBar()->maximum());
            select(dlg, QStringLiteral("cb01"));
            QApplication::processEvents();
        }
        EXPECT_EQ(dlg.TextMatrix(0, 1), QStringLiteral("表号"));
        EXPECT_EQ(dlg.TextMatrix(1, 1), QStringLiteral("10"));
        EXPECT_EQ(dlg.Row(), 1);
        EXPECT_EQ(grid(dlg)->horizontalScrollBar()->value(), 0) << "pass " << pass;
        EXPECT_EQ(grid(dlg)->columnViewportPosition(0), 0) << "pass " << pass;
    }
}

TEST_F(FrmCodeTest, OpensWithoutAMainWindow)
{
    ScriptedDialogs dialogs;
    // Undoes what the fixture registered. The dialog is destroyed with no main window either, so
    // its closing has to cope with null as its opening does.
    shell::SetMainWindow(nullptr);
    FrmCode dlg;
    EXPECT_EQ(list(dlg)->currentItem()->text(), QStringLiteral("cb01"));
    EXPECT_EQ(dlg.Rows(), 1 + count(QStringLiteral("cb01")));
}

TEST_F(FrmCodeTest, OpensOnTheFirstTableWithRowOneCurrent)
{
    ScriptedDialogs dialogs;
    FrmCode dlg;
    QStringList entries;
    for (int i = 0; i < list(dlg)->count(); ++i)
        entries << list(dlg)->item(i)->text();
    EXPECT_EQ(entries, code_browser::CodeTableNames());
    EXPECT_EQ(list(dlg)->currentRow(), 0);

    const CodeGrid expected = code_browser::ReadCodeTable(&conn(), QStringLiteral("cb01"));
    // Five columns are the fixed one and the four fields of cb01. The loop below subtracts one
    // from both indexes for the same reason, as the CodeGrid rows hold neither the header row nor
    // the fixed column.
    EXPECT_EQ(dlg.Cols(), 5);
    EXPECT_EQ(dlg.Rows(), 1 + static_cast<int>(expected.rows.size()));
    EXPECT_EQ(dlg.TextMatrix(0, 0), QString());
    EXPECT_EQ(dlg.TextMatrix(0, 1), QStringLiteral("表号"));
    EXPECT_EQ(dlg.TextMatrix(0, 4), QStringLiteral("名称"));
    for (int r = 1; r < dlg.Rows(); ++r) {
        EXPECT_EQ(dlg.TextMatrix(r, 0), QString());
        for (int c = 1; c < dlg.Cols(); ++c)
            ASSERT_EQ(dlg.TextMatrix(r, c), expected.rows[static_cast<size_t>(r - 1)][c - 1]) << r << "," << c;
    }
    EXPECT_EQ(dlg.Row(), 1);
    // Nothing shown yet, so the grid's own row numbers must not stand in the fixed column.
    EXPECT_EQ(grid(dlg)->model()->headerData(0, Qt::Vertical).toString(), QString());
}

TEST_F(FrmCodeTest, EachOpeningStartsAgainAtTheFirstTable)
{
    ScriptedDialogs dialogs;
    {
        // The first window is destroyed while cb08 is selected, so a choice remembered between
        // openings would show in the second one.
        FrmCode dlg;
        select(dlg, QStringLiteral("cb08"));
        EXPECT_EQ(dlg.TextMatrix(0, 1), QStringLiteral("DM"));
    }
    FrmCode dlg;
    EXPECT_EQ(list(dlg)->currentItem()->text(), QStringLiteral("cb01"));
    EXPECT_EQ(dlg.TextMatrix(0, 1), QStringLiteral("表号"));
}

TEST_F(FrmCodeTest, AnEmptyTableShowsTheHeaderRowAloneAndNoCurrentRow)
{
    ScriptedDialogs dialogs;
    conn().execute(QStringLiteral("DELETE FROM \"cb13\""));
    FrmCode dlg;
    // Row 1 is current before the switch, so the 0 below shows that the empty table cleared it.
    // Row 0 is the header row and stands for no current row.
    EXPECT_EQ(dlg.Row(), 1);
    select(dlg, QStringLiteral("cb13"));
    EXPECT_EQ(dlg.Rows(), 1);
    EXPECT_EQ(dlg.Cols(), 4);
    EXPECT_EQ(cells(dlg), std::vector<QStringList>({{"", "DM", "MC", "类别"}}));
    EXPECT_EQ(dlg.Row(), 0);
    EXPECT_FALSE(grid(dlg)->currentIndex().isValid());
}

TEST_F(FrmCodeTest, WidthsAndHeightsFollowTheColumnNotTheTexts)
{
    ScriptedDialogs dialogs;
    // Long texts in the first columns must not widen them.
    conn().execute(QStringLiteral("INSERT INTO \"cb06\" (\"矿产类别\", \"矿产代码\", \"矿产名称\") VALUES (1, 1234567890, ?)"),
                   {QString(40, QChar(u'锰'))});
    FrmCode dlg;
    select(dlg, QStringLiteral("cb06"));
    ASSERT_EQ(dlg.Cols(), 9);
    QTableView* view = grid(dlg);
    // The grid's fixed column is the view's vertical header and its fixed row the horizontal
    // header, so their sizes are read there and not from columnWidth or rowHeight.
    EXPECT_EQ(view->verticalHeader()->width(), px(300));
    for (int c = 1; c < dlg.Cols(); ++c)
        EXPECT_EQ(view->columnWidth(c - 1), px(code_browser::ColumnWidthTwips(c))) << "column " << c;
    EXPECT_EQ(view->horizontalHeader()->height(), py(320));
    for (int r = 0; r < view->model()->rowCount(); ++r)
        ASSERT_EQ(view->rowHeight(r), py(320)) << "row " << r + 1;
}

TEST_F(FrmCodeTest, HeadersAreBoldItalicAndCentredCellsLeftAligned)
{
    ScriptedDialogs dialogs;
    FrmCode dlg;
    const QAbstractItemModel* m = grid(dlg)->model();
    for (int s = 0; s < m->columnCount(); ++s) {
        const QFont f = m->headerData(s, Qt::Horizontal, Qt::FontRole).value<QFont>();
        EXPECT_TRUE(f.bold() && f.italic()) << s;
        EXPECT_EQ(m->headerData(s, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
        EXPECT_EQ(m->data(m->index(0, s), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignLeft | Qt::AlignVCenter);
        EXPECT_FALSE(m->data(m->index(0, s), Qt::FontRole).isValid()) << "data cells keep the plain font";
    }
    EXPECT_EQ(m->headerData(0, Qt::Vertical, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
}

TEST_F(FrmCodeTest, NoCellCanBeEdited)
{
    ScriptedDialogs dialogs;
    FrmCode dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTableView* view = grid(dlg);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            ASSERT_FALSE(m->flags(m->index(r, c)) & Qt::ItemIsEditable) << r << "," << c;

    // The texts are kept before double click, typing, F2 and Return are tried in turn, so an edit
    // through any of them would show as a difference.
    const auto before = cells(dlg);
    const QModelIndex cell = m->index(0, 1);
    view->setFocus();
    view->setCurrentIndex(cell);
    // Item views take mouse events on their viewport, and visualRect is given in viewport
    // coordinates, so the click lands in the cell.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    QTest::keyClicks(view, QStringLiteral("99"));
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(cells(dlg), before);
    EXPECT_FALSE(dlg.findChild<QLineEdit*>(QStringLiteral("txtEdit"))->isVisible());
}

TEST_F(FrmCodeTest, ClickingTablesRebuildsOnceAndTheSameTableAgainRebuildsAlike)
{
    ScriptedDialogs dialogs;
    FrmCode dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QListWidget* l = list(dlg);
    int rebuilds = 0;
    // Connected after the constructor has loaded cb01, so that first load is not counted. Each
    // showing of a table has to reset the model exactly once.
    QObject::connect(grid(dlg)->model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    const auto click = [&](int row) {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    };

    // A click on another row both changes the selection and counts as a click. Rebuilding for each
    // of the two would give 2 here.
    click(4); // cb05
    EXPECT_EQ(rebuilds, 1) << "a click on another table shows it once";
    EXPECT_EQ(dlg.TextMatrix(0, 2), QStringLiteral("名称"));
    const auto first = cells(dlg);
    click(4);
    EXPECT_EQ(rebuilds, 2) << "a click on the selected table shows it again";
    EXPECT_EQ(cells(dlg), first);
    EXPECT_EQ(dlg.Row(), 1);

    l->setFocus();
    // The arrow key changes the selection without a click, so the grid has to follow the selection
    // too. Clicking row 5 afterwards changes no selection and must still rebuild.
    QTest::keyClick(l, Qt::Key_Down); // cb06
    EXPECT_EQ(rebuilds, 3);
    EXPECT_EQ(dlg.Cols(), 9);
    click(5);
    EXPECT_EQ(rebuilds, 4) << "the keyboard's choice, clicked, is shown again";

    dlg.List2_Click();
    EXPECT_EQ(rebuilds, 5);
}

TEST_F(FrmCodeTest, SelectingHidesTheEditBox)
{
    ScriptedDialogs dialogs;
    FrmCode dlg;
    dlg.show();
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("txtEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isVisible());
    // Nothing else in this test shows the edit box, so it is forced into view; otherwise the final
    // check would pass without the selection doing anything.
    edit->show();
    select(dlg, QStringLiteral("cb02"));
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(FrmCodeTest, AMissingTableShowsTheErrorBoxAndAnEmptyGrid)
{
    ScriptedDialogs dialogs;
    // Dropping the table before the window opens does no harm, because opening reads only cb01.
    // The error comes when cb13 is chosen.
    conn().execute(QStringLiteral("DROP TABLE \"cb13\""));
    FrmCode dlg;
    ASSERT_GT(dlg.Rows(), 1);
    // The box appears while the selection is being handled, so the answer has to be scripted
    // beforehand.
    dialogs.expectErrorBox();
    select(dlg, QStringLiteral("cb13"));
    EXPECT_TRUE(dialogs.allAnswered());
    // Only the fixed corner cell is left: after a failed read the rows of the previous table must
    // not stay under the new name.
    EXPECT_EQ(dlg.Rows(), 1);
    EXPECT_EQ(dlg.Cols(), 1);
    EXPECT_EQ(dlg.Row(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";

    // The other tables still show.
    select(dlg, QStringLiteral("cb09"));
    EXPECT_EQ(dlg.Rows(), 1 + count(QStringLiteral("cb09")));
}

TEST_F(FrmCodeTest, NoPointerIsLeftBehindAfterATable)
{
    ScriptedDialogs dialogs;
    FrmCode dlg;
    select(dlg, QStringLiteral("cb08"));
    // Qt keeps override cursors on a stack, so null here means that each one set during the load
    // was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrmCodeTest, CentredOnTheScreenWithItsFixedSize)
{
    ScriptedDialogs dialogs;
    FrmCode dlg;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Left edge plus half the width should meet the middle of the area; the 2 pixels allow for
    // rounding in the conversion from twips and in the halving.
    EXPECT_NEAR(dlg.x() + px(8385) / 2.0, area.center().x(), 2);
    EXPECT_NEAR(dlg.y() + py(5085) / 2.0, area.center().y(), 2);
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
}

} // namespace
