/*
 * Builds the registration editor window with its four pages and runs its layout, scrolling,
 * splitter, activation and closing. NewTab::Open puts one editor into an MDI frame and then calls
 * Form_Load, which sizes that frame and fills the lists, so it must come after the frame exists.
 * The constructor builds the navigation panel, the frame widgets and the pages in that order,
 * because each step uses widgets of the one before. Positions are kept in twips in pic3_,
 * tempPic_, pic1_ and pageOrigins_ and turned into pixels when a widget is placed. CurrentPage
 * selects the page that resizing, scrolling and focus work on.
 */
#include "new_tab.h"

#include "code_fillers.h"
#include "control_helpers.h"
#include "field_helpers.h"
#include "form_table.h"
#include "form_widgets.h"
#include "input_rules.h"
#include "long_run.h"
#include "main_window_port.h"
#include "navigate.h"
#include "page_services.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "record_state.h"
#include "run_pulse.h"
#include "page_controls.h"
#include "twips.h"
#include "ui_service.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QApplication>
#include <cstdlib>

namespace {

// Becomes null by itself when the editor is destroyed. closeEvent clears it earlier, so that Open
// builds a new editor instead of raising one whose frame is about to be deleted.
QPointer<NewTab> g_instance;

const QString kCaption = QStringLiteral("查明矿产资源储量登记书");
// The index is the page number, shared with kTabCaptions and KNPIC. Tab1_Click finds the page by
// comparing a tab's key with this array, so the arrays must keep the same order and length.
const char* kPageKeys[] = {"Cover", "First", "Scond", "Area_Range"};
const char* kTabCaptions[] = {"封 页", "第一页", "第二页", "坐 标"};

shell::MainWindowPort* mainWindow() { return shell::MainWindow(); }

// A page that fits gives a negative maximum; the bar then stays at 0, where the page stands.
void setScrollMax(QScrollBar* bar, int max) { bar->setRange(0, std::max(0, max)); }

} // namespace

NewTab::NewTab(QWidget* parent, editor::QueryState* query) : QWidget(parent)
{
    // Without a query from the caller the editor owns one of its own. A passed query is only
    // borrowed and must outlive the navigation panel, which keeps a reference to it.
    if (!query) {
        ownQuery_ = std::make_unique<editor::QueryState>();
        query = ownQuery_.get();
    }
    setObjectName(QStringLiteral("NewTab"));
    setWindowTitle(kCaption);
    setProperty("tag", QString::fromUtf8(editor::kSketchMapFrameTag));
    // Closing does not delete the editor itself: the MDI frame carries the delete-on-close flag
    // (see Open) and takes the editor with it as its child.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // First, because buildFrame asks the panel for its preferred width.
    buildNavigation(*query);
    buildFrame();
    buildPages();
    wireRegionPicker();
    g_instance = this;
}

NewTab::~NewTab()
{
    // Only the editor the shell holds at this moment reports its end. The same test stands in
    // Form_Unload; this one serves an editor destroyed without having been closed.
    if (shell::Editor() == this)
        shell::EditorClosed(CurrentRegNumber);
    // The panel holds the editor's query and the pages' grids and map hold the editor as their
    // pages: they go while the editor is whole, not after, when Qt deletes the children left.
    delete navigation_;
    navigation_ = nullptr;
    delete Pic1;
    Pic1 = nullptr;
}

NewTab* NewTab::instance() { return g_instance.data(); }

