#include "view_rows.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace testing_support {

QStringList RowTexts(const QAbstractItemView* view)
{
    QStringList out;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

void SelectRow(QAbstractItemView* view, int row)
{
    view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int RowOf(const QAbstractItemView* view, const QString& text)
{
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == text)
            return r;
    return -1;
}

} // namespace testing_support
