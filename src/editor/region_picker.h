#pragma once
// The drop-down tree of the region picker beside the region-code box of the cover page: the
// province, its cities and, once a city is opened, its counties.
#include <QTreeWidget>
#include <map>

class NewTab;

namespace editor {

struct RegionNode;

class RegionPicker : public QTreeWidget {
public:
    RegionPicker(NewTab& tab, QWidget* parent);

    // Removes every node.
    void clearNodes();
    // Adds a node under the node of its parent key (at the root without one); answers the item.
    QTreeWidgetItem* addNode(const RegionNode& node);
    // Removes one node with everything under it.
    void removeNode(QTreeWidgetItem* item);
    QTreeWidgetItem* node(const QString& key) const;
    static QString keyOf(const QTreeWidgetItem* item);
    // Hides the tree. Hidden with the focus, it would hand the focus on along the chain, possibly
    // into the navigation combo, whose selected text the next key would replace: its page takes it.
    void hideFromPage();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    NewTab& tab_;
    std::map<QString, QTreeWidgetItem*> keys_;
};

} // namespace editor
