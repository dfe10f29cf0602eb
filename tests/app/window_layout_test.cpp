// Every window of the program as a clerk sees it at 96 dpi with the installed fonts: each control
// inside its window, each caption whole in its control, and every list of registration numbers
// showing whole numbers and whole "名称(代码)" of regions without scrolling sideways.
#include "db.h"
#include "fake_main_window.h"
#include "frm_kszl.h"
#include "frm_main.h"
#include "frm_zycl.h"
#include "main_window_port.h"
#include "nav_tree.h"
#include "program.h"
#include "nav_tree_view.h"
#include "navigate.h"
#include "new_tab_test_access.h"
#include "program_state.h"
#include "region_picker.h"
#include "qt_dialogs.h"
#include "label_ink.h"
#include "test_support.h"
#include "upgrade_progress.h"
#include "window_registration.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QtMath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// checkList measures only rows whose text equals one of these three, so they must match what SetUp
// stores and what the lists print for region 110101.
const QString kNumber = QStringLiteral("1653225992001");
const QString kCounty = QStringLiteral("东城区(110101)");
const QString kCountyName = QStringLiteral("东城区"); // the region pickers show names alone

// Answers every question with its cancelling button and every picker with nothing.
class QuietDialogs : public ui::Dialogs {
public:
    // Installs itself for its whole life and puts the former dialogs back at the end, so no
    // message box can stop the test and wait for a click.
    QuietDialogs() : previous_(ui::SetDialogs(this)) {}
    ~QuietDialogs() override { ui::SetDialogs(previous_); }
    int msgBox(const QString&, int style, const QString&) override
    {
        // Yes/No has no Cancel and OK-only has nothing but OK, so these two get their own answer.
        // Other button sets get Cancel.
        switch (ui::ButtonsOf(style)) {
        case ui::vbYesNo:
            return ui::vbNo;
        case ui::vbOKOnly:
            return ui::vbOK;
        default:
            return ui::vbCancel;
        }
    }
    QString openFile(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }

private:
    ui::Dialogs* previous_;
};

QString Describe(const QWidget* w)
{
    // Controls without an object name are reported by their class, so that a problem line still
    // says what kind of control it means.
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return name;
}

// The widgets whose inside is Qt's own business (scroll areas, combos, buttons, boxes).
bool IsLeaf(const QWidget* w)
{
    // The walk does not descend into these. Plain frames and group boxes are not listed, so their
    // children are checked one by one.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QLabel*>(w);
}

// Walks a window's controls and collects problems as text instead of failing at once, so one run
// reports all of them. checkContained is the entry for a whole window and calls the other checks;
// checkList can also be called alone for one list. shown_ keeps which sample texts were found, so
// a caller can tell an empty list from a good one.
class LayoutChecker {
public:
    // The editor's pages copy the paper form, whose captions stand close to their boxes by design:
    // there the captions' own checks are left out.
    explicit LayoutChecker(QString window, bool captionsApart = true)
        : window_(std::move(window)), captionsApart_(captionsApart) {}

