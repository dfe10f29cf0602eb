#pragma once
// The code-dictionary browser: a read-only look at the code tables of the registration database.
#include "db.h"
#include "main_window_port.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace code_browser {

// The tables the browser offers, in list order; no other table is ever read.
const QStringList& CodeTableNames();

// One code table as the grid shows it: the column names in the table's own order, then every row
// as texts, in the order the query returns them.
struct CodeGrid {
    QStringList headers;
    std::vector<QStringList> rows;
};

// Reads a whole code table; each cell is its field's text, so Null and an empty memo are empty
// cells. Throws platform::AppError for a name outside the list, a table the
// database lacks, or a connection that is not open.
CodeGrid ReadCodeTable(const db::Connection* conn, const QString& table);

// Grid geometry in twips. Column 0 is the narrow fixed column; the widths never depend on texts.
int ColumnWidthTwips(int gridColumn);
inline constexpr int kRowHeightTwips = 320;

} // namespace code_browser

class CodeGridModel;

// "数据词表": pick a code table from the list and browse its rows in the grid.
class FrmCode : public QDialog {
public:
    explicit FrmCode(QWidget* parent = nullptr);
    ~FrmCode() override;

    void Form_Load();
    void Form_Unload();
    void List2_Click();
    void Command2_Click();

    void FillCodeTableList();
    void ShowCodeTable(const QString& table);

    // The grid in its own terms: row 0 is the header row, column 0 the narrow fixed column.
    int Rows() const;
    int Cols() const;
    QString TextMatrix(int row, int col) const;
    // The current row, 0 while no data row is current.
    int Row() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyGridGeometry();

    QListWidget* List2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QTableView* MSFlex1 = nullptr;
    QLineEdit* txtEdit = nullptr;
    QPushButton* Command2 = nullptr;
    CodeGridModel* model_ = nullptr;

    std::optional<shell::DialogStatusScope> status_;
    // A press on the list that already changed the selection has shown its table.
    bool shownByPress_ = false;
};

namespace shell {
// Makes the browser reachable from the main window's commands under "FrmCode".
void RegisterCodeBrowser();
} // namespace shell
