#pragma once
// Clean-up of empty ore types and grades in 资源储量 and 质量: each empty code gets its mineral's
// default from cb02/cb03, then the rows that carry a default code are merged where they agree in
// everything but their quantities and 显示序号. Set-based statements only; no row is read here.
#include "db.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace clear_lx_pj {

// Statements in a batch; each entry may hold several SQL statements run as one step.
inline constexpr int kBatchSize = 19;
// The progress bar's range: one step before, one per statement of both batches, one after.
inline constexpr int kProgressSteps = 1 + 2 * kBatchSize + 1;

// One step of a batch: its SQL (one or several statements run as one step) and what kind of step
// it is. Dropping a work table frees all its pages in one step of the engine that its progress
// handler does not see, so such a step runs beside the run pulse.
struct CleanupStep {
    enum class Kind { Statements, DropWorkTable };
    Kind kind = Kind::Statements;
    QString sql;
};

// The 19 steps of a batch: the reserves batch (资源储量) when the selector's numeric value is 1,
// the quality batch (质量) otherwise. Work tables are TEMP tables of the connection.
std::vector<CleanupStep> BuildCleanupSteps(const QString& selector);
// Their SQL texts, in order.
QStringList BuildCleanupStatements(const QString& selector);

// Runs one batch statement by statement on the connection, calling `step` after each.
// Runs inside the caller's transaction.
void RunBatch(db::Connection& conn, const QString& selector, const std::function<void()>& step);

// Both batches in one transaction: on a failure nothing is changed and the error is thrown on.
void RunCleanup(db::Connection& conn, const std::function<void()>& step);

} // namespace clear_lx_pj