    // Every visible control of `root` inside `root`'s client rectangle and inside its own parent.
    void checkContained(QWidget* root, const std::function<bool(const QWidget*)>& skip = {})
    {
        const QRect client = root->rect();
        // A std::function, so that the lambda can call itself for nested containers.
        const std::function<void(QWidget*)> walk = [&](QWidget* parent) {
            // Direct children only, level by level, so each control is compared with its own
            // parent and a skipped one takes its whole subtree with it.
            for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // isVisibleTo(root) asks whether the control would show if root did, so hidden
                // ancestors above root do not matter. Top-level windows have their own coordinates
                // and are passed over.
                if (c->isWindow() || !c->isVisibleTo(root) || (skip && skip(c)))
                    continue;
                const QRect inRoot(c->mapTo(root, QPoint(0, 0)), c->size());
                // The parent is tested only when the control lies inside the window, so one
                // control gives at most one message here. For direct children of root the two
                // tests would be the same.
                if (!client.contains(inRoot))
                    fail(c, QStringLiteral("lies outside the window (%1 in %2)").arg(rectText(inRoot), rectText(client)));
                else if (parent != root && !parent->rect().contains(c->geometry()))
                    fail(c, QStringLiteral("is cut by %1 (%2 in %3)")
                                .arg(Describe(parent), rectText(c->geometry()), rectText(parent->rect())));
                checkText(c);
                checkCrossings(c);
                if (auto* box = qobject_cast<QPlainTextEdit*>(c))
                    checkWholeLines(box);
                // Leaves are not entered, but a leaf that is an item view has its rows checked. A
                // table is such a view too, so it gets both checkList and checkGrid.
                if (!IsLeaf(c))
                    walk(c);
                else if (auto* view = qobject_cast<QAbstractItemView*>(c))
                    checkList(view);
                if (auto* grid = qobject_cast<QTableView*>(c))
                    checkGrid(grid);
            }
        };
        walk(root);
    }

    // Where a group box draws its title or its frame.
    static QRect GroupPart(const QGroupBox* group, QStyle::SubControl part)
    {
        // The option is filled by hand because the group box's own initStyleOption() is protected.
        // Title and alignment must be set, as the style places the label by them.
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = group->alignment();
        return group->style()->subControlRect(QStyle::CC_GroupBox, &opt, part, group);
    }

    // A caption that fits its control's content rectangle.
    void checkText(QWidget* w)
    {
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Rich text is left out, since measuring the raw string would count its markup as
            // text.
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                return;
            // The room is what the frame and the label's margin leave: a label 100 wide with no
            // frame and a margin of 2 has 96.
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                               -label->margin());
            if (label->wordWrap()) {
                // The width is fixed and the height practically unlimited, so the text wraps to as
                // many lines as it needs. A single word too long to wrap shows up as excess width.
                const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
                if (need.height() > room.height() || need.width() > room.width())
                    fail(w, QStringLiteral("cuts its wrapped text \"%1\"").arg(label->text()));
            } else if (fm.horizontalAdvance(label->text()) > room.width()) {
                fail(w, QStringLiteral("cuts its text \"%1\" (%2 > %3)")
                            .arg(label->text())
                            .arg(fm.horizontalAdvance(label->text()))
                            .arg(room.width()));
            }
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            // The contents rectangle is what remains beside the indicator, so the full width of
            // the control would be too generous a measure.
            QStyleOptionButton opt;
            opt.initFrom(check);
            opt.text = check->text();
            fits(w, check->text(), w->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, w).width());
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(radio);
            opt.text = radio->text();
            fits(w, radio->text(), w->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, w).width());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // A button with an icon shares its room between icon and text, so the plain text
            // measure does not apply to it.
            if (!button->icon().isNull() || button->text().isEmpty())
                return;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            const QRect contents = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w);
            // The ampersand marks the shortcut key and is not drawn: "(&P)" is measured as "(P)".
            // The text is copied first because remove() changes the string in place.
            fits(w, QString(button->text()).remove(u'&'), contents.width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty())
                return;
            const QRect label = GroupPart(group, QStyle::SC_GroupBoxLabel);
            // Two ways to be cut: the title's rectangle reaches the right edge of the box, or the
            // style gave it less width than the text needs.
            if (label.right() >= group->width() || fm.horizontalAdvance(group->title()) > label.width())
                fail(w, QStringLiteral("cuts its title \"%1\"").arg(group->title()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            checkCombo(combo);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // A tab's rectangle includes the style's padding, so it is added to the text: 48
            // pixels of text and 24 of padding need a tab of 72.
            const int space = w->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, w);
            for (int i = 0; i < tabs->count(); ++i)
                if (fm.horizontalAdvance(tabs->tabText(i)) + space > tabs->tabRect(i).width())
                    fail(w, QStringLiteral("cuts its tab \"%1\"").arg(tabs->tabText(i)));
        }
    }

    static QRect InkRect(const QLabel* label) { return testing_support::LabelInkRect(label); }

    // What a clerk sees struck through or covered: a label's text cut at its top or bottom edge or
    // touched by another control, a group box's frame line through a control or the text of one of
    // its labels, and a grid sticking out of the frame drawn around it.
    void checkCrossings(QWidget* w)
    {
        // All comparisons are between siblings, whose geometry is given in the coordinates of this
        // common parent.
        QWidget* parent = w->parentWidget();
        if (!parent)
            return;
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool hasText = captionsApart_ && label && !label->text().isEmpty() && label->textFormat() != Qt::RichText &&
                             !Qt::mightBeRichText(label->text()) && !label->wordWrap() && label->pixmap().isNull();
        // Left empty for anything but a plain one-line caption; the uses below ask hasText first.
        const QRect ink = hasText ? InkRect(label) : QRect();
        // A pixel of rounding either way is no cut.
        if (hasText && !w->geometry().adjusted(0, -1, 0, 1).contains(ink))
            fail(w, QStringLiteral("cuts the top or bottom of \"%1\" (text %2 in %3)")
                        .arg(label->text(), rectText(ink), rectText(w->geometry())));
        for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == w || other->isWindow() || !other->isVisible())
                continue;
            const auto* otherLabel = qobject_cast<const QLabel*>(other);
            // Lists and trees left out: the drop-down ones open over the captions by design.
            const bool control = qobject_cast<const QLineEdit*>(other) || qobject_cast<const QComboBox*>(other) ||
                                 qobject_cast<const QAbstractButton*>(other) || qobject_cast<const QAbstractSpinBox*>(other) ||
                                 (qobject_cast<const QAbstractScrollArea*>(other) && !qobject_cast<const QListView*>(other) &&
                                  !qobject_cast<const QTreeView*>(other)) ||
                                 (otherLabel && !otherLabel->text().isEmpty() && !otherLabel->wordWrap() &&
                                  otherLabel->pixmap().isNull());
            if (hasText && control) {
                // Another label counts by its drawn text only, as the blank part of its rectangle
                // covers nothing. Other controls count with their whole rectangle.
                const QRect otherInk = otherLabel ? InkRect(otherLabel) : other->geometry();
                // The ink is shrunk by a pixel on each side, so neighbours that only meet at the
                // edge pass. Ink from x 10 to 29 is tested as 11 to 28.
                if (otherInk.intersects(ink.adjusted(1, 1, -1, -1)))
                    fail(w, QStringLiteral("has \"%1\" touched by %2").arg(label->text(), Describe(other)));
            }
            // A grid inside a drawn box stays inside it.
            const auto* box = qobject_cast<const QFrame*>(other);
            // The top left corner decides whether the grid belongs to this frame. A grid that
            // starts outside it is not judged, one that starts inside must end inside. Labels and
            // scroll areas are frames by class, so they are excluded by name.
            if (qobject_cast<QAbstractScrollArea*>(w) && box && !qobject_cast<const QAbstractScrollArea*>(box) &&
                !qobject_cast<const QLabel*>(box) && box->frameShape() == QFrame::Box &&
                box->geometry().contains(w->geometry().topLeft()) && !box->geometry().contains(w->geometry()))
                fail(w, QStringLiteral("sticks out of the frame %1 (%2 in %3)")
                            .arg(Describe(other), rectText(w->geometry()), rectText(other->geometry())));
        }
        // The frame line of a titled group box runs along the top of its frame; its title stands on it.
        // Only what is drawn counts: a plain container inside the frame draws no line of its own.
        if (auto* group = qobject_cast<QGroupBox*>(parent); group && !group->title().isEmpty() && (IsLeaf(w) || hasText)) {
            // Frame and title come from the style, in the group box's own coordinates, which are
            // also those of its child's geometry.
            const QRect frame = GroupPart(group, QStyle::SC_GroupBoxFrame);
            const QRect title = GroupPart(group, QStyle::SC_GroupBoxLabel);
            // A caption counts by its drawn text. A label whose caption checks are off is still a
            // leaf and counts with its whole rectangle.
            const QRect drawn = hasText ? ink : w->geometry();
            // The line lies at frame.top(). With the line at y 8, a control from 5 to 24 is struck
            // through and one from 9 to 28 is clear. The title is tested only when the line does
            // not already cross.
            if (drawn.top() <= frame.top() && drawn.bottom() >= frame.top())
                fail(w, QStringLiteral("is struck through by the frame line of %1 (%2, line at y %3)")
                            .arg(Describe(group), rectText(drawn))
                            .arg(frame.top()));
            else if (drawn.intersects(title))
                fail(w, QStringLiteral("touches the title of %1").arg(Describe(group)));
        }
    }

    // A multi-line box of a fixed height shows whole lines, never the top of a line it cannot show.
    void checkWholeLines(QPlainTextEdit* box)
    {
        // Rounded up, so a fractional line height is never taken for less than it needs.
        const int line = qCeil(QFontMetricsF(box->font()).lineSpacing());
        // The document keeps its margin above and below the text, so both are taken off the
        // viewport.
        const int room = box->viewport()->height() - 2 * qCeil(box->document()->documentMargin());
        const int part = room % line;
        if (room >= line && part > 2)
            fail(box, QStringLiteral("shows %1 pixels of line %2 (room %3, lines of %4)").arg(part).arg(room / line + 1).arg(room).arg(line));
    }

    // Each item fits the combo's edit field and its drop-down list shows it whole.
    void checkCombo(QComboBox* combo)
    {
        // Whether the combo is editable changes the field the style returns, so it is set before
        // asking for the rectangle. That field already leaves out the arrow.
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        // The editable box's line edit keeps 2 pixels inside; the plain combo draws from the field's edge.
        const int room = field.width() - (combo->isEditable() ? 4 : 0);
        const QFontMetrics fm(combo->font());
        // Every item is measured, not just the current one, since the user may pick any of them.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            if (fm.horizontalAdvance(text) > room)
                fail(combo, QStringLiteral("cuts its item \"%1\" (%2 > %3)").arg(text).arg(fm.horizontalAdvance(text)).arg(room));
            // Matters only if the list shortens its texts. 8 pixels of the list's width are set
            // aside around the text.
            if (combo->view()->textElideMode() != Qt::ElideNone &&
                QFontMetrics(combo->view()->font()).horizontalAdvance(text) > combo->view()->viewport()->width() - 8)
                fail(combo, QStringLiteral("shortens \"%1\" in its list").arg(text));
        }
    }

    // A grid laid out to show all its columns keeps the last one clear of its vertical scroll bar,
    // whether that shows or not. (A grid wider than its view scrolls sideways by design.)
    void checkGrid(QTableView* grid)
    {
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        // A stretched last column takes whatever width is left, so the sum of the column widths
        // says nothing there.
        if (columns == 0 || grid->horizontalHeader()->stretchLastSection())
            return;
        int width = 0;
        for (int c = 0; c < columns; ++c)
            width += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        // isHidden() asks for the header's own setting, so its width counts even if some ancestor
        // is not showing.
        if (!grid->verticalHeader()->isHidden())
            width += grid->verticalHeader()->width();
        // The bar's width is reserved even while it is hidden, because more rows would bring it
        // up. Only a bar switched off for good needs none.
        const int scrollBar = grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                  ? 0
                                  : grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid->verticalScrollBar());
        const int inside = grid->width() - 2 * grid->frameWidth();
        // Only the band between the two limits is a problem. With 300 inside and a bar of 16 the
        // limit is 284: 290 fits until the bar covers it and fails, 280 passes, and 310 scrolls
        // sideways anyway.
        if (width <= inside && width > inside - scrollBar)
            fail(grid, QStringLiteral("puts its last column under its scroll bar (%1 > %2)").arg(width).arg(inside - scrollBar));
    }

    // Registration numbers and regions' "名称(代码)" whole, without scrolling sideways.
    void checkList(QAbstractItemView* view)
    {
        // Walks column 0 of the model depth first. A view without a model has nothing to check.
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex index = model->index(r, 0, parent);
                const QString text = index.data().toString();
                if (text == kNumber || text == kCounty || text == kCountyName) {
                    // A row under a collapsed parent has no rectangle, so all its ancestors are
                    // opened first. Plain lists have no levels to open.
                    if (auto* tree = qobject_cast<QTreeView*>(view))
                        for (QModelIndex p = parent; p.isValid(); p = p.parent())
                            tree->expand(p);
                    view->scrollTo(index);
                    // scrollTo() may also move the view sideways. It is set back to the left edge
                    // because the text must be whole without that, and events are processed so the
                    // layout settles before measuring.
                    view->horizontalScrollBar()->setValue(0);
                    QApplication::processEvents();
                    const QRect item = view->visualRect(index);
                    // Qt's styles keep the focus frame margin plus one pixel on each side of an
                    // item's text. Text of 91 with a focus margin of 2 needs 91 + 2 * 3 = 97.
                    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
                    const int need = QFontMetrics(view->font()).horizontalAdvance(text) + 2 * margin;
                    // The room the text keeps once the vertical scroll bar shows.
                    const int viewport = view->viewport()->width() - (view->verticalScrollBar()->isVisible() ? 0 : scrollBar);
                    // Shortening must be off, the item must be wide enough, and the text must end
                    // inside the viewport. The last test includes item.left(), so a tree's
                    // indentation counts.
                    if (view->textElideMode() != Qt::ElideNone || item.width() < need || item.left() + need > viewport)
                        fail(view, QStringLiteral("cuts \"%1\" (item %2, needs %3, viewport %4)")
                                       .arg(text, rectText(item))
                                       .arg(need)
                                       .arg(viewport));
                    // Recorded even when the text is cut, so that a caller's test for presence and
                    // the list of problems stay separate findings.
                    shown_ << text;
                }
                if (model->hasChildren(index))
                    walk(index);
            }
        };
        walk(QModelIndex());
    }

    void fits(QWidget* w, const QString& text, int room)
    {
        // Text that needs exactly the room it has passes.
        const int need = QFontMetrics(w->font()).horizontalAdvance(text);
        if (need > room)
            fail(w, QStringLiteral("cuts \"%1\" (%2 > %3)").arg(text).arg(need).arg(room));
    }

    // Only records. The window's name comes first, because the problems of all windows end up in
    // one list.
    void fail(const QWidget* w, const QString& what) { problems_ << window_ + u' ' + Describe(w) + u' ' + what; }
    static QString rectText(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // Both accessors return references into the checker, so callers copy the contents out before
    // it goes out of scope.
    const QStringList& problems() const { return problems_; }
    const QSet<QString>& shown() const { return shown_; }

private:
    QString window_;
    bool captionsApart_ = true;
    QStringList problems_;
    QSet<QString> shown_;
};

