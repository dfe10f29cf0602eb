#pragma once
// The statistics-database browser: the holdings the statistics record for the current key.
#include "reserve_context.h"

#include <QDialog>

class QTableWidget;

class FrmBrowseTJK : public QDialog {
public:
    // Lists the holdings of the context's deduction key in its statistics year.
    FrmBrowseTJK(const reserves::ReserveContext& context, QWidget* parent = nullptr);
    void Form_Load();
    void InitHeaderGrid();
    void InitDataGrid();
    // Loads the rows of StatsYear, or of the year before when it has none; false after a failure.
    bool LoadStatReserves();
    bool LoadStatReservesPrevYear();

    QTableWidget* MSFlexGrid1 = nullptr;
    QTableWidget* MSFlexGrid2 = nullptr;

private:
    reserves::ReserveContext context_;
    bool load(const QString& year, bool fallBack);
};
