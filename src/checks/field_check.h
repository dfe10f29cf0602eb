#pragma once
// The field report: required items left empty and values out of range, written as numbered lines
// into a text report, one section per page of the registration form. No widgets here.
#include "db.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace textfiles {
class ReportWriter;
}

namespace checks {

// The progress bar of the running pass: shown at value 1 with a maximum, one step per row, hidden
// after the last row.
class CheckProgress {
public:
    virtual ~CheckProgress() = default;
    virtual void start(int maximum) = 0;
    virtual void step() = 0;
    virtual void hide() = 0;
};

// Where an error met during a check goes (the window shows the standard error box).
using ErrorSink = std::function<void(const std::exception&)>;

// A stored REAL as the rules read it: the value its general text reads back as, without making the
// text, for the plain texts of 15 significant digits; nothing where the text takes another form
// (exponents, very large or small values), which is then read as text.
std::optional<double> StoredNumberValue(double value);

// "数据检查结果.txt" in the program folder.
QString FieldCheckReportPath();

// Rows of the table, of every registration kind; an error goes to the sink and answers 0.
int64_t TableHasData(db::Connection& conn, const QString& table, const ErrorSink& onError);

// The four sections (封页, 第一页, 第二页, 坐标) written into an open report. Errors inside a
// section go to the sink, at most once per rule or step, and the section goes on.
void WriteFieldCheckSections(db::Connection& conn, textfiles::ReportWriter& out, const ErrorSink& onError,
                             CheckProgress* progress = nullptr);

enum class FieldCheckOutcome {
    Completed,      // the report is in place
    NoRegistration, // neither 查明 nor 登记 has rows: nothing written
    NothingDone,    // 查明 has no rows but 登记 has: nothing written, nothing said
};

// The start command once the database is chosen: with rows in 查明, the report is written beside
// its place (path line, then the sections) and put in place. A report that cannot be written
// throws platform::AppError naming the file, and the previous report stays.
FieldCheckOutcome RunFieldCheck(db::Connection& conn, const QString& pathBoxText, const QString& reportPath,
                                const ErrorSink& onError, CheckProgress* progress = nullptr);

} // namespace checks
