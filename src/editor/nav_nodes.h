#pragma once
// Nodes of the navigation trees carry a key and a tag beside their text.
#include <QString>
#include <QTreeWidgetItem>

namespace editor {

inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kTagRole = Qt::UserRole + 1;

inline QTreeWidgetItem* MakeNode(const QString& key, const QString& text, const QString& tag)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKeyRole, key);
    item->setData(0, kTagRole, tag);
    return item;
}

inline QString NodeKey(const QTreeWidgetItem* item) { return item->data(0, kKeyRole).toString(); }
inline QString NodeTag(const QTreeWidgetItem* item) { return item->data(0, kTagRole).toString(); }

} // namespace editor
