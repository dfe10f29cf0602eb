#pragma once
// Writing a registration into its tables and deleting it, each as one transaction: a failure leaves
// the database as it was.
#include "db.h"

#include <QString>
#include <stdexcept>
#include <utility>
#include <vector>

namespace editor {

// Column and text pairs of one table, in box order; later pairs of a column win.
using ColumnTexts = std::vector<std::pair<QString, QString>>;

// The texts of one bound array's boxes (index order) as column texts: the three boxes of a date
// column joined, every other box under its own column.
ColumnTexts ColumnTextsOfBoxes(const QStringList& columns, const QStringList& texts);

struct Extent {
    double lonFrom = 0, lonTo = 0, latFrom = 0, latTo = 0;
};

struct RegistrationWrite {
    QString storedNumber; // the number the registration in the pages is stored under; empty for a new one
    QString number;       // the number in the number box
    ColumnTexts registration, area, report, coordinates; // 登记, 查明, 报告, 坐标
    QString phoneFirst, phoneSecond;
    QString rightsString, calcString;
    Extent rightsExtent;
};

// Another registration holds the number: nothing was written.
class NumberTaken : public std::runtime_error {
public:
    NumberTaken() : std::runtime_error("number taken") {}
};

// Writes the four tables and moves the reserve rows to the new number; answers whether the 登记 row
// had to be added (a new registration). Throws NumberTaken, or platform::AppError with the database
// unchanged.
bool SaveRegistrationRows(db::Connection& conn, const RegistrationWrite& w);

// Deletes every row of the registration from its six tables.
void DeleteRegistrationRows(db::Connection& conn, const QString& number);

} // namespace editor
