// The form's texts in the fonts the program draws them with: each widest value fits its cell or box
// whole, and no grid or tree shortens a text with "…".
#include "../coords/editor_page_fixture.h"
#include "new_tab_test_access.h"
#include "cell_delegate.h"
#include "db.h"
#include "program_state.h"
#include "form_table.h"
#include "frm_code.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "qt_dialogs.h"
#include "reserve_grids.h"
#include "twips.h"
#include "whole_items.h"
#include "label_ink.h"
#include "widest_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QAbstractButton>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

QFont formFont()
{
    ui::InstallFontSubstitutes();
    return QFont(QStringLiteral("宋体"), 9);
}

TEST(ReadableText, TheFormFontsAreMingAndKaiFacesWithHalfWidthLatin)
{
    if (!QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN")))
        GTEST_SKIP() << "fonts-arphic-uming is not installed";
    EXPECT_EQ(QFontInfo(formFont()).family(), QStringLiteral("AR PL UMing CN"));
    if (QFontDatabase::families().contains(QStringLiteral("AR PL UKai CN"))) {
        EXPECT_EQ(QFontInfo(QFont(QStringLiteral("楷体_GB2312"), 9)).family(), QStringLiteral("AR PL UKai CN"));
    }
}

// The editor as the program shows it, with the real coordinate and reserves grids.
class ReadableTextTest : public coords_testing::EditorPageTest {
protected:
    void SetUp() override
    {
        if (!QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN")))
            GTEST_SKIP() << "fonts-arphic-uming is not installed";
        ui::InstallFontSubstitutes(); // as the program's start does
        reserves::RegisterServices();
        EditorPageTest::SetUp();
    }
};

// The room a grid cell gives its text: the cell less the grid line and the delegate's margins.
QSize CellRoom(const QTableView& grid, int row, int column)
{
    int width = 0, height = 0;
    for (int c = column; c < column + grid.columnSpan(row, column); ++c)
        width += grid.columnWidth(c);
    for (int r = row; r < row + grid.rowSpan(row, column); ++r)
        height += grid.rowHeight(r);
    const int line = grid.showGrid() ? 1 : 0;
    // The empty reserves body has no row yet; its rows are made tall enough for their lines.
    if (row >= grid.model()->rowCount())
        height = 100000;
    return {width - line - 2 * ui::WholeTextDelegate::kMargin, height - line};
}

// The size a text takes in a cell of that room: on one line, or wrapped over the room's width.
QSize TextSize(const QFont& font, const QString& text, int width, bool wrap)
{
    const QFontMetrics fm(font);
    const int flags = Qt::AlignCenter | (wrap ? Qt::TextWordWrap : 0);
    return fm.boundingRect(QRect(0, 0, wrap ? width : 100000, 100000), flags, ui::CellDisplayText(text)).size();
}

// The room of a one-line box: QLineEdit keeps 2 pixels inside its contents on each side.
int BoxRoom(const QLineEdit& box)
{
    QStyleOptionFrame opt;
    opt.initFrom(&box);
    opt.rect = box.rect();
    opt.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &box) : 0;
    const QMargins text = box.textMargins();
    return box.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &box).width() - text.left() - text.right() - 4;
}

