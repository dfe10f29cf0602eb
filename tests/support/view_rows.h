#pragma once
// Rows of an item view as tests reach them: through the view's model, as the view shows them.
#include <QString>
#include <QStringList>

class QAbstractItemView;

namespace testing_support {

// A list view's rows as a clerk reads them, and a row added to its selection (as a Ctrl+click does).
QStringList RowTexts(const QAbstractItemView* view);
void SelectRow(QAbstractItemView* view, int row);
// The first row showing `text`, -1 when none does.
int RowOf(const QAbstractItemView* view, const QString& text);

} // namespace testing_support
