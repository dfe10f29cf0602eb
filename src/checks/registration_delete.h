#pragma once
// Deleting chosen registrations of kind 1 from the six registration tables, in one transaction.
#include "db.h"

#include <QStringList>
#include <functional>

namespace data_delete {

// The tables a registration of kind 1 has rows in, in the order they are deleted from.
QStringList RegistrationTables();

// How many numbers go into the work table per statement; the progress bar steps once per batch.
inline constexpr int kBatchSize = 500;

// Steps of a deletion of `count` numbers: one per batch of numbers, one per table.
int DeleteSteps(int count);

// The i-th of the numbers to delete. A long list is read one number at a time from where it is
// kept (the chooser's compact list), never copied whole.
using NumberAt = std::function<QString(int)>;

// Deletes exactly the rows of the `count` numbers from the six tables: the numbers go into a
// temporary table in batches, then one statement per table deletes their rows. `step` is called
// after each batch and each table. One transaction: on a failure nothing is deleted.
void DeleteRegistrations(db::Connection& conn, int count, const NumberAt& numberAt,
                         const std::function<void()>& step = {});
void DeleteRegistrations(db::Connection& conn, const QStringList& numbers, const std::function<void()>& step = {});

} // namespace data_delete