// Every class code, number and caption of the grids, and the widest value of the boxes whose width
// the form gives, shows whole in the font and at the size the program draws it.
TEST_F(ReadableTextTest, TheWidestValueOfEachCellFitsItsWidth)
{
    const QStringList reserveCodes = {"111", "121", "122"};
    const QStringList basicCodes = {"111b", "121b", "122b", "2M11", "2M21", "2M22"};
    const QStringList resourceCodes = {"2S11", "2S21", "2S22", "331", "332", "333", "334"};
    QTableWidget& body = *TabParts(tab_).TBFLEX0;
    QTableWidget& rights = grid(0);
    const struct {
        const char* where;
        QTableView* grid;
        int column;
        QStringList widest;
    } cells[] = {
        {"reserves class code", &body, 4, reserveCodes},
        {"basic reserves class code", &body, 6, basicCodes},
        {"resources class code", &body, 8, resourceCodes},
        {"row number", &rights, 0, {"999"}},
        {"X, longitude, start elevation", &rights, 2, {"3456789.12", "118.3045", "380.8"}},
        {"Y, latitude, end elevation", &rights, 3, {"38567890.12", "32.1520", "1250.5"}},
        {"nature", &rights, 5, {"-1"}},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(c.grid->textElideMode(), Qt::ElideNone) << c.where;
        const QSize room = CellRoom(*c.grid, 1, c.column);
        for (const QString& text : c.widest) {
            const QSize size = TextSize(c.grid->font(), text, room.width(), false);
            EXPECT_LE(size.width(), room.width()) << c.where << ": " << text.toStdString();
            EXPECT_LE(size.height(), room.height()) << c.where << ": " << text.toStdString();
        }
    }

    // The reserves table's captions, wrapped over their merged cells.
    QTableWidget& header = *TabParts(tab_).THFLEX0;
    for (int r = 0; r < header.rowCount(); ++r)
        for (int c = 0; c < header.columnCount(); ++c) {
            const QTableWidgetItem* item = header.item(r, c);
            if (!item || (r > 0 && header.rowSpan(r - 1, c) > 1) || (c > 0 && header.columnSpan(r, c - 1) > 1))
                continue; // inside a merged block: its first cell shows the caption
            const QSize room = CellRoom(header, r, c);
            const QSize size = TextSize(header.font(), item->text(), room.width(), header.wordWrap());
            EXPECT_LE(size.width(), room.width()) << item->text().toStdString();
            EXPECT_LE(size.height(), room.height()) << item->text().toStdString();
        }

    // The coordinate grids' headings, plane and degrees, on their one header row: whole, narrowed at
    // most to the header's least stretch.
    for (bool degrees : {false, true}) {
        TabParts(tab_).Check1[0]->setChecked(degrees);
        const auto* top = dynamic_cast<const ui::WholeCaptionHeader*>(rights.horizontalHeader());
        ASSERT_NE(top, nullptr);
        for (int c = 0; c < rights.columnCount(); ++c) {
            const QString heading = rights.horizontalHeaderItem(c)->text();
            const QFont font = top->captionFont(c);
            const QFontMetrics fm(font);
            EXPECT_LE(fm.horizontalAdvance(heading), top->sectionSize(c) - 2 * ui::WholeTextDelegate::kMargin)
                << heading.toStdString();
            EXPECT_LE(fm.height(), top->height()) << heading.toStdString();
        }
    }

    // Boxes of the form.
    const struct {
        editor::ControlKind kind;
        const char* widest;
    } boxes[] = {
        {editor::ControlKind::DateYear, "2012"},
        {editor::ControlKind::DateMonth, "12"},
        {editor::ControlKind::DateDay, "28"},
        {editor::ControlKind::RegNumber, "1130102242001"},
        {editor::ControlKind::PhoneFirst, "0311"},
        {editor::ControlKind::PhoneSecond, "87654321"},
    };
    int checked = 0;
    for (const auto& b : boxes)
        for (const editor::ControlEntry& s : editor::FormControls()) {
            if (s.kind != b.kind)
                continue;
            const auto* box = tab_->findChild<QLineEdit*>(s.objectName());
            ASSERT_NE(box, nullptr) << s.objectName().toStdString();
            EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(QString::fromUtf8(b.widest)), BoxRoom(*box))
                << s.objectName().toStdString() << " (" << s.column.toStdString() << "): " << b.widest;
            ++checked;
        }
    EXPECT_GE(checked, 6);
}

