#pragma once
// The data-check component's checks: set-based queries over the registrations of kind 1 of a
// registration database, each finding naming the registration, the table and the column. No widgets.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>
#include <stdexcept>

struct sqlite3;

namespace datacheck {

enum Indicator { Required = 0, Values = 1, Codes = 2, Consistency = 3, IndicatorCount = 4 };
// "必填", "数值", "代码", "一致".
QString IndicatorName(int indicator);
using Indicators = std::array<bool, IndicatorCount>;

struct Finding {
    QString djh;  // 登记号
    QString kqbh; // 矿区编号 of the registration, empty when it has none
    QString table;
    QString column;
    QString message;
};

struct Query {
    int indicator;
    QString table;
    QString column;
    QString message;
    QString sql; // answers 登记号 and 矿区编号, one row per finding
    QStringList params; // bound to the statement's "?" in order, as texts
};

// Every query of the switched-on indicators, in order. The prefix ("00" for none) limits region codes.
std::vector<Query> Queries(const Indicators& on, const QString& provincePrefix);

// Runs them on an open database; throws std::runtime_error with SQLite's text when a query fails.
void RunChecks(sqlite3* db, const Indicators& on, const QString& provincePrefix,
               const std::function<void(const Finding&)>& found,
               const std::function<void(int done, int total)>& progress = {});

// The database file named after the first "Dbq=" of a connection text, up to the next ";".
QString DatabaseOfConnectionText(const QString& connectionText);

// The switched-on indicators, kept in "datacheck.ini" of the folder; all on without it.
Indicators LoadIndicators(const QString& folder);
bool SaveIndicators(const QString& folder, const Indicators& on);

// checkinfodjk.xml in the folder for one finding (UTF-8); false when it cannot be written.
bool WriteCheckInfoXml(const QString& folder, int year, const Finding& finding);

} // namespace datacheck