// Returns null for a name the form table did not create. A qobject_cast of that null is null
// again, so the members set in buildPages can be null and callers have to test them.
QWidget* NewTab::control(const QString& objectName) const
{
    const auto it = controls_.find(objectName);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* NewTab::page(int index) const
{
    return index >= 0 && index < static_cast<int>(KNPIC.size()) ? KNPIC[static_cast<size_t>(index)] : nullptr;
}

// Changes visibility only: CurrentPage and the scroll bars stay as they are, and the next
// ShowCurrentPage hides the page again unless it is the current one.
void NewTab::setPageShown(int index, bool shown)
{
    if (QWidget* p = page(index)) {
        p->setVisible(shown);
        Pic1->update();
    }
}

// Null for an index other than 0 and 1, and also when the form table has no such grid.
QTableWidget* NewTab::coordGrid(int index) const
{
    return index == 0 || index == 1 ? Area_Flex[static_cast<size_t>(index)] : nullptr;
}

QCheckBox* NewTab::degreesBox(int index) const
{
    return index == 0 || index == 1 ? Check1[static_cast<size_t>(index)] : nullptr;
}

QString NewTab::mapTag() const { return property("tag").toString(); }

void NewTab::syncRegMenu() { KCUTIL::SyncRegMenuWithToolbar(); }

// ---- Building the window

void NewTab::buildFrame()
{
    // The splitter bar between the navigation panel and the pages. It has no class of its own: its
    // mouse events are handled in eventFilter.
    TEMPPIC = new QWidget(this);
    TEMPPIC->setObjectName(QStringLiteral("TEMPPIC"));
    TEMPPIC->setCursor(Qt::SplitHCursor);
    TEMPPIC->installEventFilter(this);
    // The wheel over any control of the pages is seen before the control takes it (pageWheel).
    qApp->installEventFilter(new WheelFilter(*this));

    Tab1 = new QTabBar(this);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    for (int i = 0; i < 4; ++i) {
        Tab1->addTab(QString::fromUtf8(kTabCaptions[i]));
        Tab1->setTabData(i, QString::fromUtf8(kPageKeys[i]));
    }
    Tab1->installEventFilter(this);
    // Connected after the tabs are added: adding the first tab already makes it current and emits
    // this signal, and Tab1_Click would then run before the pages and scroll bars exist.
    connect(Tab1, &QTabBar::currentChanged, this, [this] { Tab1_Click(); });
    // A page chosen with the mouse takes the keys typed next: its first box gets the focus.
    connect(Tab1, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the strip beside the tabs reports index -1.
        if (index < 0)
            return;
        Tab1->setCurrentIndex(index); // shows the page now, before the strip does it on its own
        FocusFirstControlOfPage();
    });

    Pic1 = new QWidget(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->setAutoFillBackground(true);
    for (int i = 0; i < 4; ++i) {
        KNPIC[static_cast<size_t>(i)] = new QWidget(Pic1);
        QWidget* page = KNPIC[static_cast<size_t>(i)];
        page->setObjectName(QStringLiteral("KNPIC_%1").arg(i));
        page->setAutoFillBackground(true);
        page->setStyleSheet(QStringLiteral("QLineEdit, QPlainTextEdit { background: rgb(224,224,224); border: none; }"
                                           "QCheckBox { spacing: 2px; } QCheckBox::indicator { width: 10px; height: 10px; }"));
        // The form is laid out for 宋体 9 pt; a larger face would clip the captions of the groups.
        page->setFont(QFont(QStringLiteral("宋体"), 9));
        // The page size is fixed and does not follow the window; the scroll bars reach what does
        // not fit. At 15 twips to the pixel this is 550 by 600 pixels.
        page->resize(ui::TwipsToPixelsX(8250), ui::TwipsToPixelsY(9000));
        // An origin of 100 twips on both axes is the unscrolled position and corresponds to a
        // scroll value of 0.
        pageOrigins_[static_cast<size_t>(i)] = QPoint(100, 100);
    }
    KNPIC[3]->setToolTip(QStringLiteral("鼠标右键设置示意图"));

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        // Bar values are twips, so one step moves the page by 100. The range stays empty until
        // Form_Resize knows how much of the page is out of view.
        bar->setRange(0, 0);
        bar->setSingleStep(100);
        bar->setPageStep(1000);
        bar->installEventFilter(this);
    }
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    // Only the width matters here: frameInputs passes it to the layout, and Form_Resize replaces
    // the whole rectangle with the result.
    pic3_ = QRect(150, 50, navigation_->PreferredWidth(), 6000);
}

