#include "code_fillers.h"

#include "code_lookups.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace KCUTIL {

namespace {

// A combo selects its first item by itself when items arrive in an empty list; the code lists keep
// whatever the window had, so that filling never runs a selection handler.
void appendKeepingSelection(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker blocker(combo);
    const int current = combo->currentIndex();
    combo->addItems(items);
    combo->setCurrentIndex(current);
}

} // namespace

void FillComboWithCodes(int16_t tableNo, QComboBox* combo, const QString& table)
{
    appendKeepingSelection(combo, CodeListItems(tableNo, table));
}

void FillListWithCodes(int16_t tableNo, QListWidget* list, const QString& table)
{
    list->addItems(CodeListItems(tableNo, table));
}

void FillComboWithCodeNames(int16_t tableNo, QComboBox* combo, const QString& table)
{
    appendKeepingSelection(combo, CodeNameItems(tableNo, table));
}

void FillComboCodeAndName(const QString& codeColumn, const QString& nameColumn, QComboBox* combo, const QString& table)
{
    appendKeepingSelection(combo, CodeAndNameItems(codeColumn, nameColumn, table));
}

void FillComboFromColumn(const QString& column, QComboBox* combo, const QString& table)
{
    appendKeepingSelection(combo, ColumnItems(column, table));
}

} // namespace KCUTIL
