// The region picker of the cover page: the "..." button beside the region-code box drops a tree of
// the province's regions; a click on a county (or on a city without counties) writes its code into
// the box, whose change handling then proposes a registration number.
#include "region_picker.h"

#include "form_widgets.h"
#include "main_window_port.h"
#include "new_tab_inside.h"
#include "program_state.h"
#include "region_tree.h"
#include "twips.h"
#include "ui_service.h"
#include "whole_items.h"

#include <QEvent>
#include <functional>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace editor {

RegionPicker::RegionPicker(NewTab& tab, QWidget* parent) : QTreeWidget(parent), tab_(tab)
{
    setObjectName(QStringLiteral("TreeView2"));
    setHeaderHidden(true);
    setColumnCount(1);
    setFocusPolicy(Qt::ClickFocus);
    ui::ShowItemsWhole(this);
    hide();
}

void RegionPicker::clearNodes()
{
    clear();
    keys_.clear();
}

QTreeWidgetItem* RegionPicker::addNode(const RegionNode& n)
{
    QTreeWidgetItem* parent = n.parent.isEmpty() ? nullptr : node(n.parent);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, n.text);
    item->setData(0, Qt::UserRole, n.key);
    keys_[n.key] = item;
    return item;
}

void RegionPicker::removeNode(QTreeWidgetItem* item)
{
    const std::function<void(QTreeWidgetItem*)> forget = [&](QTreeWidgetItem* i) {
        keys_.erase(keyOf(i));
        for (int c = 0; c < i->childCount(); ++c)
            forget(i->child(c));
    };
    forget(item);
    delete item;
}

QTreeWidgetItem* RegionPicker::node(const QString& key) const
{
    const auto it = keys_.find(key);
    return it == keys_.end() ? nullptr : it->second;
}

QString RegionPicker::keyOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }

void RegionPicker::hideFromPage()
{
    if (hasFocus() && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
}

void RegionPicker::focusOutEvent(QFocusEvent* e)
{
    QTreeWidget::focusOutEvent(e);
    // Switching to another program is no move of the focus within the editor.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        tab_.TreeView2_LostFocus();
}

namespace {

// Clicks on the page panels, which hide the picker.
class PageClicks : public QObject {
public:
    PageClicks(NewTab& tab) : QObject(&tab), tab_(tab) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            for (size_t i = 0; i < editor::Parts(tab_).KNPIC.size(); ++i)
                if (watched == editor::Parts(tab_).KNPIC[i])
                    tab_.KNPIC_Click(static_cast<int>(i));
        return false;
    }

private:
    NewTab& tab_;
};

} // namespace

} // namespace editor

void NewTab::wireRegionPicker()
{
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    auto* clicks = new editor::PageClicks(*this);
    for (QWidget* page : KNPIC)
        page->installEventFilter(clicks);
}

void NewTab::Command7_Click()
{
    ui::Guarded([&] {
        if (myvbs::vars.SysConfig.ProvinceCode == 0)
            shell::Windows().open(QStringLiteral("FrmPara"));
        if (!TreeView2) {
            // Made at the first press: until then the page holds no picker.
            TreeView2 = new editor::RegionPicker(*this, KNPIC[0]);
            connect(TreeView2, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { TreeView2_Expand(item); });
            connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView2_NodeClick(item); });
            connect(TreeView2, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView2_DblClick(); });
        }
        // Directly below the box, as wide as box and button together.
        QWidget* box = Kn2Data[5];
        const QPoint at = box->mapTo(KNPIC[0], QPoint(0, 0));
        TreeView2->setGeometry(at.x(), at.y() + box->height(), box->width() + Command7->width(), ui::TwipsToPixelsY(2000));
        TreeView2->show();
        TreeView2->raise();
        LoadRegionPickerTree();
    });
}

void NewTab::LoadRegionPickerTree()
{
    TreeView2->clearNodes();
    if (!MAINBAS::vars.AdoConn)
        return;
    const auto nodes = editor::ProvinceRegionNodes(MAINBAS::SharedConnection(), myvbs::vars.SysConfig.ProvinceCode);
    for (const editor::RegionNode& n : nodes)
        TreeView2->addNode(n);
}

void NewTab::TreeView2_Expand(QTreeWidgetItem* node)
{
    ui::Guarded([&] {
        if (!node || node->childCount() == 0 || node->child(0)->text(0) != QString::fromUtf8(editor::kPlaceholderText))
            return;
        TreeView2->removeNode(node->child(0));
        if (!MAINBAS::vars.AdoConn)
            return;
        const QString digits = editor::RegionPicker::keyOf(node).mid(1);
        for (const editor::RegionNode& n : editor::CountyRegionNodes(MAINBAS::SharedConnection(), digits))
            TreeView2->addNode(n);
    });
}

void NewTab::TreeView2_NodeClick(QTreeWidgetItem* node)
{
    // Only a leaf below the root is a region to choose.
    if (!node || node->childCount() > 0 || !node->parent())
        return;
    QWidget* box = Kn2Data[5];
    editor::SetBoxText(box, editor::RegionCodeOfNode(editor::RegionPicker::keyOf(node)));
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->end(false);
}

void NewTab::TreeView2_DblClick()
{
    const QTreeWidgetItem* node = TreeView2 ? TreeView2->currentItem() : nullptr;
    if (node && node->childCount() == 0)
        TreeView2->hideFromPage();
}

void NewTab::TreeView2_LostFocus()
{
    if (TreeView2)
        TreeView2->hideFromPage();
}

void NewTab::KNPIC_Click(int)
{
    if (TreeView2)
        TreeView2->hideFromPage();
}