void NewTab::buildPages()
{
    const auto& entries = editor::FormControls();
    // Frames first: group members stand inside them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const editor::ControlEntry& s : entries) {
            const bool isFrame = s.kind == editor::ControlKind::Frame;
            // Pass 0 creates the frames and pass 1 everything else. A frame inside another frame
            // must follow it in the table, or it lands directly on the page.
            if ((pass == 0) != isFrame)
                continue;
            // A page number outside the range goes to the nearest page, so -1 gives page 0 and 7
            // gives page 3. A parent name that is not found leaves the control on the page itself.
            QWidget* parent = KNPIC[static_cast<size_t>(std::clamp(s.page, 0, 3))];
            if (!s.parent.isEmpty())
                if (QWidget* p = control(s.parent))
                    parent = p;
            QWidget* w = editor::NewPageControl(s, parent);
            controls_[s.objectName()] = w;
        }
    }
    // Collects the controls of one array in the order ArrayMembers gives. The element type of the
    // target list decides the cast, and a control that is missing or of another class is stored as
    // null, so that the later members keep their index.
    const auto members = [this](const char* array, auto& out) {
        using T = std::remove_pointer_t<typename std::decay_t<decltype(out)>::value_type>;
        for (const editor::ControlEntry* s : editor::ArrayMembers(QString::fromUtf8(array)))
            out.push_back(qobject_cast<T*>(control(s->objectName())));
    };
    members("Kn1Data", Kn1Data);
    members("Kn2Data", Kn2Data);
    members("Kn3Data", Kn3Data);
    members("Kn6Data", Kn6Data);
    members("Combo1", Combo1);
    members("Combo5", Combo5);
    // The groups Check11 to Check21 are stored under their array name; CheckGroups creates each
    // list when it is first asked for.
    for (int g = 11; g <= 21; ++g) {
        const QString name = QStringLiteral("Check%1").arg(g);
        members(name.toUtf8().constData(), CheckGroups[name]);
    }
    Kn7Data = control(QStringLiteral("Kn7Data"));
    Check1 = {qobject_cast<QCheckBox*>(control(QStringLiteral("Check1_0"))),
              qobject_cast<QCheckBox*>(control(QStringLiteral("Check1_1")))};
    Command2 = qobject_cast<QPushButton*>(control(QStringLiteral("Command2")));
    Command3 = qobject_cast<QPushButton*>(control(QStringLiteral("Command3")));
    Command4 = qobject_cast<QPushButton*>(control(QStringLiteral("Command4")));
    Command5 = qobject_cast<QPushButton*>(control(QStringLiteral("Command5")));
    Command7 = qobject_cast<QPushButton*>(control(QStringLiteral("Command7")));
    connect(Command2, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command2_Click(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Command3_Click(); }); });
    List1 = qobject_cast<QListWidget*>(control(QStringLiteral("List1")));
    List2 = qobject_cast<QListWidget*>(control(QStringLiteral("List2")));
    Area_Flex = {qobject_cast<QTableWidget*>(control(QStringLiteral("Area_Flex_0"))),
                 qobject_cast<QTableWidget*>(control(QStringLiteral("Area_Flex_1")))};
    THFLEX0 = qobject_cast<QTableWidget*>(control(QStringLiteral("THFLEX_0")));
    TBFLEX0 = qobject_cast<QTableWidget*>(control(QStringLiteral("TBFLEX_0")));

    // The focus chain follows the form's entry order, page after page; the pages not shown and the
    // hidden and disabled controls are passed over when the focus moves.
    std::vector<const editor::ControlEntry*> order;
    // A negative entry order keeps a control out of the chain built here.
    for (const editor::ControlEntry& s : entries)
        if (s.entryOrder >= 0 && control(s.objectName()))
            order.push_back(&s);
    // The page decides before the order within it: order 9 on page 0 comes before order 1 on page
    // 1. Entries with equal values keep their order in the table.
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return a->page != b->page ? a->page < b->page : a->entryOrder < b->entryOrder;
    });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(control(order[i - 1]->objectName()), control(order[i]->objectName()));
    // Walking backwards lets the earliest entry of a page be written last and so remain: for A, B,
    // C on one page the slot receives C, then B, then A. A page without entries keeps what the
    // slot held before.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->page >= 0 && (*it)->page < 4)
            firstEntry_[static_cast<size_t>((*it)->page)] = control((*it)->objectName());
    wireRules();
}

// ---- Opening, activating, closing

