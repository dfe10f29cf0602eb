#pragma once
// The import by registration number: the chosen registrations of an exchange file appended to the
// registration database, a number already taken moved to the next free serial under its first ten
// characters, and every row of the registration following it. No window here.
#include "db.h"
#include "exchange_file.h"
#include "field_copy_rule.h"
#include "ui_service.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

// Old number -> new number of the registrations stored by the current run; the first pair of a
// number holds.
class RenumberMap {
public:
    void add(const QString& oldNumber, const QString& newNumber)
    {
        if (!map_.contains(oldNumber))
            map_.insert(oldNumber, newNumber);
    }
    const QString* find(const QString& oldNumber) const
    {
        const auto it = map_.constFind(oldNumber);
        return it == map_.constEnd() ? nullptr : &*it;
    }
    void clear() { map_.clear(); }
    int size() const { return static_cast<int>(map_.size()); }

private:
    QHash<QString, QString> map_;
};

// The tables an import by number copies, in order; the other kinds only with "全部登记号".
QStringList NumberImportTables(bool allNumbers);

struct NumberImportHooks {
    // A value or row the registration database refuses, a source table that cannot be read: the
    // standard error box, and the import goes on.
    std::function<void(const std::exception&)> error;
    // A taken number whose prefix has no serial left: reported, the registration left out whole.
    std::function<void(const QString& number)> noSerial;
    // Told on the way: a stored number of the wrong length under a prefix that renumbers.
    ui::Ask tell;
    std::function<void(const QString& table, int64_t done, int64_t total)> progress;
    // Where the columns the field-copy rule leaves out are told, when given.
    LeftOutColumns* leftOut = nullptr;
};

// The chosen numbers as the rows of every table are selected on the import file: every number
// (the short condition) or a temporary table of the chosen ones.
class NumberCondition {
public:
    // everyListed: the chosen list holds every listed number; allKinds: the list was filled with every
    // number of the file, not only those beginning with "1".
    NumberCondition(db::Connection& source, const QStringList& chosen, bool everyListed, bool allKinds);
    QString select(const QString& table) const;

private:
    std::optional<ChosenNumbers> numbers_;
    bool allKinds_ = false;
};

// Copies one table (Part of a run: 登记 first fills the map, the others follow it).
void ImportTable(const db::Connection& source, const NumberCondition& condition, db::Connection& target,
                 const QString& table, RenumberMap& map, const NumberImportHooks& hooks);

// Every table in order, in one transaction on `target`. A failure that is no refused value or row
// rolls everything back and throws.
void ImportTables(const db::Connection& source, const NumberCondition& condition, db::Connection& target,
                  bool allNumbers, RenumberMap& map, const NumberImportHooks& hooks);

// The backup DATABASE_BAKUP.MDB of the registration database in the program folder, written to a
// temporary file first and renamed over the old backup. Throws when it fails. An import makes it the
// first part of its long run: the pages are copied in pieces beside the run pulse (`progress` gets
// the pages done and their total after each), and a stop during the copy leaves the old backup.
void BackupRegistrationDb(const db::Connection& registrations,
                          const std::function<void(int done, int total)>& progress = {});

} // namespace exchange
