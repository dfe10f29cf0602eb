#pragma once
// Fill combo and list boxes with a code list. Each appends an empty item and then the list's items;
// the control is not cleared first, and its selection stays as it was (no selection handling runs).
#include <QString>
#include <cstdint>

class QComboBox;
class QListWidget;

namespace KCUTIL {

// "表内码. 名称" of the vocabulary 表号 of a cb01-style table.
void FillComboWithCodes(int16_t tableNo, QComboBox* combo, const QString& table);
void FillListWithCodes(int16_t tableNo, QListWidget* list, const QString& table);
// "名称" of the same vocabulary.
void FillComboWithCodeNames(int16_t tableNo, QComboBox* combo, const QString& table);
// "code. name" of every row of a table, ordered by the code column.
void FillComboCodeAndName(const QString& codeColumn, const QString& nameColumn, QComboBox* combo, const QString& table);
// One column of every row of a table, ordered by it.
void FillComboFromColumn(const QString& column, QComboBox* combo, const QString& table);

} // namespace KCUTIL
