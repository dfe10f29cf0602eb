#pragma once
// The statistics database, read only (SQLite or a genuine Access file): the statistics year of a
// registration, the check that a deduction key has records there, and the holdings the browser lists.
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace reserves {

// 2000 plus the number the first two of the last six characters start with (0 without digits).
QString StatsYearOfRegistration(const QString& regNumber);
// TjkFolder, the separator and TjkFileName.
QString StatisticsDbPath();

// A failure to read the statistics database, with its cause for the message's second line.
class StatisticsError : public std::runtime_error {
public:
    explicit StatisticsError(const QString& cause);
    const QString& cause() const { return cause_; }

private:
    QString cause_;
};

// 1 the key has records in the statistics year or the year before, -2 no statistics database is
// attached, -1 the year, the file or the query failed, -3 no record.
struct StatsCheck {
    int16_t result = 0;
    QString cause;     // for -1
    QString StatsYear; // the statistics year of the registration; empty for -2, where none was looked at
};
StatsCheck VerifyInStatisticsDb(const QString& regNumber, const QString& areaNumber, const QString& classNumber);
// The message the add command shows for a result other than 1 ("OK", no icon, 提示).
QString StatsCheckMessage(const StatsCheck& check);

// One row of the browser: its eight cells and its height in twips (650 with metal and ore, else 325).
struct StatRow {
    std::array<QString, 8> cells;
    int heightTwips = 325;
};
// The grouped holdings of a deduction key in a year, ordered by mineral code and then the grouped
// columns; throws StatisticsError.
std::vector<StatRow> LoadStatReserves(const QString& year, const QString& areaNumber, const QString& classNumber);

} // namespace reserves
