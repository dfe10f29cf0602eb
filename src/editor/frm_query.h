#pragma once
// "查询条件设置": the clerk narrows what the navigation lists by registration number, year, mineral,
// holder, mining-area name and number and region code; OK leaves the filter for the navigation.
#include <QDialog>
#include <QHash>
#include <QString>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace editor {
struct QueryState;
} // namespace editor

class FrmQuery : public QDialog {
public:
    // OK and cancel write the filter and the inputs of `query`, which the boxes start from.
    explicit FrmQuery(editor::QueryState& query, QWidget* parent = nullptr);
    ~FrmQuery() override;

    void Form_Load();
    // "确 定" (0) and "取 消" (1).
    void Command2_Click(int index);

    // The mineral drop-down.
    void Command1_Click();
    void LoadQueryMineralTree();
    void TreeView1_Expand(QTreeWidgetItem* node);
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    void TreeView1_DblClick();
    void TreeView1_LostFocus();

    // The region drop-down.
    void Command3_Click();
    void LoadQueryRegionTree();
    void TreeView2_Expand(QTreeWidgetItem* node);
    void TreeView2_NodeClick(QTreeWidgetItem* node);
    void TreeView2_DblClick();
    void TreeView2_LostFocus();

    void Form_Click();
    void Frame1_Click();

    // The node of a drop-down with this key, or null.
    QTreeWidgetItem* node(const QTreeWidget* tree, const QString& key) const;
    static QString keyOf(const QTreeWidgetItem* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildControls();
    QTreeWidgetItem* addNode(QTreeWidget* tree, const QString& parentKey, const QString& key, const QString& text);
    void removeNode(QTreeWidget* tree, QTreeWidgetItem* node);
    void clearTree(QTreeWidget* tree);
    // Places a drop-down in the dialog's twips, relative to a box of the frame.
    void placeTree(QTreeWidget* tree, int left, int top, int width, int height);
    int frameLeft(const QWidget* box) const;
    int frameTop(const QWidget* box) const;

    editor::QueryState& query_;
    QWidget* Picture1 = nullptr;
    std::array<QLabel*, 2> Label2{};
    QGroupBox* Frame1 = nullptr;
    std::array<QLineEdit*, 7> Text1{};
    std::array<QLabel*, 7> Label3{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
    std::array<QPushButton*, 2> Command2{};
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidget* TreeView2 = nullptr;

    // The nodes of each drop-down by key; a key is unique within its tree.
    QHash<const QTreeWidget*, QHash<QString, QTreeWidgetItem*>> keys_;
};

namespace editor {
// Makes the editor's query button open the dialog.
void RegisterQueryDialog();
} // namespace editor
