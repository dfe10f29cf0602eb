#pragma once
// The overlap reserves viewer: one deduction key's rows, read only, with their printout.
#include "reserve_context.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QTableWidget;

class FrmViewOver : public QDialog {
public:
    // Shows the context's registration and deduction key.
    FrmViewOver(const reserves::ReserveContext& context, QWidget* parent = nullptr);
    void Form_Load();
    void InitOverlapViewGrids();
    void LoadOverlapView();
    void Command1_Click(int index);

    QLabel* Label4 = nullptr;
    std::array<QTableWidget*, 1> THFLEX{};
    std::array<QTableWidget*, 1> TBFLEX{};
    std::array<QPushButton*, 2> Command1{};

private:
    reserves::ReserveContext context_;
};
