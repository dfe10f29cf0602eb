#pragma once
// Shared test fixtures: scripted message boxes, a temporary program folder, an intercepted program end.
#include "ui_service.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace db {
class Connection;
}

namespace testing_support {

struct BoxCall {
    QString prompt;
    QString title;
    int style = 0;
    QString filter; // of a file picker: as the service hands it to Qt
};

// Answers message boxes and pickers in the order the test expects them and records every call.
// A call that was not expected fails the test; so does an expectation left unanswered.
class ScriptedDialogs : public ui::Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Expects a message box with exactly this text, title and style; answers it with `answer`.
    ScriptedDialogs& expectBox(const QString& prompt, const QString& title, int style, int answer = ui::vbOK);
    // Expects a message box whose text starts with `prefix` (for texts that carry a path or a number).
    ScriptedDialogs& expectBoxStarting(const QString& prefix, const QString& title, int style, int answer = ui::vbOK);
    // Expects the standard error box, whatever its number and text.
    ScriptedDialogs& expectErrorBox();
    ScriptedDialogs& expectFile(const QString& answer);

    const std::vector<BoxCall>& calls() const { return calls_; }
    bool allAnswered() const { return script_.empty(); }

    int msgBox(const QString& prompt, int style, const QString& title) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter, bool mustExist) override;
    QString saveFile(const QString& title, const QString& proposedPath, const QString& filter) override;

private:
    struct Step {
        enum Kind { None, Box, BoxPrefix, ErrorBox, File } kind;
        QString prompt;
        QString title;
        int style = 0;
        int answer = 0;
        QString text;
    };
    Step take(const char* what, const QString& shown);
    std::deque<Step> script_;
    std::vector<BoxCall> calls_;
    ui::Dialogs* previous_;
};

// Thrown by the intercepted program end; not a std::exception, so no handler of the program catches it.
struct ProgramEnded {
    int code;
};

// A temporary program folder holding a copy of the built template, with the program end intercepted
// and the program-wide variables reset.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString path(const QString& file) const;
    // Copies the template to a file of the folder (or elsewhere) and answers its path.
    QString copyTemplate(const QString& target) const;
    void writeFile(const QString& file, const QByteArray& bytes) const;
    QByteArray readFile(const QString& file) const;
    // Copies the template to djk.mdb of the folder, names that file the registration database and
    // opens it as the program's connection.
    void openRegistrationDb();

    QTemporaryDir dir_;
};

// The template built beside the programs.
QString BuiltTemplatePath();

// The rows of a registration table with this registration number.
int64_t CountRegistrationRows(db::Connection& conn, const char* table, const QString& number);
// Every row of the registration tables (the four kinds included) as text, a line a row, for comparing
// a database before and after.
QString DumpRegistrationTables(db::Connection& conn);

// Leaves at `target` the database `source` as a crash in the middle of `writeSql` would: the file
// and its journal of the unfinished write. `source` itself is unchanged.
void LeaveHotJournal(const QString& source, const QString& target, const QString& writeSql);

} // namespace testing_support
