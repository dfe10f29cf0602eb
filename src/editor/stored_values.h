#pragma once
// How stored values are shown when a registration is loaded into the pages: the phone number split
// into its two boxes, the beneficiation grades rounded, the date texts split into their boxes, the
// list's count, and what a grid would lose of a stored boundary string.
#include <QString>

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

// "共有" N "个项目": N is the number of registrations listed.
QString RecordCountText(int registrations);

// Why the ring text read from a stored boundary string does not hold all of it, or empty when it
// does: the reader gave nothing for a string that is not empty, or announces more corners than a
// grid takes. A grid shown from such a text would be saved over the stored string.
QString LostBoundaryProblem(const QString& column, const QString& stored, const QString& ringText);

} // namespace editor
