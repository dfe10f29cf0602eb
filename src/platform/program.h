#pragma once
// The program's place and time: its folder, its end and its clock, each replaceable by tests.
#include <QDateTime>
#include <QString>
#include <functional>

namespace program {

// The folder of the executable, without a trailing separator.
QString Folder();
void SetFolder(const QString& folder); // empty: back to the executable's folder

// Ends the program at once. A test installs a handler that throws to regain control;
// a handler that returns is followed by the real end.
[[noreturn]] void End(int code = 0);
void SetEndHandler(std::function<void(int)> handler); // empty: the real end

// The current date and time; a test can fix it.
QDateTime Now();
void SetNow(const QDateTime& fixed); // invalid: the real clock

// Folder and file joined with the platform separator.
QString JoinPath(const QString& folder, const QString& file);

} // namespace program
