/*
 * Presents the navigation tree to accessibility clients, such as screen readers, as a one-column
 * table of the rows on show. Qt asks the factory for the view's interface; that interface makes
 * row interfaces on demand, registers them with QAccessible and remembers their ids by node
 * number. Both kinds record the tree's generation: a row uses it to tell whether its node number
 * still holds, the view's interface to know when to drop the rows it kept. Positions and node
 * numbers are translated through the view's rows(), and a reader's actions go back to the view as
 * clicks or expansions.
 */
#include "nav_tree_accessible.h"

#include "nav_tree.h"
#include "nav_tree_view.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <unordered_map>

namespace editor {

// A row of the view: a node of its tree, for as long as the tree keeps its node numbers (a fill or
// a removal renumbers them; the tree's generation tells).
class NavRowAccessible final : public QAccessibleInterface,
                               public QAccessibleTableCellInterface,
                               public QAccessibleActionInterface {
public:
    NavRowAccessible(NavTreeView* view, int node, int generation) : view_(view), node_(node), generation_(generation) {}

    // The generation catches renumbering: a row made for node 7 at generation 4 is invalid once a
    // removal makes it 5, even if a node 7 still exists. The tests run in this order because each
    // relies on the pointer checked before it.
    bool isValid() const override
    {
        return view_ && view_->navModel() && view_->navModel()->tree().generation() == generation_ &&
               node_ <= view_->navModel()->tree().count();
    }
    // A row has no QObject behind it, so Qt cannot find it by object; it is registered by hand and
    // looked up by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        // Validity is tested before the node is read: tree() needs a live view and model, and
        // node() throws for an index past the end.
        return t == QAccessible::Name && isValid() ? tree().node(node_).text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(index());
        // visualRect answers in viewport coordinates while readers expect screen coordinates. A
        // null rectangle is returned untranslated, so that it carries no misleading position.
        return r.isNull() ? QRect() : r.translated(view_->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // Everything below dereferences the view and its model, so an invalid row must leave here.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QModelIndex i = index();
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        s.focused = view_->hasFocus() && view_->currentIndex() == i;
        s.active = view_->currentIndex() == i;
        s.disabled = !view_->isEnabled();
        // A leaf gets none of these three flags; otherwise a reader would take it for a closed
        // node.
        if (tree().hasChildren(node_)) {
            s.expandable = true;
            s.expanded = view_->isExpanded(i);
            s.collapsed = !s.expanded;
        }
        const QRect r = view_->visualRect(i);
        s.invisible = r.isNull() || !view_->isVisible();
        // Both rectangles are in viewport coordinates. In a viewport 400 high, a row 20 high at y
        // 390 still intersects and counts as on screen, while one at y 400 is offscreen. A
        // scrolled-out row is thus offscreen but not invisible.
        s.offscreen = !s.invisible && !view_->viewport()->rect().intersects(r);
        return s;
    }
    // The result is a bare void*, and each base class lies at its own offset in the object, so the
    // cast to the exact interface must happen before the type is lost.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // One column; no headers.
    bool isSelected() const override { return isValid() && view_->selectionModel()->isSelected(index()); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return isValid() ? view_->rows().rowOf(node_) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Press: the clerk's click, which loads the registration (asking first about unsaved changes).
    // Toggle: opens or closes a node with children, as its sign does.
    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        QStringList names{pressAction()};
        if (tree().hasChildren(node_))
            names << toggleAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        // The caller may hold action names from an earlier state, so validity and, for the toggle,
        // the presence of children are checked again here. Nothing reads node_ after clickNode, as
        // the click may load data and change the tree.
        if (!isValid() || !view_->isEnabled())
            return;
        if (name == pressAction())
            view_->clickNode(node_);
        else if (name == toggleAction() && tree().hasChildren(node_))
            view_->setExpanded(index(), !view_->isExpanded(index()));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int node() const { return node_; }
    const NavTreeView* view() const { return view_; }

private:
    // This and index() follow the view and model pointers unchecked: call them only after
    // isValid() has answered true.
    const NavTree& tree() const { return view_->navModel()->tree(); }
    QModelIndex index() const { return view_->navModel()->indexOf(node_); }

    // Becomes null by itself when the view is destroyed, which turns a row that is still held into
    // an invalid one.
    QPointer<NavTreeView> view_;
    int node_;
    int generation_;
};

// The view: a tree whose children are the rows it shows, in order. The rows' interfaces are made
// when a reader asks for them, and kept while the tree keeps its node numbers. Where Qt has the
// selection interface (from 6.5; its bridge offers it to a reader), the list offers it too: the
// selected row, and selecting a row as the clerk's click.
class NavTreeAccessible final : public QAccessibleWidget,
                                public QAccessibleTableInterface
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    ,
                                public QAccessibleSelectionInterface
#endif
{
public:
    explicit NavTreeAccessible(NavTreeView* view) : QAccessibleWidget(view, QAccessible::Tree) {}
    // The registered rows are held by Qt's cache, not by this object, so they must be deleted by
    // id. That needs nothing from the widget, which may already be going away.
    ~NavTreeAccessible() override { dropRows(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        if (t == QAccessible::SelectionInterface)
            return static_cast<QAccessibleSelectionInterface*>(this);
#endif
        return QAccessibleWidget::interface_cast(t);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // The selection interface answers through the table methods, so that both report the same row.
    int selectedItemCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface*> selectedItems() const override { return selectedCells(); }
    bool select(QAccessibleInterface* childItem) override { return selectRow(indexOfChild(childItem)); }
    // The selection is always the node the pages show: it is neither taken away nor widened.
    bool unselect(QAccessibleInterface*) override { return false; }
    bool selectAll() override { return false; }
    bool clear() override { return false; }
#endif

    int childCount() const override { return rowCount(); }
    QAccessibleInterface* child(int index) const override { return cellAt(index, 0); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast turns away null and interfaces of other kinds. Comparing the views keeps a row
        // of another tree view from being given a position in this one.
        const auto* row = dynamic_cast<const NavRowAccessible*>(child);
        return row && row->view() == view() && row->isValid() ? row->rowIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!model())
            return nullptr;
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? rowInterface(model()->nodeOf(index)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The current node may lie under a closed parent and then has no row; it is not reported,
        // since the focused child must be one of the children counted here.
        const QModelIndex current = view()->currentIndex();
        if (!model() || !view()->hasFocus() || !current.isValid())
            return nullptr;
        const int node = model()->nodeOf(current);
        return view()->rows().rowOf(node) >= 0 ? rowInterface(node) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (!model() || column != 0)
            return nullptr;
        // Nodes are numbered from 1, which leaves 0 free to mean that no node is at this position.
        const int node = view()->rows().nodeAt(row);
        return node != 0 ? rowInterface(node) : nullptr;
    }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        const int node = selectedShown();
        return node != 0 ? QList<QAccessibleInterface*>{rowInterface(node)} : QList<QAccessibleInterface*>{};
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedShown() != 0 ? 1 : 0; }
    int columnCount() const override { return 1; }
    int rowCount() const override
    {
        return model() ? view()->rows().count() : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int node = selectedShown();
        return node != 0 ? QList<int>{view()->rows().rowOf(node)} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && selectedShown() == view()->rows().nodeAt(row); }
    // Selecting a row is the clerk's click on it; the selection is always the node the pages show,
    // so it is never taken away alone, and there are no columns to select.
    bool selectRow(int row) override
    {
        // A missing model, a disabled view and a position without a node all end as 0 and are
        // refused together. True means that the click was passed on, not that the selection has
        // already moved.
        const int node = model() && view()->isEnabled() ? view()->rows().nodeAt(row) : 0;
        if (node == 0)
            return false;
        view()->clickNode(node);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows are found from the view when asked; only a renumbering of the nodes drops the kept rows.
    void modelChange(QAccessibleTableModelChangeEvent*) override { rowInterfacesOfThisGeneration(); }

private:
    NavTreeView* view() const { return static_cast<NavTreeView*>(widget()); }
    NavTreeModel* model() const { return view()->navModel(); }

    // The selected node when it is on a row, else 0.
    int selectedShown() const
    {
        if (!model())
            return 0;
        const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
        if (selected.isEmpty())
            return 0;
        const int node = model()->nodeOf(selected.front());
        return view()->rows().rowOf(node) >= 0 ? node : 0;
    }

    // Must run before rows_ is consulted. Tree generations start at 0, so -1 stands for no model
    // and for the state before the first call. When the generation has changed, row pointers
    // handed out earlier are deleted and must not be used again.
    void rowInterfacesOfThisGeneration() const
    {
        const int generation = model() ? model()->tree().generation() : -1;
        if (generation != generation_) {
            dropRows();
            generation_ = generation;
        }
    }
    QAccessibleInterface* rowInterface(int node) const
    {
        rowInterfacesOfThisGeneration();
        // The id is looked up instead of keeping a pointer: if Qt no longer has the interface, the
        // look-up gives null and a new row replaces the entry.
        if (const auto it = rows_.find(node); it != rows_.end())
            if (QAccessibleInterface* kept = QAccessible::accessibleInterface(it->second))
                return kept;
        auto* row = new NavRowAccessible(view(), node, generation_);
        // Registering hands the row to Qt's cache, which owns it from here on until its id is
        // deleted.
        rows_[node] = QAccessible::registerAccessibleInterface(row);
        return row;
    }
    void dropRows() const
    {
        for (const auto& [node, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
        // The ids are forgotten together with their interfaces, so that none is deleted twice.
        rows_.clear();
    }

    // Mutable because Qt's const query methods fill and empty this cache.
    mutable std::unordered_map<int, QAccessible::Id> rows_;
    mutable int generation_ = -1;
};

namespace {

QAccessibleInterface* NavTreeFactory(const QString& className, QObject* object)
{
    // Qt tries the object's class name and then those of its base classes, so a class derived from
    // the view is also served. Null leaves the object to other factories.
    if (className != QLatin1String(NavTreeView::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<NavTreeView*>(object);
    return view ? new NavTreeAccessible(view) : nullptr;
}

} // namespace

void InstallNavTreeAccessibility()
{
    // The static's initializer runs once, so later calls install nothing more. Install before a
    // view's interface is first asked for, since Qt keeps the interface it made then.
    static const bool installed = [] {
        QAccessible::installFactory(&NavTreeFactory);
        return true;
    }();
    (void)installed;
}

} // namespace editor
