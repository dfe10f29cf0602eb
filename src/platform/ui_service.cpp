#include "ui_service.h"

#include "boxes_answered.h"
#include "db.h"
#include "db_read.h"
#include "errors.h"

#include <QStringList>
#include <cstdio>

namespace ui {

namespace {
// Without a window system nothing can be asked: every box takes its default answer and is printed,
// so a message is never lost silently.
class ConsoleDialogs final : public Dialogs {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(prompt));
        // Questions with a Yes are answered Yes, while a retry is declined with Cancel or Abort,
        // so a failing step is not repeated forever with nobody there.
        switch (ButtonsOf(style)) {
        case vbYesNo:
        case vbYesNoCancel:
            return vbYes;
        case vbRetryCancel:
            return vbCancel;
        case vbAbortRetryIgnore:
            return vbAbort;
        default:
            return vbOK;
        }
    }
    QString openFile(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

ConsoleDialogs g_console;
Dialogs* g_current = &g_console;

// A count and not a flag, because a box can be opened while another still waits: going from 2 to 1
// leaves the hook waiting, going from 1 to 0 runs it.
int g_openBoxes = 0;
std::function<void()> g_afterBoxes;

// The program waits on the clerk: no read transaction may hold off the other desks meanwhile. Once
// the last open box is answered, the hook runs.
template <typename F>
auto Asked(F&& ask)
{
    // A caller that shows a box in the middle of a read goes on without its transaction, so what
    // it reads afterwards may be a newer state.
    db::ReadTransaction::EndAll();
    // Counting down in the destructor covers a dialog that throws as well. The hook runs there
    // after the answer is taken, with BoxOpen() already false, and must not throw, since an
    // exception leaving a destructor ends the program.
    struct Open {
        Open() { ++g_openBoxes; }
        ~Open()
        {
            if (--g_openBoxes == 0 && g_afterBoxes)
                g_afterBoxes();
        }
    } open;
    return ask(*g_current);
}
} // namespace

void SetAfterBoxes(std::function<void()> hook) { g_afterBoxes = std::move(hook); }

bool BoxOpen() { return g_openBoxes > 0; }

// Returns the object used before, so that a caller can put it back. Null selects the console,
// which keeps g_current from ever being null. The object is not owned here and must live as long
// as it is set.
Dialogs* SetDialogs(Dialogs* dialogs)
{
    Dialogs* previous = g_current;
    g_current = dialogs ? dialogs : &g_console;
    return previous;
}

Dialogs& Current() { return *g_current; }

int MsgBox(const QString& prompt, int style, const QString& title)
{
    return Asked([&](Dialogs& d) {
        return d.msgBox(prompt, style, title.isEmpty() ? QString::fromUtf8(kProgramTitle) : title);
    });
}

int Show(const Notice& notice) { return MsgBox(notice.prompt, notice.style, notice.title); }

// Turns "description|patterns" pairs into Qt's form: "MS Access Files(*.mdb)|*.mdb;*.accdb"
// becomes "MS Access Files (*.mdb *.accdb)". A filter without a bar is taken to be in Qt's form
// already.
QString QtFileFilter(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A last description without patterns is kept as it stands.
        if (i + 1 >= parts.size()) {
            out << description;
            break;
        }
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        // "MS Access Files(*.mdb)" already shows its patterns: they are not shown twice.
        if (description.endsWith(u')')) {
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        out << (description.isEmpty() ? patterns : description) + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

QString GetOpenFile(const QString& title, const QString& folder, const QString& filter, bool mustExist)
{
    return Asked([&](Dialogs& d) { return d.openFile(title, folder, QtFileFilter(filter), mustExist); });
}

QString GetSaveFile(const QString& title, const QString& proposedPath, const QString& filter)
{
    return Asked([&](Dialogs& d) { return d.saveFile(title, proposedPath, QtFileFilter(filter)); });
}

void ShowError(long number, const QString& source, const QString& description)
{
    Asked([&](Dialogs& d) {
        return d.msgBox(platform::StandardErrorText(number, source, description), vbOKOnly, QStringLiteral("Error"));
    });
}

void ShowError(const std::exception& e) { Show(ErrorNotice(e)); }

void ReportError(const std::exception& e)
{
    // Done before the box opens, because ShowError returns only when the box is answered.
    Current().restorePointer();
    ShowError(e);
}

Notice ErrorNotice(const std::exception& e)
{
    // An AppError keeps its own number and source; any other exception is shown under kNoNumber
    // and the program's source, its what() read as UTF-8.
    const auto* app = dynamic_cast<const platform::AppError*>(&e);
    const QString text = app ? platform::StandardErrorText(app->number(), app->source(), app->description())
                             : platform::StandardErrorText(platform::err::kNoNumber,
                                                           QString::fromUtf8(platform::kAppSource),
                                                           QString::fromUtf8(e.what()));
    return {text, vbOKOnly, QStringLiteral("Error")};
}

} // namespace ui
