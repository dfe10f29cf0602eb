#pragma once
// The registration editor's commands without a window: the check of the form before a save, the
// save and the choice of what a delete removes. Each takes what the pages hold as plain values and
// the connection it works on, and answers its outcome; the editor builds the values from its boxes
// and shows the outcome.
#include "db.h"
#include "registration_store.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace KCUTIL {

// The database a command works on. It is asked for where the command first reads or writes, so that
// without an open database the command still commits an open cell and asks its question first, and
// the error is told with the command's own note that nothing was saved or deleted.
class CommandDb {
public:
    CommandDb(db::Connection& conn) : get_([&conn]() -> db::Connection& { return conn; }) {}
    explicit CommandDb(std::function<db::Connection&()> get) : get_(std::move(get)) {}
    db::Connection& operator()() const { return get_(); }

private:
    std::function<db::Connection&()> get_;
};

} // namespace KCUTIL

namespace editor {

class NavTree;

// One date column's three boxes as the pages show them.
struct DateBoxes {
    QString array;                // "Kn1Data" …
    int yearIndex = 0;            // the year box's index in its array; month and day follow it
    int tab = 0;                  // the page shown on failure: 1 cover, 2 first page, 4 coordinates page
    QString column;               // the year box's column, as the refusal names it
    std::array<QString, 3> parts; // year, month, day
    bool asLoaded = false;        // still what the load split from a stored text: written back unchanged
};

// What the check reads of the pages.
struct FormToCheck {
    QString number;       // the number box
    QString numberColumn; // the number box's column
    QString storedNumber; // where the registration in the pages is stored; empty for a new one
    std::vector<DateBoxes> dates;
};

// The first refusal of a check: what the clerk is told and the box it is about. An empty prompt
// means the form passed.
struct FormRefusal {
    QString prompt;
    int tab = 0;      // 1 cover, 2 first page, 4 coordinates page
    QString array;    // the box's array ("Kn1Data" …) and index
    int index = -1;
    bool passed() const { return prompt.isEmpty(); }
};

// Checks the number's form, that no other registration holds it, and every date that is not as
// loaded. A database failure throws; without a database, only a number of the right form asks for it.
FormRefusal CheckRegistrationForm(const KCUTIL::CommandDb& conn, const FormToCheck& form);

// What came of a save.
struct StoreOutcome {
    enum class Kind {
        Saved,       // written; `added` says whether the 登记 row was new, `digest` is of the rows as written
        NumberTaken, // another registration holds the number: nothing written
        Gone,        // deleted or renumbered meanwhile at another desk: nothing written
        Changed,     // changed meanwhile at another desk: nothing written; `seen` is their digest now
    };
    Kind kind = Kind::Saved;
    bool added = false;
    QByteArray digest;
    QByteArray seen;
};

// Writes the registration in one transaction (SaveRegistrationRows). A database failure throws with
// the database as it was.
StoreOutcome StoreRegistration(db::Connection& conn, const RegistrationWrite& w);

// Whether a node of the registration list stands for a stored registration: not the new-entry node
// "..." and not a mining area.
bool IsRegistrationNode(const NavTree& tree, int node);
// Whether the new-entry node "..." is the selected one.
bool NewEntrySelected(const NavTree& tree);
// The number under which the rows of the registration in the pages are stored: none for a new
// entry, else currentRegNumber.
QString StoredRegNumber(const NavTree& tree, const QString& currentRegNumber);

// The registration a delete removes: the selected node's, or empty when it is no registration.
QString RegistrationToDelete(const NavTree& tree);
// The question before that delete.
QString DeleteQuestion(const QString& number);

} // namespace editor