// A registration loaded with long values: every one-line box shows its value from the first
// character, also after the focus leaves it; a number box holds the widest number its field takes in
// the form's face, and a name too long for its box is its tooltip.
TEST_F(ReadableTextTest, ALoadedValueShowsFromItsFirstCharacter)
{
    const QString number = QStringLiteral("1653225992001");
    const QString office = QStringLiteral("新疆维吾尔自治区国土资源厅");
    db::Connection& conn = *MAINBAS::vars.AdoConn;
    const db::Value n(number);
    conn.insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), n},
                                          {QStringLiteral("初审单位"), db::Value(office)},
                                          {QStringLiteral("审定单位"), db::Value(office)},
                                          {QStringLiteral("核实单位"), db::Value(office)},
                                          {QStringLiteral("填报单位"), db::Value(office)}});
    conn.insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), n},
                                          {QStringLiteral("探矿权人"), db::Value(office + office)}});
    conn.insertRow(QStringLiteral("坐标"), {{QStringLiteral("登记号"), n},
                                          {QStringLiteral("总进尺"), db::Value(11001.1)},
                                          {QStringLiteral("坑道掘进"), db::Value(4543.7)},
                                          {QStringLiteral("计算面积"), db::Value(7.7043)},
                                          {QStringLiteral("矿权面积"), db::Value(12.345)},
                                          {QStringLiteral("矿权最高标高"), db::Value(-1250.5)}});
    tab_->navigation().cobNavigate_Click();
    const int node = tab_->navigation().listTree().tree().find(number);
    ASSERT_NE(node, 0);
    tab_->navigation().listTree().select(node);
    tab_->navigation().TvmDataList_NodeClick();
    ASSERT_EQ(shell::CurrentRegNumber(), number);

    int loaded = 0;
    for (int page = 0; page < 4; ++page) {
        TabParts(tab_).KNPIC[static_cast<size_t>(page)]->show();
        for (QLineEdit* box : TabParts(tab_).KNPIC[static_cast<size_t>(page)]->findChildren<QLineEdit*>()) {
            if (box->text().isEmpty() || !box->isVisibleTo(TabParts(tab_).KNPIC[static_cast<size_t>(page)]))
                continue;
            ++loaded;
            const QString name = box->objectName() + u' ' + box->text();
            EXPECT_EQ(box->cursorPosition(), 0) << name.toStdString();
            const bool fits = QFontMetrics(box->font()).horizontalAdvance(box->text()) <= BoxRoom(*box);
            if (!fits) {
                EXPECT_EQ(ui::ShownToolTip(*box), box->text()) << name.toStdString();
            }
            // The view starts at the first character: the cursor before it stands at the box's left.
            if (!fits || !(box->alignment() & Qt::AlignRight)) {
                EXPECT_LE(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), box->contentsRect().left() + 4)
                    << name.toStdString();
            }
        }
    }
    EXPECT_GE(loaded, 10);
    for (const char* column : {"总进尺", "坑道掘进", "计算面积", "初审单位"}) {
        QLineEdit* box = nullptr;
        for (const editor::ControlEntry& s : editor::FormControls())
            if (s.column == QString::fromUtf8(column))
                box = tab_->findChild<QLineEdit*>(s.objectName());
        ASSERT_NE(box, nullptr) << column;
        EXPECT_FALSE(box->text().isEmpty()) << column;
    }

    // Leaving a box after moving to its end shows it from the start again.
    QLineEdit* owner = tab_->findChild<QLineEdit*>(QStringLiteral("Kn2Data_2"));
    ASSERT_NE(owner, nullptr);
    TabParts(tab_).KNPIC[0]->show();
    owner->end(false);
    EXPECT_EQ(owner->cursorPosition(), owner->text().size());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(owner, &out);
    EXPECT_EQ(owner->cursorPosition(), 0);

    // Each number box holds as many of the widest digit as its field takes, or shows them in its
    // tooltip where its neighbours keep it narrower.
    for (const editor::ControlEntry& s : editor::FormControls()) {
        if (!s.number || s.maxLength <= 0 || s.multiline)
            continue;
        auto* box = tab_->findChild<QLineEdit*>(s.objectName());
        if (!box)
            continue;
        const QString widest(s.maxLength, u'8');
        box->setText(widest);
        if (QFontMetrics(box->font()).horizontalAdvance(widest) > BoxRoom(*box)) {
            EXPECT_EQ(ui::ShownToolTip(*box), widest) << s.objectName().toStdString() << " (" << s.column.toStdString() << ")";
        }
        EXPECT_EQ(box->toolTip(), s.column) << "the column stays the box's own tooltip";
        box->setText(QString());
        EXPECT_EQ(ui::ShownToolTip(*box), s.column) << s.objectName().toStdString();
    }
    for (const auto& [column, value] : {std::pair{"计算面积", "7.7043"}, std::pair{"坑道掘进", "4543.75"},
                                        std::pair{"总进尺", "11001.15"}, std::pair{"矿权最高标高", "-1250.55"}})
        for (const editor::ControlEntry& s : editor::FormControls())
            if (const auto* box = tab_->findChild<QLineEdit*>(s.objectName()); box && s.column == QString::fromUtf8(column)) {
                EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(QString::fromUtf8(value)), BoxRoom(*box))
                    << column << ": " << value;
            }
}