// Gives each window the conditions it needs to open: the form font, a database with registrations,
// the registered windows and a main window.
class WindowLayoutTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The checks compare text widths in pixels, which mean little in another font, so the test
        // is skipped before any set-up is done.
        if (!QFontDatabase::families().contains(QStringLiteral("AR PL UMing CN")))
            GTEST_SKIP() << "fonts-arphic-uming is not installed";
        ProgramFolderTest::SetUp();
        // Saved before UseFormFont() changes the font of the whole application; TearDown sets it
        // back for the tests that follow.
        appFont_ = QApplication::font();
        ui::UseFormFont(); // as the programs' start does
        openRegistrationDb();
        program::SetNow(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        // Two numbers share region 110101 and one mining area. The first is the number that the
        // lists are searched for.
        store(kNumber, 110101, QStringLiteral("110101001"), QStringLiteral("新疆维吾尔自治区国土资源厅勘查矿区"));
        store(QStringLiteral("1653225992002"), 110101, QStringLiteral("110101001"), QStringLiteral("新疆维吾尔自治区国土资源厅勘查矿区"));
        // Enough numbers that every list scrolls down.
        for (int i = 0; i < 40; ++i)
            store(QStringLiteral("11101022%1").arg(22100 + i), 110102, QStringLiteral("110102002"), QStringLiteral("西城矿区"));
        // Fills the registry whose names the test goes through to open the windows one by one.
        RegisterAllWindows();
        main_ = std::make_unique<testing_support::FakeMainWindow>();
        main_->show();
        ui::SetMainWidget(main_.get());
    }
    void TearDown() override
    {
        QApplication::setFont(appFont_);
        // The opener refers to local variables of the test, so it is removed here as well in case
        // the test ended early.
        ui::SetModalOpener({});
        // The global pointer is cleared before the window it points to is destroyed.
        ui::SetMainWidget(nullptr);
        main_.reset();
        shell::Windows().clear();
        ProgramFolderTest::TearDown();
    }
    void store(const QString& number, int64_t region, const QString& areaNumber, const QString& areaName)
    {
        db::Connection& conn = *MAINBAS::vars.AdoConn;
        // The same number goes into both tables and ties the two rows together. Region and mining
        // area are stored only in the second one.
        const db::Value n(number);
        conn.insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), n}});
        conn.insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), n},
                                              {QStringLiteral("行政区代码"), db::Value(region)},
                                              {QStringLiteral("矿区编号"), db::Value(areaNumber)},
                                              {QStringLiteral("矿区名称"), db::Value(areaName)}});
    }
    // Shows the window as the program does and checks it.
    void check(const QString& name, QWidget& window, LayoutChecker& checker)
    {
        window.show();
        // Lets the show and layout events run, as sizes are not final before that.
        QApplication::processEvents();
        // The region pickers fill their drop-down tree at the press of their "..." button.
        if (auto* pick = window.findChild<QPushButton*>(QStringLiteral("Command1")); pick && pick->text() == QStringLiteral("..."))
            pick->click();
        QApplication::processEvents();
        // The drop-down trees and lists hidden until asked for are checked open.
        QList<QAbstractItemView*> dropDowns;
        // Takes views that are hidden themselves and already hold rows. The list inside a combo
        // box is left out; checkCombo measures that one.
        for (QAbstractItemView* v : window.findChildren<QAbstractItemView*>())
            if (v->isHidden() && v->model() && v->model()->rowCount() > 0 && !v->parentWidget()->inherits("QComboBoxPrivateContainer")) {
                v->show();
                dropDowns << v;
            }
        QApplication::processEvents();
        checker.checkContained(&window);
        // Only the views opened here are hidden again, so the window goes back to the state its
        // own code expects.
        for (QAbstractItemView* v : dropDowns)
            v->hide();
        (void)name;
    }

    std::unique_ptr<testing_support::FakeMainWindow> main_;
    // Lives as long as the fixture, so it also answers questions asked during SetUp and TearDown.
    QuietDialogs quiet_;
    QFont appFont_;
};

