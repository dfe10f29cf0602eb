#pragma once
// Writing a registration into its tables and deleting it, each as one transaction: a failure leaves
// the database as it was.
#include "db.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace editor {

// Column and text pairs of one table, in box order; later pairs of a column win.
using ColumnTexts = std::vector<std::pair<QString, QString>>;

// The DateText to store for the date column whose year box has this index.
using DateTextOf = std::function<QString(int yearIndex)>;

// The texts of one bound array's boxes (index order) as column texts: the three boxes of a date
// column as one DateText (from `dateText` when given, else the boxes joined), every other box under
// its own column.
ColumnTexts ColumnTextsOfBoxes(const QStringList& columns, const QStringList& texts, const DateTextOf& dateText = {});

// The 电话号码 to store for the two phone boxes: the stored text itself while the boxes still show
// what loading split from it (a number without "-" stands whole in the second box), else the first
// part, "-" and the second part.
QString PhoneTextToStore(const QString& stored, const QString& first, const QString& second);

struct Extent {
    double lonFrom = 0, lonTo = 0, latFrom = 0, latTo = 0;
};

struct RegistrationWrite {
    QString storedNumber; // the number the registration in the pages is stored under; empty for a new one
    QString kindTable;    // the kind table that held storedNumber when it was loaded; empty: none did
    QByteArray loadedDigest; // RegistrationDigest of storedNumber when it was loaded; empty: not compared
    QString number;       // the number in the number box
    ColumnTexts registration, area, report, coordinates; // 登记, 查明, 报告, 坐标
    QString phoneFirst, phoneSecond; // the two phone boxes; see PhoneTextToStore
    QString rightsString, calcString;
    Extent rightsExtent;
};

// Another registration holds the number: nothing was written.
class NumberTaken : public std::runtime_error {
public:
    NumberTaken() : std::runtime_error("number taken") {}
};

// The registration was stored under its number when it was loaded, and its 登记 row or the row of its
// kind table no longer holds that number: deleted or renumbered meanwhile (at another desk). Nothing
// was written.
class RegistrationGone : public std::runtime_error {
public:
    RegistrationGone() : std::runtime_error("registration gone") {}
};

// The first of the kind tables 查明, 占用, 停办 and 压覆 (those the file has) holding the number, or
// empty when none does.
QString KindTableOf(const db::Connection& conn, const QString& number);

// Writes the four tables and moves the reserve rows to the new number; answers whether the 登记 row
// had to be added (a new registration), and gives the digest of the rows as written in
// `digestAfter`. Throws NumberTaken, RegistrationGone, RegistrationChanged (the stored rows are not
// those loaded), or platform::AppError with the database unchanged.
bool SaveRegistrationRows(db::Connection& conn, const RegistrationWrite& w, QByteArray* digestAfter = nullptr);

// Deletes every row of the registration from its six tables.
void DeleteRegistrationRows(db::Connection& conn, const QString& number);

} // namespace editor