// Every one-line box of the four pages shows the widest value of its column whole, at 96 dpi in the
// face the program draws it with.
TEST_F(ReadableTextTest, EveryBoxOfTheFormShowsTheWidestValueOfItsColumn)
{
    QStringList units;
    for (int i = 0; i < TabParts(tab_).List2->count(); ++i)
        units << TabParts(tab_).List2->item(i)->text();
    ASSERT_FALSE(units.isEmpty());
    QStringList cut;
    int checked = 0;
    for (const editor::ControlEntry& s : editor::FormControls()) {
        const QStringList values = testing_support::WidestValues(s, units);
        if (values.isEmpty())
            continue;
        const auto* box = tab_->findChild<QLineEdit*>(s.objectName());
        ASSERT_NE(box, nullptr) << s.objectName().toStdString();
        for (const QString& value : values) {
            const int need = QFontMetrics(box->font()).horizontalAdvance(value);
            if (need > BoxRoom(*box))
                cut << QStringLiteral("%1 (%2, page %3): \"%4\" needs %5 px, the box gives %6")
                           .arg(s.objectName(), s.column)
                           .arg(s.page)
                           .arg(value)
                           .arg(need)
                           .arg(BoxRoom(*box));
            ++checked;
        }
    }
    EXPECT_GE(checked, 90);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

// No caption of the four pages (labels, wrapped or not, and check boxes) is struck by a ruled line or
// the edge of a shape or group frame, nor covered by a box, a combo or a check box beside it; and none
// is cut at its own edges.
TEST_F(ReadableTextTest, NoCaptionOfTheFormIsStruckOrCovered)
{
    QStringList struck;
    int checked = 0;
    for (int page = 0; page < 4; ++page) {
        QWidget* knpic = TabParts(tab_).KNPIC[static_cast<size_t>(page)];
        knpic->show();
        QApplication::processEvents();
        // What is drawn of the page's lines, shapes and group frames, one pixel thick, in the page's
        // coordinates.
        std::vector<std::pair<QString, QRect>> rules;
        std::vector<std::pair<QString, QRect>> boxes;
        for (const editor::ControlEntry& s : editor::FormControls()) {
            if (s.page != page)
                continue;
            QWidget* w = tab_->findChild<QWidget*>(s.objectName());
            ASSERT_NE(w, nullptr) << s.objectName().toStdString();
            const QRect g(w->mapTo(knpic, QPoint(0, 0)), w->size());
            if (s.kind == editor::ControlKind::Line) {
                rules.emplace_back(s.objectName(), g);
            } else if (s.kind == editor::ControlKind::Shape || s.kind == editor::ControlKind::Frame) {
                rules.emplace_back(s.objectName() + QStringLiteral(" top"), QRect(g.left(), g.top(), g.width(), 1));
                rules.emplace_back(s.objectName() + QStringLiteral(" bottom"), QRect(g.left(), g.bottom(), g.width(), 1));
                rules.emplace_back(s.objectName() + QStringLiteral(" left"), QRect(g.left(), g.top(), 1, g.height()));
                rules.emplace_back(s.objectName() + QStringLiteral(" right"), QRect(g.right(), g.top(), 1, g.height()));
            } else if (w->isVisibleTo(knpic) && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                                 qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractButton*>(w))) {
                boxes.emplace_back(s.objectName(), g);
            }
        }
        for (const editor::ControlEntry& s : editor::FormControls()) {
            if (s.page != page || s.caption.trimmed().isEmpty())
                continue;
            QWidget* w = tab_->findChild<QWidget*>(s.objectName());
            if (!w || !w->isVisibleTo(knpic))
                continue;
            const QPoint origin = w->parentWidget()->mapTo(knpic, QPoint(0, 0));
            const QRect own(w->mapTo(knpic, QPoint(0, 0)), w->size());
            const QFontMetrics fm(w->font());
            QRect ink; // where the caption is drawn, in the page's coordinates
            if (const auto* label = qobject_cast<const QLabel*>(w)) {
                if (label->wordWrap()) {
                    const QRect room = label->contentsRect();
                    ink = fm.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text())
                              .translated(own.topLeft())
                              .adjusted(1, 1, -1, -1);
                } else {
                    ink = testing_support::LabelInkRect(label).translated(origin);
                }
            } else if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
                QStyleOptionButton opt;
                opt.initFrom(check);
                opt.text = check->text();
                const QRect text = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check);
                const QRect line = QStyle::alignedRect(check->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                                       QSize(fm.horizontalAdvance(check->text()), fm.height()), text);
                const QRect tight = fm.tightBoundingRect(check->text());
                const int baseline = line.top() + fm.ascent();
                ink = QRect(QPoint(line.left(), baseline + tight.top()), QPoint(line.right(), baseline + tight.bottom()))
                          .translated(own.topLeft());
            } else {
                continue;
            }
            ++checked;
            const QString name = QStringLiteral("page %1 %2 \"%3\"").arg(page).arg(s.objectName(), s.caption);
            // A pixel of rounding either way is no cut.
            if (!own.adjusted(0, -1, 0, 1).contains(ink))
                struck << name + QStringLiteral(" is cut at its edge (text %1,%2 %3x%4 in %5,%6 %7x%8)")
                                     .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                     .arg(own.x()).arg(own.y()).arg(own.width()).arg(own.height());
            for (const auto& [rule, drawn] : rules)
                if (drawn.intersects(ink))
                    struck << name + QStringLiteral(" is struck by ") + rule;
            for (const auto& [box, place] : boxes)
                if (box != s.objectName() && place.intersects(ink.adjusted(1, 1, -1, -1)))
                    struck << name + QStringLiteral(" is covered by ") + box;
        }
        knpic->hide();
    }
    EXPECT_GE(checked, 200);
    EXPECT_TRUE(struck.isEmpty()) << struck.join(u'\n').toStdString();
}

