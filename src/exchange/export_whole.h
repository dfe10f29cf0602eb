#pragma once
// An export writes a registration whole or leaves it out by name: a registration holding a value its
// own import would refuse loses every row it has in the exchange file, in every table, and each
// refused value is kept for the list the export ends with. No widget here.
#include "db.h"
#include "db_copy.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

using Progress = std::function<void(int64_t done, int64_t total)>;

// The registrations one export leaves out, gathered over all its tables. The numbers are kept in a
// temporary table of the exchange file as well, made at the first refusal, so that a set-wise copy
// can pass them by.
class LeftOutRegistrations {
public:
    explicit LeftOutRegistrations(db::Connection& work);
    ~LeftOutRegistrations();
    LeftOutRegistrations(const LeftOutRegistrations&) = delete;
    LeftOutRegistrations& operator=(const LeftOutRegistrations&) = delete;

    // A value of the registration `number` its column refuses: `description` is the value rule's own
    // text, which names the table, the column, the value and why.
    void refuse(const QString& number, const QString& description);
    // The rows of every registration left out go from every registration table of the exchange file,
    // those written before the refusal and those written after it alike. Nothing to do while none is.
    void removeLeftOut();

    bool contains(const QString& number) const { return numbers_.contains(number); }
    bool any() const { return !numbers_.isEmpty(); }
    int64_t count() const { return numbers_.size(); }
    // One line a refused value, as the list shows it: every value of a registration is named, also
    // those in tables after the one that left it out.
    const QStringList& lines() const { return lines_; }

private:
    db::Connection& work_;
    QString table_;
    QSet<QString> numbers_;
    QStringList lines_;
};

// One table of an export through the row copier: a refused value leaves its registration out (its
// rows go again from every table), every other row is written as the row copier writes it.
db::CopyResult CopyWholeRows(const db::CopySource& source, db::Connection& work, const QString& table,
                             LeftOutRegistrations& leftOut, const Progress& progress = {});

// The values of one registration, in these tables of `conn`, that their columns refuse as an import
// would read them: the value rule's texts, table by table, row by row, column by column.
QStringList RefusedValuesOf(const db::Connection& conn, const QString& number, const QStringList& tables);

// The registrations the exchange file holds: the distinct numbers of these kind tables.
int64_t RegistrationsWritten(db::Connection& work, const QStringList& kinds);

// What an export tells at its end: how many registrations it wrote and how many it left out.
struct ExportOutcome {
    int64_t written = 0;
    int64_t leftOut = 0;
    QStringList lines; // the refused values, one a line
};

// The outcome of one export from the work file, read before the file is closed.
ExportOutcome OutcomeOf(db::Connection& work, const QStringList& kinds, const LeftOutRegistrations& leftOut);

} // namespace exchange