void NewTab::Open()
{
    // An editor that is already open is brought forward, restored if it was minimized; a second
    // one is not built.
    if (NewTab* open = instance()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
            sub->showNormal();
            sub->setFocus();
        }
        return;
    }
    shell::MainWindowPort* main = mainWindow();
    if (!main)
        return;
    NewTab* tab = nullptr;
    QWidget* frame = nullptr;
    // Building the editor and reading its first list of a large database take a moment: the program
    // paints on meanwhile, once the editor is built, and takes no input.
    ui::BuildAlive(main->widget(), [&] {
        // The navigation's query outlives the editor: a reopened editor lists under the last filter.
        tab = new NewTab(nullptr, &editor::ProcessQueryState());
        run::Beat();
        frame = main->addChildWindow(tab);
        // Closing the frame destroys it and the editor inside it.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setMinimumSize(ui::TwipsToPixelsX(editor::kMinWidth), ui::TwipsToPixelsY(editor::kMinHeight));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
            QObject::connect(sub, &QMdiSubWindow::windowStateChanged, tab,
                             [tab](Qt::WindowStates before, Qt::WindowStates now) {
                                 // Acts only on the change from inactive to active. Maximizing a
                                 // window that is already active also changes its state, but must
                                 // not run Form_Activate again.
                                 if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                                     tab->Form_Activate();
                             });
        // Needs the frame made above, since it sizes parentWidget(), which is null before the
        // editor is added to the main window.
        tab->Form_Load();
    });
    frame->show();
    // The clerk starts in the list: a key typed now must not replace the navigation mode's text.
    tab->navigation_->FocusList();
}

void NewTab::Form_Load()
{
    auto& v = myvbs::vars;
    v.ActiveEditorSlot = 1;
    shell::SetEditor(this);
    ScrollSyncing = SplitterDragging = FieldsLoading = false;

    if (QWidget* frame = parentWidget(); frame && mainWindow()) {
        auto* main = qobject_cast<QMainWindow*>(mainWindow()->widget());
        int height = frame->height();
        if (main) {
            const auto* bar = main->findChild<QToolBar*>(QStringLiteral("Toolbar"));
            // Leaves room for the toolbar and three and a half status bar heights: a main window
            // 800 high with a status bar of 20 and a toolbar of 40 gives 800 - 70 - 40 = 690
            // pixels. If the main window is no QMainWindow, the frame keeps its height.
            height = static_cast<int>(main->height() - 3.5 * main->statusBar()->height() - (bar ? bar->height() : 0));
        }
        frame->setGeometry(0, 0, ui::TwipsToPixelsX(11170), height);
    }

    CurrentPage = 0;
    for (int i = 0; i < 4; ++i) {
        pageOrigins_[static_cast<size_t>(i)] = QPoint(100, 100);
        placePage(i);
        KNPIC[static_cast<size_t>(i)]->setVisible(i == 0);
    }
    KNPIC[0]->raise();
    // The first page has been set up by hand above, so the strip follows silently instead of
    // running Tab1_Click.
    Tab1->blockSignals(true);
    Tab1->setCurrentIndex(0);
    Tab1->blockSignals(false);

    auto& services = editor::Services();
    // Services are optional functions: one that is not set is skipped, and the page opens without
    // that preparation.
    if (services.InitAreaGrid) {
        services.InitAreaGrid(*this, 0, QString());
        services.InitAreaGrid(*this, 1, QString());
    }
    ShowCurrentPage();
    if (services.InitReserveGrids)
        services.InitReserveGrids(*this);

    fillPickLists();

    // Puts the combo on its first mode with signals blocked and fills the list, without asking
    // about unsaved changes.
    navigation_->Get_Data_All();

    editor::EnablePrint();
    editor::SyncBatchPrintMenu();
    // Called explicitly so that the layout and the scroll ranges are set even if changing the
    // frame's geometry brought no resize event.
    Form_Resize();
}

void NewTab::fillPickLists()
{
    if (!MAINBAS::vars.AdoConn)
        return;
    // One handler covers all the lists: the first failure is shown and skips the lists after it,
    // those filled before stay, and Form_Load goes on.
    try {
        const QString cb01 = QStringLiteral("cb01");
        KCUTIL::FillComboWithCodes(12, Combo1[1], cb01);
        KCUTIL::FillComboWithCodes(51, Combo1[3], cb01);
        KCUTIL::FillComboWithCodes(15, Combo1[0], cb01);
        KCUTIL::FillComboWithCodes(13, Combo5[5], cb01);
        KCUTIL::FillListWithCodes(11, List1, cb01);
        LoadGradeUnitList();
        KCUTIL::FillComboCodeAndName(QStringLiteral("代码"), QStringLiteral("名称"), Combo5[0], QStringLiteral("cb05"));
        KCUTIL::FillComboWithCodeNames(30, Combo1[2], cb01);
        KCUTIL::FillComboWithCodeNames(21, Combo5[1], cb01);
        KCUTIL::FillComboWithCodeNames(25, Combo5[3], cb01);
        KCUTIL::FillComboWithCodeNames(48, Combo5[4], cb01);
        KCUTIL::FillComboFromColumn(QStringLiteral("DM"), Combo5[2], QStringLiteral("cb09"));
    } catch (const std::exception& e) {
        ui::ShowError(e);
    }
}