// The code browser's codes and column names, each in its column.
TEST_F(ReadableTextTest, TheCodeBrowserShowsItsCodesAndColumnNamesWhole)
{
    FrmCode browser;
    browser.Form_Load();
    auto* grid = browser.findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    for (const QString& table : code_browser::CodeTableNames()) {
        if (table == QStringLiteral("cb09"))
            continue; // its one column holds the names of ore-bearing horizons, no codes
        browser.ShowCodeTable(table);
        EXPECT_EQ(grid->textElideMode(), Qt::ElideNone);
        const QHeaderView& top = *grid->horizontalHeader();
        const int margin = top.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &top);
        QString widest;
        for (int r = 1; r < browser.Rows(); ++r)
            if (const QString code = browser.TextMatrix(r, 1); code.size() > widest.size())
                widest = code;
        const int room = grid->columnWidth(0) - 1 - 2 * ui::WholeTextDelegate::kMargin;
        EXPECT_LE(QFontMetrics(grid->font()).horizontalAdvance(widest), room)
            << table.toStdString() << ": " << widest.toStdString();
        for (int c = 1; c < browser.Cols(); ++c) {
            const QString name = browser.TextMatrix(0, c);
            EXPECT_LE(QFontMetrics(top.font()).horizontalAdvance(name) + 2 * margin, top.sectionSize(c - 1))
                << table.toStdString() << ": " << name.toStdString();
        }
    }
}

// The registration list shows a whole 13-digit number in the font it draws with.
TEST_F(ReadableTextTest, TheListShowsAWholeRegistrationNumber)
{
    const QString number = QStringLiteral("1530423092001");
    MAINBAS::vars.AdoConn->insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), db::Value(number)}});
    MAINBAS::vars.AdoConn->insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), db::Value(number)}});
    tab_->navigation().cobNavigate_Click();
    editor::NavTreeView& list = *tab_->navigation().TvmDataList;
    const int node = tab_->navigation().listTree().tree().find(number);
    ASSERT_NE(node, 0);
    const QModelIndex index = list.navModel()->indexOf(node);
    EXPECT_EQ(list.textElideMode(), Qt::ElideNone);
    EXPECT_GE(list.visualRect(index).width(), QFontMetrics(list.font()).horizontalAdvance(number));
}

TEST(ReadableText, GridsAndTreesNeverShortenATextWithAnEllipsis)
{
    editor::NavTreeModel model;
    const QString number = QStringLiteral("1530423092001");
    model.add(0, number, number, number);
    editor::NavTreeView tree;
    tree.setNavModel(&model);
    tree.resize(40, 100);
    tree.show();
    EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);
    EXPECT_GE(tree.columnWidth(0), QFontMetrics(tree.font()).horizontalAdvance(QStringLiteral("1530423092001")));
    EXPECT_EQ(ui::CellDisplayText(QStringLiteral("储量\r单位")), QStringLiteral("储量\n单位"));
}

} // namespace
