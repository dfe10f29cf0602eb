#pragma once
// How stored values are shown when a registration is loaded into the pages: the phone number split
// into its two boxes, the beneficiation grades rounded, the date texts split into their boxes, the
// list's count, and what a grid would lose of a stored boundary string.
#include "db.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace editor {

struct PhoneParts {
    QString first;  // the part before the first "-"
    QString second; // the part after it
};
// A number without "-" stands whole in the second box, so that no digit is lost.
PhoneParts SplitPhone(const QString& stored);

// A grade rounded to four decimal places, half to even, in the shortest general number form
// (12.345678 -> 12.3457, 3.00 -> 3). An empty text and a text that is no number stay as they are.
QString RoundGradeText(const QString& text);

struct DateParts {
    QString year, month, day;
    bool operator==(const DateParts& o) const { return year == o.year && month == o.month && day == o.day; }
};
// The three boxes of a stored DateText: its parts before "年", "月" and "日" when the text is one
// that joining them gives back; any other text stands whole in the year box, so that it is seen.
DateParts SplitStoredDate(const QString& stored);
// The DateText to store for three boxes: the stored text itself while the boxes still show what
// the load put there (a text of another form comes back unchanged), else the boxes joined.
QString DateTextToStore(const QString& stored, const DateParts& boxes);

// The one row of a registration table, read whole and positioned on it; empty when the table has none.
db::Recordset ReadRegistrationRow(db::Connection& conn, const QString& table, const QString& number);

// The steps of a registration's load: a step that fails is shown and the load goes on with the next
// one. A table without columns the form binds (a damaged file) fails at every box bound to them: those
// are gathered into one error, shown when the steps end.
class LoadSteps {
public:
    explicit LoadSteps(std::function<void(const std::exception&)> show) : show_(std::move(show)) {}
    ~LoadSteps();
    LoadSteps(const LoadSteps&) = delete;
    LoadSteps& operator=(const LoadSteps&) = delete;

    template <typename F>
    void operator()(F&& work)
    {
        try {
            work();
        } catch (const std::exception& e) {
            failedWith(e);
        }
    }
    bool failed() const { return failed_; }

private:
    void failedWith(const std::exception& e);
    std::function<void(const std::exception&)> show_;
    QStringList missing_;
    QString missingSource_;
    bool failed_ = false;
};

// "共有" N "个项目": N is the number of registrations listed.
QString RecordCountText(int registrations);

// Why the ring text read from a stored boundary string does not hold all of it, or empty when it
// does: the reader gave nothing for a string that is not empty, or announces more corners than a
// grid takes. A grid shown from such a text would be saved over the stored string.
QString LostBoundaryProblem(const QString& column, const QString& stored, const QString& ringText);

} // namespace editor