void NewTab::LoadGradeUnitList()
{
    // Emptied before the query, so that a repeated call adds no unit twice. If the query throws,
    // the list stays empty and the exception goes to the caller.
    List2->clear();
    db::Recordset rs = MAINBAS::SharedConnection().query(QStringLiteral("SELECT DISTINCT \"品质单位名\" FROM cb04"));
    QStringList units;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        units << KCUTIL::FieldText(rs, QStringLiteral("品质单位名"));
    List2->addItems(units);
}

// While the editor is open its toolbar button stands pressed and the menu item that would open it
// is disabled; Form_Unload takes both back.
void NewTab::Form_Activate()
{
    if (!mainWindow())
        return;
    mainWindow()->setButtonPressed(QStringLiteral("NEW"), true);
    editor::SetMenuEnabled(shell::kNewRegistrationItem, false);
    KCUTIL::UpdateRecordButtons(*this);
}

// Returns true to refuse the close and false to let it go on.
bool NewTab::Form_Unload()
{
    auto& v = myvbs::vars;
    // Asked before anything is changed, so a cancelled close leaves the buttons, the menu and the
    // shell's editor as they were.
    if (!askSaveChanges(Ask::YesNo))
        return true;
    KeyFieldsChanged = false;
    if (shell::MainWindowPort* main = mainWindow()) {
        main->setButtonPressed(QStringLiteral("NEW"), false);
        editor::SetMenuEnabled(shell::kNewRegistrationItem, true);
        main->setStatusText(1, QString::fromUtf8(shell::kIdleText));
        main->setStatusText(3, QString());
        for (const char* key : {"SAVE", "PRINT", "DEL"})
            editor::SetButtonEnabled(key, false);
        editor::SyncBatchPrintMenu();
        KCUTIL::SyncRegMenuWithToolbar();
    }
    // With many child windows still open the slot keeps its value.
    if (!myvbs::HasManyMdiChildren())
        v.ActiveEditorSlot = 0;
    if (shell::Editor() == this)
        shell::EditorClosed(CurrentRegNumber);
    return false;
}

void NewTab::closeEvent(QCloseEvent* e)
{
    if (Form_Unload()) {
        e->ignore();
        return;
    }
    e->accept();
    // The window is gone for everyone at once, though its frame is deleted a moment later.
    if (g_instance == this)
        g_instance = nullptr;
}

// ---- Layout, pages and scrolling

void NewTab::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void NewTab::Form_Resize()
{
    QWidget* frame = parentWidget();
    // A minimized frame has no useful size: the last layout is kept until the window is restored.
    if (frame && frame->isMinimized())
        return;
    if (frame) {
        const int minW = ui::TwipsToPixelsX(editor::kMinWidth), minH = ui::TwipsToPixelsY(editor::kMinHeight);
        if (frame->height() < minH || frame->width() < minW) {
            // Each dimension is raised to its minimum separately. The call made by the new size
            // then passes this test, so the two do not repeat without end.
            frame->resize(std::max(frame->width(), minW), std::max(frame->height(), minH));
            return; // the resize comes back here
        }
    }
    const editor::FrameLayout l = editor::LayOutFrame(frameInputs());

    // Kept for the code that runs between layouts: the splitter moves tempPic_ and changes the
    // width of pic3_, and Tab1_Click computes scroll ranges from pic1_.
    pic3_ = l.pic3;
    tempPic_ = l.tempPic;
    pic1_ = l.pic1;
    navigation_->Place(l);
    ui::SetTwipsGeometry(TEMPPIC, l.tempPic);
    ui::SetTwipsGeometry(Tab1, l.tab1);
    ui::SetTwipsGeometry(Pic1, l.pic1);
    ui::SetTwipsGeometry(HScroll1, l.hScroll);
    ui::SetTwipsGeometry(VScroll1, l.vScroll);
    HScroll1->setVisible(l.hScrollVisible);
    VScroll1->setVisible(l.vScrollVisible);
    // A smaller maximum pulls the bar's value down with it, and the change handler moves the page
    // along. A value of 3000 under a new maximum of 1200 becomes 1200, which puts the page origin
    // at 100 - 1200 = -1100.
    setScrollMax(HScroll1, l.hScrollMax);
    setScrollMax(VScroll1, l.vScrollMax);
}

editor::FrameInputs NewTab::frameInputs() const
{
    editor::FrameInputs in;
    in.innerWidth = ui::PixelsToTwipsX(width());
    in.innerHeight = ui::PixelsToTwipsY(height());
    in.pic3Width = pic3_.width();
    // Size hints are used rather than current sizes, so that the result of one layout does not
    // feed into the next.
    in.tabHeight = ui::PixelsToTwipsY(Tab1->sizeHint().height());
    in.hScrollHeight = ui::PixelsToTwipsY(HScroll1->sizeHint().height());
    in.vScrollWidth = ui::PixelsToTwipsX(VScroll1->sizeHint().width());
    const QWidget* page = KNPIC[CurrentPage];
    in.pageOuterWidth = in.pageInnerWidth = ui::PixelsToTwipsX(page->width());
    in.pageOuterHeight = in.pageInnerHeight = ui::PixelsToTwipsY(page->height());
    navigation_->DescribeLayout(in);
    return in;
}

void NewTab::placePage(int page)
{
    const QPoint o = pageOrigins_[static_cast<size_t>(page)];
    KNPIC[static_cast<size_t>(page)]->move(ui::TwipsToPixelsX(o.x()), ui::TwipsToPixelsY(o.y()));
}

void NewTab::ShowCurrentPage()
{
    QWidget* shown = KNPIC[CurrentPage];
    // The order matters: the new page has to be visible to take the focus, and has to take it
    // before the old page is hidden.
    shown->show();
    // A page that goes with the focus in it would hand the focus on along the chain, possibly into
    // the navigation combo, whose selected text the next key would replace: the page shown takes it.
    if (QWidget* focus = QApplication::focusWidget(); focus && Pic1->isAncestorOf(focus) && !shown->isAncestorOf(focus))
        shown->setFocus(Qt::OtherFocusReason);
    // isVisibleTo asks about the page relative to Pic1, so it also finds pages to hide while the
    // editor window itself is not on screen yet, when isVisible would be false for all of them.
    for (int i = 0; i < 4; ++i)
        if (i != CurrentPage && KNPIC[static_cast<size_t>(i)]->isVisibleTo(Pic1))
            KNPIC[static_cast<size_t>(i)]->hide();
    if (CurrentPage == 3)
        for (QTableWidget* grid : Area_Flex)
            if (grid)
                grid->setUpdatesEnabled(true);
}

void NewTab::FocusFirstControlOfPage()
{
    // A page's entries follow each other in the focus chain.
    const QWidget* page = KNPIC[CurrentPage];
    // The chain is a ring through the whole window, so the walk stops at the first widget outside
    // the page. A page without a first entry skips the loop and the strip gets the focus.
    for (QWidget* w = firstEntry_[CurrentPage]; w && page->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason); // not Tab: a value there is not selected for replacing
            return;
        }
    // A locked page takes no typing: the strip keeps the keys, whose arrows turn the pages.
    Tab1->setFocus(Qt::TabFocusReason);
}

void NewTab::Tab1_Click()
{
    const QString key = Tab1->tabData(Tab1->currentIndex()).toString();
    for (int i = 0; i < 4; ++i)
        if (key == QLatin1String(kPageKeys[i]))
            CurrentPage = static_cast<uint8_t>(i);
    ShowCurrentPage();
    // Setting range and value fires the change handlers. Without the flag they would write the
    // position of the page just left into the origin of the new one.
    ScrollSyncing = true;
    const QWidget* page = KNPIC[CurrentPage];
    setScrollMax(HScroll1, editor::ScrollMax(ui::PixelsToTwipsX(page->width()), pic1_.width()));
    setScrollMax(VScroll1, editor::ScrollMax(ui::PixelsToTwipsY(page->height()), pic1_.height()));
    // The inverse of the change handlers: a page left at origin -400 gets the bar value 500 back,
    // so each page keeps its own scroll position.
    HScroll1->setValue(100 - pageOrigins_[CurrentPage].x());
    VScroll1->setValue(100 - pageOrigins_[CurrentPage].y());
    ScrollSyncing = false;
}

void NewTab::VScroll1_Change()
{
    if (ScrollSyncing)
        return;
    // Scrolling down moves the page up: value 0 puts it at 100 and value 1000 at -900.
    pageOrigins_[CurrentPage].setY(100 - VScroll1->value());
    placePage(CurrentPage);
}

void NewTab::HScroll1_Change()
{
    if (ScrollSyncing)
        return;
    pageOrigins_[CurrentPage].setX(100 - HScroll1->value());
    placePage(CurrentPage);
}

// ---- Splitter

void NewTab::TEMPPIC_MouseDown() { SplitterDragging = true; }

void NewTab::TEMPPIC_MouseMove(int x)
{
    if (!SplitterDragging)
        return;
    // For moves over the bar, x is measured from the bar's own left edge, so it is added to the
    // position: left 2000 and x 150 give 2150. Only the bar moves during the drag; the panels
    // follow on release.
    tempPic_ = QRect(tempPic_.left() + x, pic3_.top(), tempPic_.width(), pic3_.height());
    ui::SetTwipsGeometry(TEMPPIC, tempPic_);
}

void NewTab::Form_MouseMove(int button, int shift, int x, int y) { TEMPPIC_MouseMove(x); }

void NewTab::TEMPPIC_MouseUp(int x)
{
    if (!SplitterDragging)
        return;
    const int outerWidth = ui::PixelsToTwipsX(parentWidget() ? parentWidget()->width() : width());
    // Only the width is taken from the drop. Form_Resize reads it through frameInputs and derives
    // all other rectangles from it, the bar's final place included.
    pic3_.setWidth(editor::SplitterDropWidth(tempPic_.left() + x, pic3_.left(), outerWidth));
    Form_Resize();
    SplitterDragging = false;
}

void NewTab::mouseMoveEvent(QMouseEvent* e)
{
    Form_MouseMove(static_cast<int>(e->buttons()), static_cast<int>(e->modifiers()),
                   ui::PixelsToTwipsX(static_cast<int>(e->position().x())),
                   ui::PixelsToTwipsY(static_cast<int>(e->position().y())));
}

bool NewTab::eventFilter(QObject* watched, QEvent* e)
{
    // The rules of the entry boxes see each event first; one they handle goes no further.
    if (handleBoxEvent(watched, e))
        return true;
    if (watched == TEMPPIC) {
        // The pointer is read only in the mouse cases below, where the event really is a mouse
        // event.
        const auto* me = static_cast<QMouseEvent*>(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            TEMPPIC_MouseDown();
            return true;
        case QEvent::MouseMove:
            TEMPPIC_MouseMove(ui::PixelsToTwipsX(static_cast<int>(me->position().x())));
            return true;
        case QEvent::MouseButtonRelease:
            TEMPPIC_MouseUp(ui::PixelsToTwipsX(static_cast<int>(me->position().x())));
            return true;
        default:
            break;
        }
    }
    // The tab strip and the scroll bars do not take the wheel: over them it does nothing.
    if (e->type() == QEvent::Wheel && (watched == Tab1 || watched == HScroll1 || watched == VScroll1))
        return true;
    return QWidget::eventFilter(watched, e);
}

namespace editor {

// Registers how the editor is opened under its window name, so that other code can open it through
// shell::Windows() without knowing the class.
void RegisterWindows() { shell::Windows().add(QStringLiteral("NewTab"), [] { NewTab::Open(); }); }

} // namespace editor

void NewTab::Command2_Click()
{
    shell::Windows().open(QStringLiteral("FrmEdit"));
    // The window is opened first and then filled for the registration shown here. Without the
    // service it opens and nothing is loaded into it from here.
    if (const auto& load = editor::Services().LoadReserveTable)
        load(*this, CurrentRegNumber);
}

void NewTab::Command3_Click() { shell::Windows().open(QStringLiteral("FrmEditOver")); }
