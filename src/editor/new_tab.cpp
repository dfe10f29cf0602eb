#include "new_tab.h"

#include "code_fillers.h"
#include "control_helpers.h"
#include "field_helpers.h"
#include "form_table.h"
#include "form_widgets.h"
#include "input_rules.h"
#include "main_window_port.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "navigate.h"
#include "page_services.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "twips.h"
#include "typing_limits.h"
#include "ui_service.h"
#include "whole_items.h"
#include "whole_lines.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QApplication>
#include <QWheelEvent>
#include <cstdlib>

namespace {

QPointer<NewTab> g_instance;

const QString kCaption = QStringLiteral("查明矿产资源储量登记书");
const char* kPageKeys[] = {"Cover", "First", "Scond", "Area_Range"};
const char* kTabCaptions[] = {"封 页", "第一页", "第二页", "坐 标"};

shell::MainWindowPort* mainWindow() { return shell::MainWindow(); }

// A page that fits gives a negative maximum; the bar then stays at 0, where the page stands.
void setScrollMax(QScrollBar* bar, int max) { bar->setRange(0, std::max(0, max)); }

bool buttonEnabled(const char* key)
{
    return mainWindow() && mainWindow()->buttonEnabled(QString::fromUtf8(key));
}

void setButtonEnabled(const char* key, bool enabled)
{
    if (mainWindow())
        mainWindow()->setButtonEnabled(QString::fromUtf8(key), enabled);
}

void setMenuEnabled(shell::RegistrationMenuItem item, bool enabled)
{
    if (mainWindow())
        mainWindow()->setMenuEnabled(QString::fromUtf8(shell::kRegistrationMenu), item, enabled);
}

// PRINT is offered only when a print window is there to open.
void enablePrint() { setButtonEnabled("PRINT", shell::Windows().has(QStringLiteral("FrmPrintSelect"))); }

// 批量打印 follows PRINT, and needs its own window.
void syncBatchPrintMenu()
{
    setMenuEnabled(shell::kBatchPrintItem, buttonEnabled("PRINT") && shell::Windows().has(QStringLiteral("FrmPrintMany")));
}

} // namespace

namespace editor {
PageServices& Services()
{
    static PageServices services;
    return services;
}
} // namespace editor

NewTab::NewTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewTab"));
    setWindowTitle(kCaption);
    setProperty("tag", QString::fromUtf8(editor::kSketchMapFrameTag));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildFrame();
    buildPages();
    wireRegionPicker();
    g_instance = this;
}

NewTab::~NewTab()
{
    if (shell::Editor() == this)
        shell::EditorClosed(CurrentRegNumber);
}

NewTab* NewTab::instance() { return g_instance.data(); }

QWidget* NewTab::control(const QString& objectName) const
{
    const auto it = controls_.find(objectName);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* NewTab::page(int index) const
{
    return index >= 0 && index < static_cast<int>(KNPIC.size()) ? KNPIC[static_cast<size_t>(index)] : nullptr;
}

void NewTab::setPageShown(int index, bool shown)
{
    if (QWidget* p = page(index)) {
        p->setVisible(shown);
        Pic1->update();
    }
}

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
    Pic3 = new QWidget(this);
    Pic3->setObjectName(QStringLiteral("Pic3"));
    cobNavigate = new QComboBox(Pic3);
    cobNavigate->setObjectName(QStringLiteral("cobNavigate"));
    cobNavigate->setEditable(true);
    for (const char* m : NAVIGATE::kModes)
        cobNavigate->addItem(QString::fromUtf8(m));
    cobNavigate->setInsertPolicy(QComboBox::NoInsert);
    cobNavigate->view()->setTextElideMode(Qt::ElideNone);
    cobNavigate->setEditText(QStringLiteral("选择导航方式"));
    // Only picking an entry is a click; a text set from code or typed raises nothing.
    connect(cobNavigate, &QComboBox::activated, this, [this] { cobNavigate_Activated(); });
    regionModel_ = new editor::NavTreeModel(this);
    listModel_ = new editor::NavTreeModel(this);
    // Each load shows the list's count of registrations: it is kept across loads and taken down by
    // a removal, and any other change of the list has it counted again.
    const auto recount = [this] { listedCount_ = -1; };
    // A rebuild shows its count at once, also when it loads no registration.
    connect(listModel_, &QAbstractItemModel::modelReset, this, [this] {
        listedCount_ = -1;
        ShowListedCount();
    });
    connect(listModel_, &QAbstractItemModel::rowsInserted, this, recount);
    connect(listModel_, &QAbstractItemModel::dataChanged, this, recount);
    connect(listModel_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) { listRowsAboutToBeRemoved(parent, first, last); });
    TvDataList = new editor::NavTreeView(Pic3);
    TvDataList->setObjectName(QStringLiteral("TvDataList"));
    TvDataList->setNavModel(regionModel_);
    TvmDataList = new editor::NavTreeView(Pic3);
    TvmDataList->setObjectName(QStringLiteral("TvmDataList"));
    TvmDataList->setNavModel(listModel_);
    connect(TvDataList, &editor::NavTreeView::nodeClicked, this, [this](int node) { regionNodeClicked(node); });
    connect(TvmDataList, &editor::NavTreeView::nodeClicked, this, [this](int node) { listNodeClicked(node); });
    TvDataList->hide();
    Command6 = new QPushButton(QStringLiteral("条 件 查 询"), Pic3);
    Command6->setObjectName(QStringLiteral("Command6"));
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });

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
    connect(Tab1, &QTabBar::currentChanged, this, [this] { Tab1_Click(); });
    // A page chosen with the mouse takes the keys typed next: its first box gets the focus.
    connect(Tab1, &QTabBar::tabBarClicked, this, [this](int index) {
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
        page->resize(ui::TwipsToPixelsX(8250), ui::TwipsToPixelsY(9000));
        pageOrigins_[static_cast<size_t>(i)] = QPoint(100, 100);
    }
    KNPIC[3]->setToolTip(QStringLiteral("鼠标右键设置示意图"));

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        bar->setRange(0, 0);
        bar->setSingleStep(100);
        bar->setPageStep(1000);
        bar->installEventFilter(this);
    }
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    pic3_ = QRect(150, 50, navigationPanelWidth(), 6000);
}

int NewTab::navigationPanelWidth() const
{
    // The form's 1965 twips, widened where its lists would cut a registration number under a mining
    // area, a county's "名称(代码)" under its province and city, or the name of a navigation mode.
    const QString county = QString(4, QChar(0x4E2D)) + QStringLiteral("(000000)");
    int lists = std::max(ui::WidthToShowWhole(TvmDataList, ui::WidestRegistrationNumber(), 1),
                         ui::WidthToShowWhole(TvDataList, county, 2));
    lists = ui::PixelsToTwipsX(lists) + 50; // the lists stand 50 twips inside the panel
    const QFontMetrics fm(cobNavigate->font());
    int widestMode = 0;
    for (int i = 0; i < cobNavigate->count(); ++i)
        widestMode = std::max(widestMode, fm.horizontalAdvance(cobNavigate->itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(cobNavigate);
    opt.editable = true;
    // The edit box keeps 2 pixels and its frame's width inside on each side.
    const int combo = cobNavigate->style()
                          ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widestMode + 6, fm.height()), cobNavigate)
                          .width();
    return std::max({1965, lists, ui::PixelsToTwipsX(combo)});
}

namespace {

// The widget of a control of the form's table, by its kind, inside `parent`.
QWidget* NewControl(const editor::ControlEntry& s, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (s.kind) {
    case editor::ControlKind::Frame: {
        auto* g = new QGroupBox(s.caption, parent);
        w = g;
        break;
    }
    case editor::ControlKind::Label: {
        auto* l = new QLabel(s.caption, parent);
        l->setWordWrap(s.place.height() > 300);
        // A caption written downwards, one character a line: the line-break rules would keep
        // "︵层︶" on one line, wider than the column.
        if (l->wordWrap() && s.place.width() < 2 * s.fontSize * 20) {
            QStringList down;
            for (const QChar c : s.caption)
                if (!c.isSpace())
                    down << QString(c);
            l->setText(down.join(u'\n'));
        }
        if (s.center)
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        else if (s.right)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = l;
        break;
    }
    case editor::ControlKind::Button:
        w = new QPushButton(s.caption, parent);
        break;
    case editor::ControlKind::List:
        w = new QListWidget(parent);
        break;
    case editor::ControlKind::Grid:
        w = new QTableWidget(parent);
        break;
    case editor::ControlKind::CheckBox:
    case editor::ControlKind::GroupMember:
        w = new QCheckBox(s.caption, parent);
        break;
    case editor::ControlKind::CodeCombo: {
        auto* c = new QComboBox(parent);
        c->setEditable(false);
        w = c;
        break;
    }
    case editor::ControlKind::Shape:
    case editor::ControlKind::Line: {
        auto* f = new QFrame(parent);
        // A line is a frame one pixel thick along its run.
        f->setFrameShape(s.kind == editor::ControlKind::Shape ? QFrame::Box
                         : s.place.width() == 0              ? QFrame::VLine
                         : s.place.height() == 0             ? QFrame::HLine
                                                             : QFrame::Box);
        // Ruled frames lie under the controls and never take their clicks.
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = f;
        break;
    }
    default:
        if (s.multiline) {
            auto* m = new ui::WholeLinesEdit(parent);
            m->setTabChangesFocus(true);
            editor::LimitTyping(m, s.maxLength);
            w = m;
        } else {
            auto* e = new QLineEdit(parent);
            // 1 pixel inside the box, as in the grids' cells, instead of the box's own 2: a
            // month "12" fills the 225-twip month boxes.
            e->setTextMargins(-1, 0, -1, 0);
            editor::LimitTyping(e, s.maxLength);
            if (s.right)
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A value too long for its box shows whole in the tooltip.
            ui::ShowFromStart(e, true);
            w = e;
        }
        break;
    }
    return w;
}

// What every control takes from its line of the table: name, print tag, column as tooltip, place in
// twips, font, and whether it is shown, enabled and behind the others.
void DressControl(QWidget* w, const editor::ControlEntry& s)
{
    w->setObjectName(s.objectName());
    w->setProperty("tag", s.tag);
    if (!s.column.isEmpty())
        w->setToolTip(s.column);
    else if (!s.tooltip.isEmpty())
        w->setToolTip(s.tooltip);
    if (s.kind == editor::ControlKind::Line)
        ui::SetTwipsGeometry(w, s.place.adjusted(0, 0, s.place.width() == 0 ? 15 : 0,
                                                 s.place.height() == 0 ? 15 : 0));
    else
        ui::SetTwipsGeometry(w, s.place);
    // Every control carries its font itself: under the page's style sheet the page's font
    // does not reach its children.
    QFont f(s.fontName);
    f.setPointSizeF(s.fontSize);
    f.setBold(s.fontBold);
    w->setFont(f);
    if (s.hidden || s.kind == editor::ControlKind::List)
        w->hide();
    if (s.disabled)
        w->setEnabled(false);
    if (s.kind == editor::ControlKind::Shape || s.kind == editor::ControlKind::Line)
        w->lower();
}

} // namespace

void NewTab::buildPages()
{
    const auto& entries = editor::FormControls();
    // Frames first: group members stand inside them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const editor::ControlEntry& s : entries) {
            const bool isFrame = s.kind == editor::ControlKind::Frame;
            if ((pass == 0) != isFrame)
                continue;
            QWidget* parent = KNPIC[static_cast<size_t>(std::clamp(s.page, 0, 3))];
            if (!s.parent.isEmpty())
                if (QWidget* p = control(s.parent))
                    parent = p;
            QWidget* w = NewControl(s, parent);
            DressControl(w, s);
            controls_[s.objectName()] = w;
        }
    }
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
    for (const editor::ControlEntry& s : entries)
        if (s.entryOrder >= 0 && control(s.objectName()))
            order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return a->page != b->page ? a->page < b->page : a->entryOrder < b->entryOrder;
    });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(control(order[i - 1]->objectName()), control(order[i]->objectName()));
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->page >= 0 && (*it)->page < 4)
            firstEntry_[static_cast<size_t>((*it)->page)] = control((*it)->objectName());
    wireRules();
}

// ---- Opening, activating, closing

void NewTab::Open()
{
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
    auto* tab = new NewTab;
    QWidget* frame = main->addChildWindow(tab);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setMinimumSize(ui::TwipsToPixelsX(editor::kMinWidth), ui::TwipsToPixelsY(editor::kMinHeight));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, tab,
                         [tab](Qt::WindowStates before, Qt::WindowStates now) {
                             if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                                 tab->Form_Activate();
                         });
    tab->Form_Load();
    frame->show();
    // The clerk starts in the list: a key typed now must not replace the navigation mode's text.
    (tab->TvmDataList->isVisible() ? tab->TvmDataList : tab->TvDataList)->setFocus(Qt::OtherFocusReason);
}

void NewTab::Form_Load()
{
    auto& v = myvbs::vars;
    v.EditorOpen[1] = true;
    v.ActiveEditorSlot = 1;
    shell::SetEditor(this);
    ScrollSyncing = SplitterDragging = FieldsLoading = false;

    if (QWidget* frame = parentWidget(); frame && mainWindow()) {
        auto* main = qobject_cast<QMainWindow*>(mainWindow()->widget());
        int height = frame->height();
        if (main) {
            const auto* bar = main->findChild<QToolBar*>(QStringLiteral("Toolbar"));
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
    Tab1->blockSignals(true);
    Tab1->setCurrentIndex(0);
    Tab1->blockSignals(false);

    auto& services = editor::Services();
    if (services.InitAreaGrid) {
        services.InitAreaGrid(*this, 0, QString());
        services.InitAreaGrid(*this, 1, QString());
    }
    ShowCurrentPage();
    if (services.InitReserveGrids)
        services.InitReserveGrids(*this);

    fillPickLists();

    cobNavigate->blockSignals(true);
    cobNavigate->setEditText(cobNavigate->itemText(0));
    cobNavigate->blockSignals(false);
    Get_Data_All();

    enablePrint();
    syncBatchPrintMenu();
    Form_Resize();
}

void NewTab::fillPickLists()
{
    const auto& conn = MAINBAS::vars.AdoConn;
    if (!conn)
        return;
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
    List2->clear();
    db::Recordset rs = MAINBAS::vars.AdoConn->query(QStringLiteral("SELECT DISTINCT \"品质单位名\" FROM cb04"));
    QStringList units;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        units << KCUTIL::FieldText(rs, QStringLiteral("品质单位名"));
    List2->addItems(units);
}

void NewTab::Form_Activate()
{
    if (!mainWindow())
        return;
    mainWindow()->setButtonPressed(QStringLiteral("NEW"), true);
    setMenuEnabled(shell::kNewRegistrationItem, false);
    KCUTIL::UpdateRecordButtons();
}

bool NewTab::Form_Unload()
{
    auto& v = myvbs::vars;
    if (!askSaveChanges(Ask::YesNo))
        return true;
    KeyFieldsChanged = false;
    if (shell::MainWindowPort* main = mainWindow()) {
        main->setButtonPressed(QStringLiteral("NEW"), false);
        setMenuEnabled(shell::kNewRegistrationItem, true);
        main->setStatusText(1, QString::fromUtf8(shell::kIdleText));
        main->setStatusText(3, QString());
        for (const char* key : {"SAVE", "PRINT", "DEL"})
            setButtonEnabled(key, false);
        syncBatchPrintMenu();
        KCUTIL::SyncRegMenuWithToolbar();
    }
    v.EditorOpen[1] = false;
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
    if (frame && frame->isMinimized())
        return;
    if (frame) {
        const int minW = ui::TwipsToPixelsX(editor::kMinWidth), minH = ui::TwipsToPixelsY(editor::kMinHeight);
        if (frame->height() < minH || frame->width() < minW) {
            frame->resize(std::max(frame->width(), minW), std::max(frame->height(), minH));
            return; // the resize comes back here
        }
    }
    const editor::FrameLayout l = editor::LayOutFrame(frameInputs());

    pic3_ = l.pic3;
    tempPic_ = l.tempPic;
    pic1_ = l.pic1;
    ui::SetTwipsGeometry(Pic3, l.pic3);
    // Inside the panel the combo stands at the panel's own top offset, as the layout gives it.
    ui::SetTwipsGeometry(cobNavigate, l.cobNavigate);
    ui::SetTwipsGeometry(Command6, l.command6);
    ui::SetTwipsGeometry(TvDataList, l.tvDataList);
    ui::SetTwipsGeometry(TvmDataList, l.tvmDataList);
    TvDataList->setVisible(l.tvDataListVisible);
    TvmDataList->setVisible(l.tvmDataListVisible);
    ui::SetTwipsGeometry(TEMPPIC, l.tempPic);
    ui::SetTwipsGeometry(Tab1, l.tab1);
    ui::SetTwipsGeometry(Pic1, l.pic1);
    ui::SetTwipsGeometry(HScroll1, l.hScroll);
    ui::SetTwipsGeometry(VScroll1, l.vScroll);
    HScroll1->setVisible(l.hScrollVisible);
    VScroll1->setVisible(l.vScrollVisible);
    setScrollMax(HScroll1, l.hScrollMax);
    setScrollMax(VScroll1, l.vScrollMax);
}

editor::FrameInputs NewTab::frameInputs() const
{
    editor::FrameInputs in;
    in.innerWidth = ui::PixelsToTwipsX(width());
    in.innerHeight = ui::PixelsToTwipsY(height());
    in.pic3Width = pic3_.width();
    in.comboHeight = ui::PixelsToTwipsY(cobNavigate->sizeHint().height());
    in.command6Height = ui::PixelsToTwipsY(Command6->sizeHint().height());
    in.tabHeight = ui::PixelsToTwipsY(Tab1->sizeHint().height());
    in.hScrollHeight = ui::PixelsToTwipsY(HScroll1->sizeHint().height());
    in.vScrollWidth = ui::PixelsToTwipsX(VScroll1->sizeHint().width());
    in.mode = cobNavigate->currentText();
    const QWidget* page = KNPIC[CurrentPage];
    in.pageOuterWidth = in.pageInnerWidth = ui::PixelsToTwipsX(page->width());
    in.pageOuterHeight = in.pageInnerHeight = ui::PixelsToTwipsY(page->height());
    const auto twipsOf = [](const QWidget* w) {
        return QRect(ui::PixelsToTwipsX(w->x()), ui::PixelsToTwipsY(w->y()), ui::PixelsToTwipsX(w->width()),
                     ui::PixelsToTwipsY(w->height()));
    };
    in.tvDataList = twipsOf(TvDataList);
    in.tvDataListVisible = !TvDataList->isHidden();
    in.tvmDataList = twipsOf(TvmDataList);
    in.tvmDataListVisible = !TvmDataList->isHidden();
    return in;
}

void NewTab::applyTreeLayout(bool regionLayout)
{
    editor::FrameInputs in = frameInputs();
    in.mode = NAVIGATE::ModeText(regionLayout ? 2 : 0);
    const editor::FrameLayout l = editor::LayOutFrame(in);
    ui::SetTwipsGeometry(TvDataList, l.tvDataList);
    ui::SetTwipsGeometry(TvmDataList, l.tvmDataList);
    TvDataList->setVisible(l.tvDataListVisible);
    TvmDataList->setVisible(l.tvmDataListVisible);
}

void NewTab::placePage(int page)
{
    const QPoint o = pageOrigins_[static_cast<size_t>(page)];
    KNPIC[static_cast<size_t>(page)]->move(ui::TwipsToPixelsX(o.x()), ui::TwipsToPixelsY(o.y()));
}

void NewTab::ShowCurrentPage()
{
    QWidget* shown = KNPIC[CurrentPage];
    shown->show();
    // A page that goes with the focus in it would hand the focus on along the chain, possibly into
    // the navigation combo, whose selected text the next key would replace: the page shown takes it.
    if (QWidget* focus = QApplication::focusWidget(); focus && Pic1->isAncestorOf(focus) && !shown->isAncestorOf(focus))
        shown->setFocus(Qt::OtherFocusReason);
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
    ScrollSyncing = true;
    const QWidget* page = KNPIC[CurrentPage];
    setScrollMax(HScroll1, editor::ScrollMax(ui::PixelsToTwipsX(page->width()), pic1_.width()));
    setScrollMax(VScroll1, editor::ScrollMax(ui::PixelsToTwipsY(page->height()), pic1_.height()));
    HScroll1->setValue(100 - pageOrigins_[CurrentPage].x());
    VScroll1->setValue(100 - pageOrigins_[CurrentPage].y());
    ScrollSyncing = false;
}

void NewTab::VScroll1_Change()
{
    if (ScrollSyncing)
        return;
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
    tempPic_ = QRect(tempPic_.left() + x, pic3_.top(), tempPic_.width(), pic3_.height());
    ui::SetTwipsGeometry(TEMPPIC, tempPic_);
}

void NewTab::Form_MouseMove(int button, int shift, int x, int y) { TEMPPIC_MouseMove(x); }

void NewTab::TEMPPIC_MouseUp(int x)
{
    if (!SplitterDragging)
        return;
    const int outerWidth = ui::PixelsToTwipsX(parentWidget() ? parentWidget()->width() : width());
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
    if (handleBoxEvent(watched, e))
        return true;
    if (watched == TEMPPIC) {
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

void NewTab::wheelEvent(QWheelEvent* e)
{
    // A wheel turn that no control under the pointer took: over the page area it scrolls the page,
    // elsewhere it is dropped.
    e->accept();
    wheelAt(e->position(), e->angleDelta());
}

void NewTab::wheelAt(QPointF pos, QPoint angleDelta)
{
    // A sideways turn (tilt wheel, touchpad swipe) is no turn up or down.
    if (angleDelta.y() == 0 || std::abs(angleDelta.x()) > std::abs(angleDelta.y()))
        return;
    if (editor::OverPageArea(pos.x(), pos.y(), pic1_, ui::TwipsPerPixelX(), ui::TwipsPerPixelY()))
        VScroll1->setValue(
            editor::WheelScrollValue(VScroll1->value(), VScroll1->minimum(), VScroll1->maximum(), angleDelta.y()));
}

NewTab::WheelFilter::WheelFilter(NewTab& tab) : QObject(&tab), tab_(tab) {}

bool NewTab::WheelFilter::eventFilter(QObject* watched, QEvent* e) { return tab_.pageWheel(watched, e); }

bool NewTab::pageWheel(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::Wheel)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != Pic1 && !Pic1->isAncestorOf(w)))
        return false;
    // A list or text that can scroll scrolls itself; every other control of a page leaves its value
    // alone and the page scrolls, as over the page itself.
    for (QWidget* p = w; p && p != Pic1; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            if (area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum())
                return false;
    const auto* we = static_cast<QWheelEvent*>(e);
    wheelAt(w->mapTo(this, we->position()), we->angleDelta());
    return true;
}

void NewTab::RunGridEditCommand(int command)
{
    if (editor::Services().RunGridEditCommand)
        editor::Services().RunGridEditCommand(*this, command);
}

void NewTab::RedrawMap()
{
    if (editor::Services().PaintSketchMap)
        editor::Services().PaintSketchMap(*this, 3);
}

// ---- Edit lock and command state

namespace NAVIGATE {

void SetEditMode(int mode)
{
    NewTab* t = NewTab::instance();
    if (!t || (mode != 1 && mode != 2))
        return;
    const bool on = mode == 2;
    for (auto* array : {&t->Kn1Data, &t->Kn2Data, &t->Kn3Data, &t->Kn6Data})
        for (QWidget* w : *array)
            w->setEnabled(on);
    if (t->Kn7Data)
        t->Kn7Data->setEnabled(on);
    for (QCheckBox* c : t->Check1)
        c->setEnabled(on);
    for (auto& [name, group] : t->CheckGroups)
        for (QCheckBox* c : group)
            c->setEnabled(on);
    setButtonEnabled("SAVE", on);
    setButtonEnabled("DEL", on);
    if (on) {
        for (QPushButton* b : {t->Command7, t->Command6, t->Command4, t->Command5})
            b->setEnabled(true);
    } else {
        for (QPushButton* b : {t->Command2, t->Command3, t->Command7, t->Command4, t->Command5})
            b->setEnabled(false);
    }
    for (auto* array : {&t->Combo1, &t->Combo5})
        for (QComboBox* c : *array)
            c->setEnabled(on);
}

} // namespace NAVIGATE

namespace KCUTIL {

void UpdateRecordButtons()
{
    NewTab* t = NewTab::instance();
    if (!t)
        return;
    editor::NavTreeModel& list = t->listTree();
    if (list.tree().selected() == 0 && list.tree().count() > 0) {
        // The new entry is chosen here for the record buttons, not by the clerk: the list stays where
        // it stands (on its first registrations when the editor opens), so that a click near the top
        // picks what it shows there.
        QScrollBar* bar = t->TvmDataList->verticalScrollBar();
        const int shown = bar->value();
        list.select(list.tree().count());
        bar->setValue(shown);
    }
    const int node = list.tree().selected();
    if (node != 0 && list.tree().node(node).textView() != u"...") {
        enablePrint();
        setButtonEnabled("DEL", true);
    } else {
        setButtonEnabled("DEL", false);
    }
    SyncRegMenuWithToolbar();
}

void SyncRegMenuWithToolbar()
{
    setMenuEnabled(shell::kSaveItem, buttonEnabled("SAVE"));
    setMenuEnabled(shell::kDeleteItem, buttonEnabled("DEL"));
    setMenuEnabled(shell::kPrintItem, buttonEnabled("PRINT"));
}

} // namespace KCUTIL

namespace editor {

void RegisterWindows() { shell::Windows().add(QStringLiteral("NewTab"), [] { NewTab::Open(); }); }

} // namespace editor

void NewTab::Command2_Click()
{
    shell::Windows().open(QStringLiteral("FrmEdit"));
    if (const auto& load = editor::Services().LoadReserveTable)
        load(*this, CurrentRegNumber);
}

void NewTab::Command3_Click() { shell::Windows().open(QStringLiteral("FrmEditOver")); }
