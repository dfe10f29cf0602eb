#include "code_fillers.h"

#include "code_lookups.h"
#include "program_state.h"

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
    appendKeepingSelection(combo, CodeListItems(MAINBAS::SharedConnection(), tableNo, table));
}

void FillListWithCodes(int16_t tableNo, QListWidget* list, const QString& table)
{
    list->addItems(CodeListItems(MAINBAS::SharedConnection(), tableNo, table));
}

void FillComboWithCodeNames(int16_t tableNo, QComboBox* combo, const QString& table)
{
    appendKeepingSelection(combo, CodeNameItems(MAINBAS::SharedConnection(), tableNo, table));
}

void FillComboCodeAndName(const QString& codeColumn, const QString& nameColumn, QComboBox* combo, const QString& table)
{
    appendKeepingSelection(combo, CodeAndNameItems(MAINBAS::SharedConnection(), codeColumn, nameColumn, table));
}

void FillComboFromColumn(const QString& column, QComboBox* combo, const QString& table)
{
    appendKeepingSelection(combo, ColumnItems(MAINBAS::SharedConnection(), column, table));
}

} // namespace KCUTIL
