#include "navigation_panel.h"

#include "long_run.h"
#include "main_window_port.h"
#include "nav_tree_accessible.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "navigate.h"
#include "program_state.h"
#include "stored_values.h"
#include "text_rules.h"
#include "twips.h"
#include "ui_service.h"
#include "whole_items.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <span>

namespace editor {

namespace {

bool IsNewEntry(const NavTree& tree, int node) { return !tree.node(node).hasKey() && tree.node(node).textView() == u"..."; }

// The registrations of a list: its leaves but the new-registration node.
bool Listed(const NavTree& tree, int node) { return !tree.hasChildren(node) && !IsNewEntry(tree, node); }

int RegistrationsListed(const NavTree& tree)
{
    int n = 0;
    for (int i = 1; i <= tree.count(); ++i)
        if (Listed(tree, i))
            ++n;
    return n;
}

bool AreaNumbers() { return NAVIGATE::ShowsAreaNumbers(myvbs::vars.ViewConfig.NavViewMode); }

} // namespace

NavigationPanel::NavigationPanel(QueryState& query, Owner owner, QWidget* parent)
    : QWidget(parent), query_(query), owner_(std::move(owner))
{
    setObjectName(QStringLiteral("Pic3"));
    cobNavigate = new QComboBox(this);
    cobNavigate->setObjectName(QStringLiteral("cobNavigate"));
    cobNavigate->setEditable(true);
    for (const char* m : NAVIGATE::kModes)
        cobNavigate->addItem(QString::fromUtf8(m));
    cobNavigate->setInsertPolicy(QComboBox::NoInsert);
    cobNavigate->view()->setTextElideMode(Qt::ElideNone);
    cobNavigate->setEditText(QStringLiteral("选择导航方式"));
    // Only picking an entry is a click; a text set from code or typed raises nothing.
    connect(cobNavigate, &QComboBox::activated, this, [this] { cobNavigate_Activated(); });
    regionModel_ = new NavTreeModel(this);
    listModel_ = new NavTreeModel(this);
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
    // What a screen reader sees of the lists' rows, before the first list exists.
    InstallNavTreeAccessibility();
    TvDataList = new NavTreeView(this);
    TvDataList->setObjectName(QStringLiteral("TvDataList"));
    TvDataList->setNavModel(regionModel_);
    TvmDataList = new NavTreeView(this);
    TvmDataList->setObjectName(QStringLiteral("TvmDataList"));
    TvmDataList->setNavModel(listModel_);
    // A typed search whose click would ask waits until the clerk stops typing, so that the
    // question comes once and takes none of the keys.
    for (NavTreeView* view : {TvDataList, TvmDataList})
        view->setSearchHold([this] { return leaveConfirmed_ == 0 && owner_.leaveAsks && owner_.leaveAsks(); });
    connect(TvDataList, &NavTreeView::nodeClicked, this, [this](int node) { regionNodeClicked(node); });
    connect(TvmDataList, &NavTreeView::nodeClicked, this, [this](int node) { listNodeClicked(node); });
    TvDataList->hide();
    Command6 = new QPushButton(QStringLiteral("条 件 查 询"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

// ---- Layout

int NavigationPanel::PreferredWidth() const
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

void NavigationPanel::DescribeLayout(FrameInputs& in) const
{
    in.comboHeight = ui::PixelsToTwipsY(cobNavigate->sizeHint().height());
    in.command6Height = ui::PixelsToTwipsY(Command6->sizeHint().height());
    in.mode = cobNavigate->currentText();
    const auto twipsOf = [](const QWidget* w) {
        return QRect(ui::PixelsToTwipsX(w->x()), ui::PixelsToTwipsY(w->y()), ui::PixelsToTwipsX(w->width()),
                     ui::PixelsToTwipsY(w->height()));
    };
    in.tvDataList = twipsOf(TvDataList);
    in.tvDataListVisible = !TvDataList->isHidden();
    in.tvmDataList = twipsOf(TvmDataList);
    in.tvmDataListVisible = !TvmDataList->isHidden();
}

void NavigationPanel::Place(const FrameLayout& l)
{
    twips_ = l.pic3;
    ui::SetTwipsGeometry(this, l.pic3);
    // Inside the panel the combo stands at the panel's own top offset, as the layout gives it.
    ui::SetTwipsGeometry(cobNavigate, l.cobNavigate);
    ui::SetTwipsGeometry(Command6, l.command6);
    placeTrees(l);
}

void NavigationPanel::placeTrees(const PanelLayout& l)
{
    ui::SetTwipsGeometry(TvDataList, l.tvDataList);
    ui::SetTwipsGeometry(TvmDataList, l.tvmDataList);
    TvDataList->setVisible(l.tvDataListVisible);
    TvmDataList->setVisible(l.tvmDataListVisible);
}

void NavigationPanel::applyTreeLayout(bool regionLayout)
{
    FrameInputs in;
    DescribeLayout(in);
    in.mode = NAVIGATE::ModeText(regionLayout ? 2 : 0);
    placeTrees(LayOutPanel(twips_, in));
}

void NavigationPanel::FocusList() { (TvmDataList->isVisible() ? TvmDataList : TvDataList)->setFocus(Qt::OtherFocusReason); }

// ---- The question before a registration with unsaved changes is replaced

bool NavigationPanel::ConfirmLeave()
{
    if (leaveConfirmed_ > 0)
        return true;
    return owner_.askLeave ? owner_.askLeave() : true;
}

// ---- Clicks on the trees and the combo

void NavigationPanel::listNodeClicked(int node)
{
    const NavTree& tree = listModel_->tree();
    const int generation = tree.generation();
    const QString key = tree.node(node).key();
    const bool newEntry = FindNewEntryNode(tree) == node;
    // The registration shown: a click on it changes nothing, so it neither asks nor reloads.
    if (node == tree.selected() && !tree.hasChildren(node) && owner_.showsSelected && owner_.showsSelected())
        return;
    // Asked before the selection moves: a save on Yes works on the node of the registration shown.
    if (!ConfirmLeave())
        return;
    if (tree.generation() != generation) {
        // The save rebuilt the list: the clicked node is found again, or the click is over.
        node = newEntry ? FindNewEntryNode(tree) : tree.find(key);
        if (node == 0)
            return;
    }
    LeaveConfirmed confirmed(*this);
    listModel_->select(node);
    ui::Guarded([&] { TvmDataList_NodeClick(node); });
}

void NavigationPanel::regionNodeClicked(int node)
{
    const NavTree& tree = regionModel_->tree();
    const int generation = tree.generation();
    const QString key = tree.node(node).key();
    // A region click locks the pages and disables SAVE: unsaved changes are settled first.
    if (!ConfirmLeave())
        return;
    if (tree.generation() != generation && (node = tree.find(key)) == 0)
        return;
    LeaveConfirmed confirmed(*this);
    regionModel_->select(node);
    ui::Guarded([&] { TvDataList_NodeClick(node); });
}

void NavigationPanel::cobNavigate_Activated()
{
    if (!ConfirmLeave()) {
        // The trees stay as they are, and so does the mode they were built for.
        cobNavigate->blockSignals(true);
        cobNavigate->setEditText(shownMode_);
        cobNavigate->blockSignals(false);
        return;
    }
    cobNavigate_Click();
}

// ---- The public procedures

void NavigationPanel::cobNavigate_Click()
{
    // Called after data changed: what the pages show is replaced by what is stored, unasked.
    LeaveConfirmed confirmed(*this);
    ui::Guarded([&] {
        Q_EMIT lockRequested(Lock::Rebuild);
        const QString mode = cobNavigate->currentText();
        const QString number = owner_.shownNumber ? owner_.shownNumber() : QString();
        if (mode == NAVIGATE::ModeText(0)) {
            LoadRegNoList();
        } else if (mode == NAVIGATE::ModeText(2) || mode == NAVIGATE::ModeText(3)) {
            LoadNavRegionTree();
            shownMode_ = mode;
            positionXZQ(number, *regionModel_);
        } else if (mode == NAVIGATE::ModeText(1)) {
            LoadMiningAreaTree();
        } else {
            return;
        }
        shownMode_ = mode;
        positionDJH(number, *listModel_);
    });
}

void NavigationPanel::positionDJH(const QString& number, NavTreeModel& tree)
{
    const int node = FindRegistrationNode(tree.tree(), number);
    if (node == 0)
        return;
    tree.select(node);
    TvmDataList_NodeClick(node);
}

void NavigationPanel::positionXZQ(const QString& number, NavTreeModel& tree)
{
    const db::Recordset rs = MAINBAS::SharedConnection().query(
        QStringLiteral("SELECT \"行政区代码\" FROM \"查明\" WHERE \"登记号\"=? ORDER BY rowid LIMIT 1"), {db::Value(number)});
    if (rs.empty())
        return;
    const db::Value& stored = rs.field(0);
    const int32_t code = stored.isNull() ? 0 : textrules::ToLong(textrules::Val(stored.toText()));
    const int node = FindRegionNode(tree.tree(), code);
    if (node == 0)
        return;
    tree.select(node);
    const QString mode = cobNavigate->currentText();
    if (mode == NAVIGATE::ModeText(2))
        LoadRegNoListOfRegion(QString::number(code));
    else if (mode == NAVIGATE::ModeText(3))
        LoadMiningAreaTreeOfRegion(QString::number(code));
}

void NavigationPanel::TvDataList_NodeClick(int node)
{
    Q_EMIT lockRequested(Lock::Region);
    const QString key = regionModel_->tree().node(node).key();
    if (!key.startsWith(u'C'))
        return;
    const QString mode = cobNavigate->currentText();
    if (mode == NAVIGATE::ModeText(2))
        LoadRegNoListOfRegion(key.mid(1));
    else if (mode == NAVIGATE::ModeText(3))
        LoadMiningAreaTreeOfRegion(key.mid(1));
}

void NavigationPanel::TvmDataList_NodeClick(int node)
{
    if (node == 0)
        return;
    if (listModel_->tree().hasChildren(node)) {
        // A mining area: nothing to load, the pages are locked with their content.
        if (ConfirmLeave())
            Q_EMIT lockRequested(Lock::Area);
        return;
    }
    if (!ConfirmLeave())
        return;
    LeaveConfirmed confirmed(*this);
    Q_EMIT registrationChosen(listModel_->tree().node(node).text());
}

void NavigationPanel::TvmDataList_NodeClick()
{
    ui::Guarded([&] { TvmDataList_NodeClick(listModel_->tree().selected()); });
}

void NavigationPanel::ListOnly(const QString& number)
{
    listModel_->clear();
    const int node = listModel_->add(0, QString(), number, QString());
    listModel_->select(node);
}

void NavigationPanel::SelectNewEntryInPlace()
{
    if (listModel_->tree().selected() != 0 || listModel_->tree().count() == 0)
        return;
    // The new entry is chosen here for the record buttons, not by the clerk: the list stays where it
    // stands (on its first registrations when the editor opens), so that a click near the top picks
    // what it shows there.
    QScrollBar* bar = TvmDataList->verticalScrollBar();
    const int shown = bar->value();
    listModel_->select(listModel_->tree().count());
    bar->setValue(shown);
}

void NavigationPanel::Get_Data_All()
{
    cobNavigate->blockSignals(true);
    cobNavigate->setEditText(NAVIGATE::ModeText(0));
    cobNavigate->blockSignals(false);
    shownMode_ = NAVIGATE::ModeText(0);
    ui::Guarded([&] { navigate_djh(); });
}

void NavigationPanel::navigate_djh()
{
    PanelBusy busy(*this);
    regionModel_->clear();
    applyTreeLayout(false);
    if (MAINBAS::vars.AdoConn)
        fillAlive(*listModel_, [](NavTree& list) { NAVIGATE::FillAllRegNoList(MAINBAS::SharedConnection(), list); });
    else
        listModel_->clear();
}

void NavigationPanel::Data_All_Refresh()
{
    const QString mode = cobNavigate->currentText();
    if (mode == NAVIGATE::ModeText(0))
        LoadRegNoList();
    else if (mode == NAVIGATE::ModeText(1))
        LoadMiningAreaTree();
    else if (mode == NAVIGATE::ModeText(2) || mode == NAVIGATE::ModeText(3))
        LoadNavRegionTree();
}

void NavigationPanel::Command6_Click()
{
    if (!ConfirmLeave())
        return;
    LeaveConfirmed confirmed(*this);
    ui::Guarded([&] {
        query_.QueryCondition.clear();
        if (const auto& open = QueryDialog())
            open(query_);
        Data_All_Refresh();
        if (listModel_->tree().count() == 0)
            return;
        listModel_->select(1);
        TvmDataList_NodeClick(1);
    });
}

void NavigationPanel::SwapNodeTextAndTag()
{
    ui::Guarded([&] {
        if (TvmDataList->isHidden())
            return;
        const QString mode = cobNavigate->currentText();
        if (mode == NAVIGATE::ModeText(0) || mode == NAVIGATE::ModeText(2))
            return;
        listModel_->swapTextAndTag();
    });
}

// ---- The count of the list

void NavigationPanel::ShowListedCount()
{
    shell::MainWindowPort* main = shell::MainWindow();
    if (!main)
        return;
    if (listedCount_ < 0)
        listedCount_ = RegistrationsListed(listModel_->tree());
    main->setStatusText(3, RecordCountText(listedCount_));
}

void NavigationPanel::listRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (listedCount_ < 0)
        return;
    const NavTree& tree = listModel_->tree();
    const int above = listModel_->nodeOf(parent);
    const std::span<const int> rows = tree.childrenOf(above);
    for (int row = first; row <= last; ++row) {
        const int node = rows[static_cast<size_t>(row)];
        if (tree.hasChildren(node)) {
            listedCount_ = -1; // a whole branch: counted again
            return;
        }
        if (Listed(tree, node))
            --listedCount_;
    }
    // A parent left without children is a leaf, and counts as one.
    if (above != 0 && last - first + 1 == static_cast<int>(rows.size()) && !IsNewEntry(tree, above))
        ++listedCount_;
}

// ---- Busy while a tree fills

NavigationPanel::PanelBusy::PanelBusy(NavigationPanel& panel)
{
    // The control with the focus (the tree just clicked, the combo just picked) stays enabled: a
    // disabled one hands the focus on along the chain and does not get it back, so the clerk's next
    // arrow key would land elsewhere. No key reaches it during the fill, which pumps no events.
    const QWidget* focus = panel.window()->focusWidget();
    for (QWidget* w : std::initializer_list<QWidget*>{panel.cobNavigate, panel.TvDataList, panel.TvmDataList, panel.Command6}) {
        if (focus && (w == focus || w->isAncestorOf(focus)))
            continue;
        states_.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
    }
}

NavigationPanel::PanelBusy::~PanelBusy()
{
    for (auto& [w, enabled] : states_)
        w->setEnabled(enabled);
}

// ---- The builders on the panel's trees

void NavigationPanel::fillRegionList(const QString& code,
                                     const std::function<void(const db::Connection&, int64_t, NavTree&)>& fill)
{
    if (!MAINBAS::vars.AdoConn)
        return;
    PanelBusy busy(*this);
    NavTreeModel::Fill filling(*listModel_);
    filling.tree().clear();
    fill(MAINBAS::SharedConnection(), NAVIGATE::RegionCodeOfText(code), filling.tree());
}

// A whole list of a large database takes a few hundred ms to read: it is read beside the painting
// program into a tree of its own, and the view shows it once it is whole. A stop (Esc) leaves it empty.
void NavigationPanel::fillAlive(NavTreeModel& model, const std::function<void(NavTree&)>& fill)
{
    NavTree read;
    bool stopped = false;
    try {
        stopped = !ui::ReadAlive(this, [&] { fill(read); });
    } catch (...) {
        // A builder that fails halfway leaves what it built (the new entry first) on show.
        NavTreeModel::Fill filling(model);
        filling.tree() = std::move(read);
        throw;
    }
    NavTreeModel::Fill filling(model);
    filling.tree() = stopped ? NavTree() : std::move(read);
}

void NavigationPanel::ResetNavigationList()
{
    regionModel_->clear();
    listModel_->clear();
    applyTreeLayout(false);
}

void NavigationPanel::LoadRegNoList()
{
    if (!MAINBAS::vars.AdoConn)
        return;
    PanelBusy busy(*this);
    ResetNavigationList();
    fillAlive(*listModel_, [this](NavTree& list) { NAVIGATE::FillRegNoList(MAINBAS::SharedConnection(), query_.QueryCondition, list); });
}

void NavigationPanel::LoadRegNoListOfRegion(const QString& code)
{
    fillRegionList(code, [this](const db::Connection& conn, int64_t region, NavTree& list) {
        NAVIGATE::FillRegNoListOfRegion(conn, query_.QueryCondition, region, list);
    });
}

void NavigationPanel::LoadNavRegionTree()
{
    if (!MAINBAS::vars.AdoConn)
        return;
    PanelBusy busy(*this);
    listModel_->clear();
    applyTreeLayout(true);
    fillAlive(*regionModel_, [this](NavTree& tree) { NAVIGATE::FillNavRegionTree(MAINBAS::SharedConnection(), query_.QueryCondition, tree); });
}

void NavigationPanel::LoadMiningAreaTreeOfRegion(const QString& code)
{
    fillRegionList(code, [this](const db::Connection& conn, int64_t region, NavTree& list) {
        NAVIGATE::FillMiningAreaTreeOfRegion(conn, query_.QueryCondition, region, AreaNumbers(), list);
    });
}

void NavigationPanel::LoadMiningAreaTree()
{
    if (!MAINBAS::vars.AdoConn)
        return;
    PanelBusy busy(*this);
    ResetNavigationList();
    fillAlive(*listModel_, [this](NavTree& tree) {
        NAVIGATE::FillMiningAreaTree(MAINBAS::SharedConnection(), query_.QueryCondition, AreaNumbers(), tree);
    });
}

} // namespace editor