TEST_F(WindowLayoutTest, EveryWindowHoldsItsControlsAndShowsItsTextsWhole)
{
    // Findings from all windows are gathered here and asserted once at the end. shownIn holds
    // entries such as "DataExport:1653225992001", window and text in one key.
    QStringList problems;
    QSet<QString> shownIn;
    QStringList opened;
    // Opens a window by name and checks it from inside the modal opener, that is, at the moment
    // the program would wait for the user.
    const auto checkDialog = [&](const QString& name) {
        // Stays false for a name that runs without opening a modal dialog, so opened lists only
        // the dialogs that were really checked.
        bool modal = false;
        ui::SetModalOpener([&](QDialog& dialog) {
            modal = true;
            LayoutChecker checker(name);
            check(name, dialog, checker);
            problems << checker.problems();
            for (const QString& s : checker.shown())
                shownIn << name + u':' + s;
            // Hides the dialog and answers as if it had been cancelled, so the calling code goes
            // on without acting on any input.
            dialog.hide();
            return int(QDialog::Rejected);
        });
        // The query dialog is opened through the editor's own function with a fresh state, not
        // through the registry.
        if (name == QStringLiteral("FrmQuery"))
            editor::QueryDialog()(editor::ProcessQueryState());
        else
            shell::Windows().open(name);
        // Removed after each window, as the lambda refers to the local modal and name of this
        // call.
        ui::SetModalOpener({});
        if (modal)
            opened << name;
    };
    // Going by the registry means that a newly registered window is checked without adding it
    // here.
    for (const QString& name : shell::Windows().names()) {
        if (name.startsWith(QStringLiteral("RunDataCheck")) || name == QStringLiteral("NewTab"))
            continue; // procedures, and the editor below
        checkDialog(name);
    }
    checkDialog(QStringLiteral("FrmQuery"));
    // Without this, a window that failed to open would pass unnoticed, because nothing would have
    // been checked.
    for (const char* expected : {"DataExport", "DataImport", "DataExportXzq", "DataImportXzq", "DataDelete", "DBDelete",
                                 "FrmCheckData", "DataCheck", "FrmPara", "FrmSysView", "FrmCode", "FrmPrintMany", "FrmQuery",
                                 "FrmEditOver"})
        EXPECT_TRUE(opened.contains(QString::fromUtf8(expected))) << expected << " did not open";

    // The reserve dialogs the reserve-row editors open.
    {
        // Built directly with an empty context and shown without a modal loop, so it is checked in
        // place.
        FrmZycl zycl(reserves::ReserveContext{});
        LayoutChecker checker(QStringLiteral("FrmZycl"));
        check(QStringLiteral("FrmZycl"), zycl, checker);
        problems << checker.problems();
        FrmKszl kszl(reserves::ReserveContext{});
        LayoutChecker kszlChecker(QStringLiteral("FrmKszl"));
        check(QStringLiteral("FrmKszl"), kszl, kszlChecker);
        problems << kszlChecker.problems();
    }

    // The upgrade tool's window.
    {
        Frm_Main upgrade;
        LayoutChecker checker(QStringLiteral("Frm_Main"));
        check(QStringLiteral("Frm_Main"), upgrade, checker);
        problems << checker.problems();
        // Its progress window, as a run shows it.
        UpgradeProgress progress(&upgrade);
        LayoutChecker progressChecker(QStringLiteral("upgradeProgress"));
        check(QStringLiteral("upgradeProgress"), progress, progressChecker);
        problems << progressChecker.problems();
    }

    // The editor: its frame in each navigation mode, and its four pages.
    NewTab::Open();
    NewTab* tab = NewTab::instance();
    // Fatal, because everything below works through this pointer.
    ASSERT_NE(tab, nullptr);
    QApplication::processEvents();
    for (int mode = 0; mode < 4; ++mode) {
        // The index is set in code and the click handler then called directly, so each mode is
        // really entered.
        tab->navigation().cobNavigate->setCurrentIndex(mode);
        tab->navigation().cobNavigate_Click();
        if (mode >= 2) {
            // A county's registrations.
            const int county = tab->navigation().regionTree().tree().find(QStringLiteral("C110101"));
            // A result of 0 means that the county's node was not found; selecting it would make no
            // sense.
            ASSERT_NE(county, 0);
            tab->navigation().regionTree().select(county);
            tab->navigation().TvDataList_NodeClick(county);
        }
        QApplication::processEvents();
        const QString name = QStringLiteral("NewTab mode ") + tab->navigation().cobNavigate->currentText();
        LayoutChecker checker(name, false);
        // The filter leaves out Pic1 and everything inside it. The KNPIC pages are checked further
        // down, each as a root of its own. The false above turns off the captions' checks.
        checker.checkContained(tab, [](const QWidget* w) { return w->objectName() == QStringLiteral("Pic1"); });
        // Either list may be hidden, and only a visible one has a layout worth measuring.
        for (editor::NavTreeView* list : {tab->navigation().TvDataList, tab->navigation().TvmDataList})
            if (list->isVisible())
                checker.checkList(list);
        problems << checker.problems();
        EXPECT_TRUE(checker.shown().contains(kNumber)) << name.toStdString() << ": no list shows " << kNumber.toStdString();
        // The modes from 2 on go by region, so the county must be readable beside the number.
        if (mode >= 2) {
            EXPECT_TRUE(checker.shown().contains(kCounty)) << name.toStdString();
        }
    }
    // The region picker of the cover, opened on its province and city.
    {
        // Set before the picker opens. 110000 is the province part of the sample county 110101.
        myvbs::vars.SysConfig.ProvinceCode = 110000;
        TabParts(tab).KNPIC[0]->show();
        tab->Command7_Click();
        ASSERT_NE(TabParts(tab).TreeView2, nullptr);
        // Runs at most once: the step sets the pointer to null, and an empty tree skips the body.
        for (QTreeWidgetItem* province = TabParts(tab).TreeView2->topLevelItem(0); province; province = nullptr) {
            province->setExpanded(true);
            // Opens the second level as well, so the counties below it are laid out.
            for (int i = 0; i < province->childCount(); ++i)
                province->child(i)->setExpanded(true);
        }
        LayoutChecker checker(QStringLiteral("NewTab region picker"));
        checker.checkList(TabParts(tab).TreeView2);
        problems << checker.problems();
        EXPECT_TRUE(checker.shown().contains(kCountyName)) << "the region picker shows no " << kCountyName.toStdString();
        // Closed again so that the page checks below do not meet an open tree.
        TabParts(tab).TreeView2->hide();
    }
    for (int page = 0; page < 4; ++page) {
        // Each page is its own root, so its controls are measured against the page and not the
        // whole editor window. It is shown first so that its layout is done.
        QWidget* knpic = TabParts(tab).KNPIC[static_cast<size_t>(page)];
        knpic->show();
        QApplication::processEvents();
        LayoutChecker checker(QStringLiteral("NewTab page %1").arg(page), false);
        checker.checkContained(knpic);
        problems << checker.problems();
    }

    // A list left empty has no cut text and would pass the layout checks, so the sample number
    // must have been seen in each of these windows.
    for (const char* where : {"DataExport", "DataDelete", "DataXmlExport", "FrmPrintMany"})
        EXPECT_TRUE(shownIn.contains(QString::fromUtf8(where) + u':' + kNumber)) << where << " lists no " << kNumber.toStdString();
    // These two pick regions by name alone, so the name without its code is looked for.
    for (const char* where : {"DataExportXzq", "DBDelete"})
        EXPECT_TRUE(shownIn.contains(QString::fromUtf8(where) + u':' + kCountyName)) << where << " shows no " << kCountyName.toStdString();
    // One assertion prints every problem of every window, one to a line.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace
