/*
 * Builds the main window from static tables of buttons and menu items and turns clicks into
 * actions. A click brings a key or an index to a handler, which calls the registration editor
 * through shell::Editor(), acts itself, or looks up a name and opens it through the
 * shell::Windows() registry. Buttons, menu items and panels are kept by key or position, so other
 * windows can change them through the shell::MainWindowPort methods. The constructor creates the
 * controls; MDIForm_Load must follow to set the first enabled states. Closing runs through
 * closeEvent, where an open child window can still refuse.
 */
#include "tab_main.h"

#include "editor_port.h"
#include "help.h"
#include "help_window.h"
#include "printers.h"
#include "program.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "run_pulse.h"
#include "twips.h"
#include "ui_service.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

// One toolbar button. The key names the action, indexes buttons_ and pressed_, and is what
// Toolbar_ButtonClick compares, so renaming one means changing those comparisons and
// kButtonWindows too.
struct ButtonEntry {
    const char* key;
    const char* caption;
    const char* tooltip;
    QStyle::StandardPixmap icon;
    bool separatorAfter;
};

// Table order is the order on the toolbar.
const ButtonEntry kButtons[] = {
    {"NEW", "登记", "储量登记", QStyle::SP_FileIcon, false},
    {"EXPORT", "导出", "导出登记数据", QStyle::SP_ArrowUp, false},
    {"IMPORT", "导入", "导入登记数据", QStyle::SP_ArrowDown, false},
    {"CHECK", "检查", "数据检查", QStyle::SP_DialogApplyButton, true},
    {"SAVE", "保存", "保存登记书", QStyle::SP_DialogSaveButton, false},
    {"DEL", "删除", "删除登记书", QStyle::SP_TrashIcon, false},
    {"PRINT", "打印", "打印登记书", QStyle::SP_FileDialogDetailedView, true},
    {"CODE", "词表", "系统词典", QStyle::SP_FileDialogContentsView, false},
    {"PARA", "参数", "系统参数", QStyle::SP_FileDialogInfoView, false},
    {"SYS", "系统", "显示方式", QStyle::SP_ComputerIcon, true},
    {"EXIT", "退出", "退出报盘子系统", QStyle::SP_DialogCloseButton, false},
    {"HELP", "帮助", "帮助信息", QStyle::SP_DialogHelpButton, false},
};

// One menu line. The index is both its slot in menus_ and the number its handler receives; the
// text "-" makes a separator.
struct ItemEntry {
    int index;
    const char* text;
};

// A menu with its lines. The name is the lookup key for its handler in buildMenus and for menuItem
// afterwards.
struct MenuEntry {
    const char* name;
    const char* caption;
    std::vector<ItemEntry> items;
};

// Indexes need not start at 0: MenuQuery has only item 1, which leaves an empty slot 0 in menus_.
const std::vector<MenuEntry>& menuEntries()
{
    static const std::vector<MenuEntry> entries = {
        {"MENU_DJ", "日常登记(&R)",
         {{0, "固体查明资源储量登记(&R)"}, {1, "-"}, {2, "保存(&S)"}, {3, "删除(&D)"}, {4, "-"}, {5, "打印(&P)"},
          {6, "批量打印"}, {7, "-"}, {8, "退出(&E)"}}},
        {"MENU_DATA", "数据交换(&D)",
         {{0, "按登记号数据库导出(&E)"}, {1, "按行政区数据库导出(&X)"}, {2, "按登记号数据导出XML(&O)"}, {3, "-"},
          {4, "按登记号数据库导入(&I)"}, {5, "按行政区数据库导入(&Z)"}, {6, "全部导入(&A)"}, {7, "导入XML数据(&P)"},
          {8, "-"}, {9, "数据检查(&C)"}, {10, "数据检查2(&C)"}}},
        {"MENU_ELSE", "数据维护(&E)",
         {{0, "数据词表(&D)"}, {1, "-"}, {2, "参数设置"}, {3, "-"}, {4, "系统选项"}, {5, "-"}, {6, "按行政区删除"},
          {7, "按登记号删除"}, {8, "-"}, {9, "数据检查"}, {10, "定制指标"}, {11, "-"},
          {12, "清理错误的矿石类型和品级"}, {13, "数据修改"}}},
        {"MenuQuery", "查询＆统计(&Q)", {{1, "报表查询"}}},
        {"MENU_HELP", "帮助(&H)", {{0, "目录和索引(&C)"}, {1, "-"}, {2, "关于Corvessa(&A)..."}}},
    };
    return entries;
}

// Same form as the menu bar's table, but these menus hang on no bar and appear only through
// showPopupMenu.
const std::vector<MenuEntry>& popupEntries()
{
    static const std::vector<MenuEntry> entries = {
        {"EDIT_MENU", "编辑",
         {{0, "追加(&A)"}, {1, "插入(&I)"}, {2, "删除(&Y)"}, {3, "-"}, {4, "剪切(&T)"}, {5, "复制(&C)"}, {6, "粘贴(&P)"}}},
        {"draw", "设置",
         {{0, "填充"}, {1, "显示拐点"}, {2, "显示标识"}, {3, "-"}, {4, "全部显示"}, {5, "仅矿权"}, {6, "仅储量"}}},
        {"EDIT_MENU_FJ", "附加编辑", {{0, "编辑(&E)"}, {1, "-"}, {2, "增加(&A)"}, {3, "-"}, {4, "删除(&D)"}}},
    };
    return entries;
}

// Windows and procedures that each command reaches through the registry.
const std::map<int, const char*> kDataWindows = {
    {0, "DataExport"}, {1, "DataExportXzq"}, {2, "DataXmlExport"}, {4, "DataImport"},   {5, "DataImportXzq"},
    {6, "DataImportAll"}, {7, "XMLImport"},  {9, "DataCheck"},     {10, "FrmCheckData"},
};
// The names go to the registry whole, with the ":1" or ":2" at the end, both when opened and when
// checked for presence.
const std::map<int, const char*> kElseWindows = {
    {0, "FrmCode"}, {2, "FrmPara"},        {4, "FrmSysView"},    {6, "DBDelete"},     {7, "DataDelete"},
    {9, "RunDataCheck:1"}, {10, "RunDataCheck:2"}, {12, "FrmClearLX_PJ"}, {13, "DataModification"},
};
// SAVE, DEL, EXIT and HELP are absent because Toolbar_ButtonClick serves them without the
// registry. CHECK and PRINT have their own branches there too, but stay listed so that
// disableUnregisteredCommands covers them.
const std::map<QString, const char*> kButtonWindows = {
    {QStringLiteral("NEW"), "NewTab"},          {QStringLiteral("EXPORT"), "DataExportXzq"},
    {QStringLiteral("IMPORT"), "DataImportXzq"}, {QStringLiteral("CHECK"), "RunDataCheck:1"},
    {QStringLiteral("CODE"), "FrmCode"},        {QStringLiteral("PARA"), "FrmPara"},
    {QStringLiteral("SYS"), "FrmSysView"},      {QStringLiteral("PRINT"), "FrmPrintSelect"},
};

const QString kIdle = QString::fromUtf8(shell::kIdleText);
const QString kPrinting = QStringLiteral("打印输出登记书...");

} // namespace

// Below 8250 twips the width is a fixed 1000; above, it is what the frame has beyond 8400, at most
// 7000. A frame of 12000 gives 3600, and from 15400 on the result stays 7000.
int MBarWidthForFrame(int frameTwips)
{
    if (frameTwips < 8250)
        return 1000;
    // A frame between 8250 and 8400 twips would give a negative width; none is the least there is.
    return std::clamp(frameTwips - 8400, 0, 7000);
}

// Month and day are not padded with zeros. An invalid date has 0 for each part and reads "0年0月0日".
QString StatusDateText(const QDate& date)
{
    return QString::number(date.year()) + QStringLiteral("年") + QString::number(date.month()) + QStringLiteral("月") +
           QString::number(date.day()) + QStringLiteral("日");
}

TabMain::TabMain(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("TabMain"));
    setWindowTitle(QStringLiteral("Corvessa"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(mdi_);
    buildToolbar();
    buildMenus();
    buildStatusBar();
    // Published last, so that whoever reaches the window through shell::MainWindow() finds its
    // buttons, menus and panels already built.
    shell::SetMainWindow(this);
}

// Both global pointers are cleared only while they still point here, so destroying this window
// neither leaves them dangling nor wipes out another window that has taken its place.
TabMain::~TabMain()
{
    if (shell::MainWindow() == this)
        shell::SetMainWindow(nullptr);
    if (myvbs::vars.MainHwnd == this)
        myvbs::vars.MainHwnd = nullptr;
}

void TabMain::buildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Toolbar"));
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ButtonEntry& b : kButtons) {
        const QString key = QString::fromUtf8(b.key);
        QAction* a = toolbar_->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tooltip));
        // The pressed state is the button's checked state; only the windows change it.
        a->setCheckable(true);
        // A checkable action has already flipped itself when triggered arrives, so the state kept
        // in pressed_ is put back before the command runs. An unpressed button goes to checked on
        // the click, back to unchecked here, and changes after that only if the command calls
        // setButtonPressed.
        connect(a, &QAction::triggered, this, [this, key, a] {
            a->setChecked(pressed_[key]);
            Toolbar_ButtonClick(key);
        });
        buttons_[key] = a;
        pressed_[key] = false;
        if (b.separatorAfter)
            toolbar_->addSeparator();
    }
    // A plain child of the toolbar placed by coordinates, not added as a toolbar item, so the
    // toolbar's layout does not move it and MDIForm_Resize can set its width.
    mbar_ = new QProgressBar(toolbar_);
    mbar_->setObjectName(QStringLiteral("MBar"));
    mbar_->setGeometry(ui::TwipsToPixelsX(8310), ui::TwipsToPixelsY(240), ui::TwipsToPixelsX(1755), ui::TwipsToPixelsY(195));
    mbar_->hide();
}

void TabMain::buildMenus()
{
    // Fills one menu from its table entry and records every line, separators included, under its
    // index in menus_.
    const auto addItems = [this](QMenu* menu, const MenuEntry& menuDef, const std::function<void(int)>& handler) {
        auto& items = menus_[QString::fromUtf8(menuDef.name)];
        for (const ItemEntry& it : menuDef.items) {
            // Grows the list with null slots up to the index, so a gap in the table stays a null
            // pointer instead of shifting later items.
            if (static_cast<int>(items.size()) <= it.index)
                items.resize(static_cast<size_t>(it.index) + 1, nullptr);
            QAction* a = QByteArray(it.text) == "-" ? menu->addSeparator() : menu->addAction(QString::fromUtf8(it.text));
            // Gives names such as "MENU_DJ_2".
            a->setObjectName(QString::fromUtf8(menuDef.name) + u'_' + QString::number(it.index));
            const int index = it.index;
            // The lambda holds its own copy of the handler, because the handlers map below is gone
            // when buildMenus returns.
            if (!a->isSeparator())
                connect(a, &QAction::triggered, this, [handler, index, a] {
                    // Check marks are the handler's to set: undo the toggle of the click first.
                    if (a->isCheckable())
                        a->setChecked(!a->isChecked());
                    handler(index);
                });
            items[static_cast<size_t>(it.index)] = a;
        }
    };
    // Every name in menuEntries and popupEntries needs an entry here: the lookups use at(), which
    // throws on a missing key.
    const std::map<QString, std::function<void(int)>> handlers = {
        {QStringLiteral("MENU_DJ"), [this](int i) { MENU_DJ_Click(i); }},
        {QStringLiteral("MENU_DATA"), [this](int i) { MENU_DATA_Click(i); }},
        {QStringLiteral("MENU_ELSE"), [this](int i) { MENU_ELSE_Click(i); }},
        {QStringLiteral("MenuQuery"), [this](int i) { MenuQuery_Click(i); }},
        {QStringLiteral("MENU_HELP"), [this](int i) { MENU_HELP_Click(i); }},
        {QStringLiteral("EDIT_MENU"), [this](int i) { E_MENU_Click(i); }},
        {QStringLiteral("draw"), [this](int i) { Draw_para_Click(i); }},
        {QStringLiteral("EDIT_MENU_FJ"), [this](int i) { E_MENU_FJ_Click(i); }},
    };
    for (const MenuEntry& menuDef : menuEntries()) {
        QMenu* m = menuBar()->addMenu(QString::fromUtf8(menuDef.caption));
        m->setObjectName(QString::fromUtf8(menuDef.name));
        addItems(m, menuDef, handlers.at(QString::fromUtf8(menuDef.name)));
    }
    // These calls use the result of menuItem without a test, which holds as long as the tables
    // above keep these indexes. They have to follow the loop that creates the items.
    menuItem(QStringLiteral("MENU_DATA"), 9)->setVisible(false);
    menuItem(QStringLiteral("MENU_DATA"), 10)->setVisible(false);
    // Found by the object name given in the loop. Hiding the menu's action takes the whole menu
    // off the bar.
    menuBar()->findChild<QMenu*>(QStringLiteral("MenuQuery"))->menuAction()->setVisible(false);
    menuItem(QStringLiteral("MenuQuery"), 1)->setEnabled(false);

    for (const MenuEntry& menuDef : popupEntries()) {
        // Owned by the main window, which deletes it.
        auto* m = new QMenu(QString::fromUtf8(menuDef.caption), this);
        m->setObjectName(QString::fromUtf8(menuDef.name));
        addItems(m, menuDef, handlers.at(QString::fromUtf8(menuDef.name)));
        popups_[QString::fromUtf8(menuDef.name)] = m;
    }
    // Each slot is used without a null test, which relies on the indexes of "draw" running from 0
    // to 6 with no gap. setChecked does not emit triggered, so no handler runs here.
    for (QAction* a : menus_[QStringLiteral("draw")])
        if (!a->isSeparator()) {
            a->setCheckable(true);
            a->setChecked(true);
        }
}

void TabMain::buildStatusBar()
{
    const char* tips[] = {"操作对象", "文件名称", "当前日期"};
    const char* texts[] = {"待命...", "无", ""};
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("SBar"));
    // Labels are stored from 0 but named and addressed from 1: panels_[0] is SBar_1 and status
    // panel 1. The first takes the spare width; the other two are permanent, so temporary messages
    // do not cover them.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(texts[i]), bar);
        l->setObjectName(QStringLiteral("SBar_%1").arg(i + 1));
        l->setToolTip(QString::fromUtf8(tips[i]));
        if (i == 0)
            bar->addWidget(l, 1);
        else
            bar->addPermanentWidget(l);
        panels_.push_back(l);
    }
}

// Null for an unknown menu, an index out of range or a gap in the table, so callers test the
// result. A separator is returned like any other item.
QAction* TabMain::menuItem(const QString& menu, int index) const
{
    const auto it = menus_.find(menu);
    if (it == menus_.end() || index < 0 || index >= static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[static_cast<size_t>(index)];
}

QMenu* TabMain::popupMenu(const QString& name) const
{
    const auto it = popups_.find(name);
    return it == popups_.end() ? nullptr : it->second;
}

QAction* TabMain::toolbarButton(const QString& key) const
{
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second;
}

// ---- Loading, resizing, closing

void TabMain::MDIForm_Load()
{
    setStatusText(3, StatusDateText(program::Now().date()));
    // Nothing is open yet that could be saved, deleted or printed.
    for (const char* key : {"SAVE", "DEL", "PRINT"})
        setButtonEnabled(QString::fromUtf8(key), false);
    const QString registrationMenu = QString::fromUtf8(shell::kRegistrationMenu);
    // The menu items copy the state of the buttons, so the loop above has to run first. Batch
    // printing follows PRINT as well.
    setMenuEnabled(registrationMenu, shell::kSaveItem, buttonEnabled(QStringLiteral("SAVE")));
    setMenuEnabled(registrationMenu, shell::kDeleteItem, buttonEnabled(QStringLiteral("DEL")));
    setMenuEnabled(registrationMenu, shell::kPrintItem, buttonEnabled(QStringLiteral("PRINT")));
    setMenuEnabled(registrationMenu, shell::kBatchPrintItem, buttonEnabled(QStringLiteral("PRINT")));
    setStatusText(2, myvbs::RegistrationDbPath());
    myvbs::vars.MainHwnd = this;
    ui::SetMainWidget(this);
    // This step only disables, so it comes after the assignments above, one of which writes the
    // batch print item that it also checks.
    disableUnregisteredCommands();
}

// The registry has to be filled before this runs, as RunQuenlow does; a window registered later
// does not enable its command by itself.
void TabMain::disableUnregisteredCommands()
{
    const auto& reg = shell::Windows();
    for (const auto& [key, name] : kButtonWindows)
        if (!reg.has(QString::fromUtf8(name)))
            setButtonEnabled(key, false);
    const auto check = [&](const QString& menu, const std::map<int, const char*>& table) {
        for (const auto& [index, name] : table)
            if (!reg.has(QString::fromUtf8(name)))
                setMenuEnabled(menu, index, false);
    };
    check(QStringLiteral("MENU_DATA"), kDataWindows);
    check(QStringLiteral("MENU_ELSE"), kElseWindows);
    // Only the items that open a registered name are listed; save, delete and exit need none.
    check(QString::fromUtf8(shell::kRegistrationMenu), {{shell::kNewRegistrationItem, "NewTab"}, {shell::kBatchPrintItem, "FrmPrintMany"}});
    check(QStringLiteral("MENU_HELP"), {{2, "About"}});
}

void TabMain::MDIForm_Resize()
{
    // A minimized window has no useful width, so the bar keeps its last one.
    if (isMinimized())
        return;
    // The width rule is in twips while Qt works in pixels, so the width is converted both ways.
    // The height is left as it was.
    const int w = ui::PixelsToTwipsX(mdi_->width());
    mbar_->resize(ui::TwipsToPixelsX(MBarWidthForFrame(w)), mbar_->height());
}

void TabMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    MDIForm_Resize();
}

// Runs from closeEvent once no child window is left, so a refused close leaves help open and the
// main widget set.
void TabMain::MDIForm_Unload()
{
    help::Close();
    ui::SetMainWidget(nullptr);
}

void TabMain::closeEvent(QCloseEvent* e)
{
    // The editor closes first and may keep the program open with its question on unsaved changes.
    mdi_->closeAllSubWindows();
    // A child window still in the list has refused to close, so the whole close is called off.
    if (!mdi_->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    MDIForm_Unload();
    e->accept();
}

bool TabMain::event(QEvent* e)
{
    if (static_cast<int>(e->type()) == shell::kCheckInfoEventType) {
        // A jump opens and saves registrations: it waits while a run holds the database.
        if (run::Active()) {
            // The window may be destroyed before the run ends, so the callback holds a QPointer,
            // which turns null, rather than a bare this.
            QPointer<TabMain> self(this);
            // Posting the event again, instead of calling the handler, brings it back through this
            // method, where run::Active() is tested anew: if another run has started by then, the
            // jump waits once more.
            run::AfterRun([self] {
                if (self)
                    QCoreApplication::postEvent(self, new QEvent(static_cast<QEvent::Type>(shell::kCheckInfoEventType)));
            });
            return true;
        }
        // With no handler set the event is still consumed.
        if (const auto& handler = shell::CheckInfoHandler())
            handler();
        return true;
    }
    return QMainWindow::event(e);
}

// ---- Commands

void TabMain::openWindow(const QString& name) { shell::Windows().open(name); }

// Shared by the menu item and the SAVE button. Without an editor it does nothing, and a form that
// fails validation never reaches SaveRegistration.
void TabMain::saveCommand()
{
    shell::EditorPort* editor = shell::Editor();
    if (!editor)
        return;
    if (!editor->ValidateRegistrationForm().passed)
        return;
    // A save that did not go through keeps what was typed: no rebuild reloads over it, and the key
    // change waits for the save that succeeds.
    const shell::SaveOutcome outcome = editor->SaveRegistration();
    if (outcome.saved && outcome.KeyFieldsChanged)
        editor->RefreshNavigation();
}

void TabMain::MENU_DJ_Click(int index)
{
    // The cases are the indexes of MENU_DJ in menuEntries. 1, 4 and 7 are separators, which are
    // not connected.
    switch (index) {
    case 0:
        openWindow(QStringLiteral("NewTab"));
        break;
    case 2:
        saveCommand();
        break;
    case 3:
        if (shell::EditorPort* editor = shell::Editor())
            editor->DeleteRegistration();
        break;
    case 5:
        // Tested first, so that without a printer neither the status text changes nor the print
        // window opens.
        if (printers::Names().isEmpty()) {
            ui::MsgBox(QStringLiteral("没有安装任何打印机，无法执行打印操作..."), ui::vbOKOnly | ui::vbCritical,
                       QStringLiteral("错误"));
            break;
        }
        setStatusText(1, kPrinting);
        openWindow(QStringLiteral("FrmPrintSelect"));
        break;
    case 6:
        openWindow(QStringLiteral("FrmPrintMany"));
        break;
    case 8:
        // Goes through closeEvent, so an editor with unsaved changes can still keep the program
        // open.
        close();
        break;
    default:
        break;
    }
}

void TabMain::MENU_DATA_Click(int index)
{
    // Set before the window opens, so it is already in place while that window starts up.
    myvbs::vars.XmlParentHwnd = this;
    const auto it = kDataWindows.find(index);
    if (it != kDataWindows.end())
        openWindow(QString::fromUtf8(it->second));
}

void TabMain::MENU_ELSE_Click(int index)
{
    // An index without an entry is ignored.
    const auto it = kElseWindows.find(index);
    if (it != kElseWindows.end())
        openWindow(QString::fromUtf8(it->second));
}

void TabMain::MENU_HELP_Click(int index)
{
    // Help is opened directly; only the about box goes through the registry.
    if (index == 0)
        help::Open(myvbs::vars.HelpFilePath);
    else if (index == 2)
        openWindow(QStringLiteral("About"));
}

// Reached by clicks and also by fireToolbar, with which other windows run a toolbar command
// without a click.
void TabMain::Toolbar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("SAVE")) {
        saveCommand();
    } else if (key == QLatin1String("DEL")) {
        if (shell::EditorPort* editor = shell::Editor()) {
            editor->DeleteRegistration();
            // A delete the clerk cancelled, or that failed, leaves unsaved edits on the pages: the
            // rebuild would reload over them.
            if (!buttonEnabled(QStringLiteral("SAVE")))
                editor->RefreshNavigation();
        }
    } else if (key == QLatin1String("PRINT")) {
        setStatusText(1, kPrinting);
        openWindow(QStringLiteral("FrmPrintSelect"));
    } else if (key == QLatin1String("CHECK")) {
        openWindow(QStringLiteral("RunDataCheck:1"));
        // Releases the button once the call returns, whatever pressed state was set while the
        // check was opening.
        setButtonPressed(key, false);
    } else if (key == QLatin1String("EXIT")) {
        close();
    } else if (key == QLatin1String("HELP")) {
        // As F1 would: the help of the window the clerk is working in.
        help::SetApplicationHelpFile(myvbs::vars.HelpFilePath);
        // Null when no child window is active; help then opens with an empty section.
        QMdiSubWindow* active = mdi_->activeSubWindow();
        help::Open(myvbs::vars.HelpFilePath, active ? help::SectionForWindow(active->widget()) : QString());
    } else {
        // NEW, EXPORT, IMPORT, CODE, PARA and SYS end up here. An unknown key does nothing.
        const auto it = kButtonWindows.find(key);
        if (it != kButtonWindows.end())
            openWindow(QString::fromUtf8(it->second));
    }
}

void TabMain::E_MENU_Click(int index)
{
    // Menu index to editor command. The separator at 3 uses up an index but no command, so 0 to 2
    // move up by one while 4 to 6 keep their number.
    static const std::map<int, int> commands = {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {5, 5}, {6, 6}};
    const auto it = commands.find(index);
    if (it == commands.end())
        return;
    // The commands are for the grid of slot 1; with any other slot active the choice is dropped.
    if (myvbs::vars.ActiveEditorSlot == 1)
        if (shell::EditorPort* editor = shell::Editor())
            editor->RunGridEditCommand(it->second);
}

// Items 0 to 2 switch independently of each other, while 4 to 6 allow at most one to be on after a
// click. The options are written before RedrawMap is called.
void TabMain::Draw_para_Click(int index)
{
    auto& o = myvbs::vars.MapOptions;
    QAction* item = menuItem(QStringLiteral("draw"), index);
    if (!item || item->isSeparator())
        return;
    // The connection made in buildMenus has already undone Qt's own toggle, so this is the state
    // before the click and its opposite is the one wanted.
    const bool wasChecked = item->isChecked();
    // The order in both arrays must match the menu: toggles is read by item index, choices by
    // index minus 4.
    bool* toggles[] = {&o.Fill, &o.ShowCorners, &o.ShowLabels};
    bool* choices[] = {&o.ShowAll, &o.OnlyMineralRight, &o.OnlyReserves};
    if (index <= 2) {
        item->setChecked(!wasChecked);
        *toggles[index] = !wasChecked;
    } else if (index >= 4 && index <= 6) {
        // Clicking 5 while it is off turns 5 on and 4 and 6 off; clicking it again turns all three
        // off. At the start all three are checked, so the first click on any of them clears them
        // all.
        for (int i = 4; i <= 6; ++i) {
            const bool on = i == index && !wasChecked;
            menuItem(QStringLiteral("draw"), i)->setChecked(on);
            *choices[i - 4] = on;
        }
    }
    if (shell::EditorPort* editor = shell::Editor())
        editor->RedrawMap();
}

void TabMain::E_MENU_FJ_Click(int index)
{
    static const std::map<int, int> commands = {{0, 1}, {2, 2}, {4, 3}};
    const auto it = commands.find(index);
    if (it != commands.end())
        fjCommand_ = it->second;
}

// ---- shell::MainWindowPort

void TabMain::setStatusText(int panel, const QString& text)
{
    // Panels count from 1 to 3; any other number is ignored.
    if (panel >= 1 && panel <= static_cast<int>(panels_.size()))
        panels_[static_cast<size_t>(panel - 1)]->setText(text);
}

QString TabMain::statusText(int panel) const
{
    if (panel >= 1 && panel <= static_cast<int>(panels_.size()))
        return panels_[static_cast<size_t>(panel - 1)]->text();
    return {};
}

// Both records must change together: with the check mark alone, the next click would restore the
// old value from pressed_.
void TabMain::setButtonPressed(const QString& key, bool pressed)
{
    if (QAction* a = toolbarButton(key)) {
        pressed_[key] = pressed;
        a->setChecked(pressed);
    }
}

// Answers from pressed_ rather than the action, whose check mark is briefly wrong during a click.
// An unknown key counts as not pressed.
bool TabMain::buttonPressed(const QString& key) const
{
    const auto it = pressed_.find(key);
    return it != pressed_.end() && it->second;
}

void TabMain::setButtonEnabled(const QString& key, bool enabled)
{
    if (QAction* a = toolbarButton(key))
        a->setEnabled(enabled);
}

// False also means that there is no such button.
bool TabMain::buttonEnabled(const QString& key) const
{
    const QAction* a = toolbarButton(key);
    return a && a->isEnabled();
}

void TabMain::setMenuEnabled(const QString& menu, int index, bool enabled)
{
    if (QAction* a = menuItem(menu, index))
        a->setEnabled(enabled);
}

// The result is the QMdiSubWindow frame around the widget, not the widget passed in.
QWidget* TabMain::addChildWindow(QWidget* window) { return mdi_->addSubWindow(window); }

bool TabMain::menuEnabled(const QString& menu, int index) const
{
    const QAction* a = menuItem(menu, index);
    return a && a->isEnabled();
}

// Changes the mark only: setChecked does not emit triggered, so the item's handler does not run
// and the map options stay as they are.
void TabMain::setMenuChecked(const QString& menu, int index, bool checked)
{
    if (QAction* a = menuItem(menu, index))
        a->setChecked(checked);
}

bool TabMain::menuChecked(const QString& menu, int index) const
{
    const QAction* a = menuItem(menu, index);
    return a && a->isChecked();
}

void TabMain::showPopupMenu(const QString& name, const QPoint& globalPos)
{
    // popup() returns at once, without waiting for a choice; the choice arrives later through the
    // handler connected in buildMenus. An unknown name shows nothing.
    if (QMenu* m = popupMenu(name))
        m->popup(globalPos);
}
