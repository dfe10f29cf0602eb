// The registration commands' rules without a window: the form check, the save's outcome and what a
// delete removes, on a small database made from the template.
#include "db.h"
#include "nav_tree.h"
#include "registration_digest.h"
#include "registration_numbers.h"
#include "registration_rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// kA and kB are both well formed, so a check of either gets past the number's form and on to the
// database.
const QString kA = QStringLiteral("1410102262001");
const QString kB = QStringLiteral("1410102262002");
const QString kNumberColumn = QStringLiteral("登记号");

// SetUp opens a fresh copy of the template for each test, so rows stored by one test are not there
// for the next.
class RegistrationRulesTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        conn_ = db::Connection::Open(copyTemplate(path("djk.mdb")));
    }
    // An empty `stored` makes a new entry; the same number in both rewrites a registration in
    // place. One area column is enough for a row in 查明, which the save test later changes by SQL.
    // kindTable and loadedDigest are left for the caller to fill in.
    editor::RegistrationWrite write(const QString& stored, const QString& number)
    {
        editor::RegistrationWrite w;
        w.storedNumber = stored;
        w.number = number;
        w.area = {{QStringLiteral("矿区名称"), QStringLiteral("东山矿区")}};
        return w;
    }
    // A form of number `number` stored under `stored`, with the cover's fill-in date and one date of
    // the first page.
    static editor::FormToCheck form(const QString& number, const QString& stored,
                                    std::array<QString, 3> cover = {}, std::array<QString, 3> report = {},
                                    bool coverAsLoaded = false)
    {
        editor::FormToCheck f;
        f.number = number;
        f.numberColumn = kNumberColumn;
        f.storedNumber = stored;
        // The numbers are the index of the date's year box and then its tab; month and day follow
        // the year. A fault in the cover's day is therefore expected at 3 + 2 = 5 on tab 1, and
        // one in the report's year at 4 on tab 2. Only the cover can be marked as loaded.
        f.dates.push_back({QStringLiteral("Kn1Data"), 3, 1, QStringLiteral("填表日期"), cover, coverAsLoaded});
        f.dates.push_back({QStringLiteral("Kn3Data"), 4, 2, QStringLiteral("评审日期"), report, false});
        return f;
    }
    db::ConnectionPtr conn_;
};

TEST_F(RegistrationRulesTest, TheCheckRefusesTheFirstFaultAndNamesItsBox)
{
    // The cases about a taken number need kA in the database, so a failure here ends the test.
    ASSERT_TRUE(editor::StoreRegistration(*conn_, write(QString(), kA)).added);
    const QString taken = QString::fromUtf8(editor::kNumberTaken);
    const QString coverDate = QStringLiteral("【填表日期】应填写日期型数值！");
    const QString reportDate = QStringLiteral("【评审日期】应填写日期型数值！");
    // An empty part is no fault in itself: 2005 alone passes, while 2005, 13 and an empty day is
    // still refused for its month.
    const struct {
        const char* what;
        editor::FormToCheck form;
        QString prompt; // empty: passes
        int tab;
        const char* array;
        int index;
    } cases[] = {
        {"a new number", form(kB, QString()), {}, 0, "", -1},
        {"the stored registration keeps its own number", form(kA, kA), {}, 0, "", -1},
        {"a new entry under a stored number", form(kA, QString()), taken, 1, "Kn1Data", 0},
        {"another registration renumbered onto it", form(kA, kB), taken, 1, "Kn1Data", 0},
        {"a short year", form(kB, QString(), {"05", "3", "1"}), coverDate, 1, "Kn1Data", 3},
        {"a thirteenth month", form(kB, QString(), {"2005", "13", ""}), coverDate, 1, "Kn1Data", 4},
        {"a day the month has not", form(kB, QString(), {"2005", "2", "30"}), coverDate, 1, "Kn1Data", 5},
        {"the first faulty date wins", form(kB, QString(), {"2005", "13", ""}, {"05", "", ""}), coverDate, 1, "Kn1Data", 4},
        {"a date as loaded is not checked", form(kB, QString(), {"2005", "13", ""}, {"05", "", ""}, true), reportDate, 2,
         "Kn3Data", 4},
        {"empty dates pass", form(kB, QString(), {"", "", ""}, {"2005", "", ""}), {}, 0, "", -1},
    };
    for (const auto& c : cases) {
        const editor::FormRefusal r = editor::CheckRegistrationForm(*conn_, c.form);
        EXPECT_EQ(r.prompt, c.prompt) << c.what;
        EXPECT_EQ(r.passed(), c.prompt.isEmpty()) << c.what;
        // A form that passed names no box, so the 0, "" and -1 of such cases are not compared.
        if (r.passed())
            continue;
        EXPECT_EQ(r.tab, c.tab) << c.what;
        EXPECT_EQ(r.array, QString::fromUtf8(c.array)) << c.what;
        EXPECT_EQ(r.index, c.index) << c.what;
    }
}

// Without a database a number of the wrong form is refused for its form; only a number that could be
// saved asks for the database, whose failure throws.
TEST_F(RegistrationRulesTest, TheCheckAsksForTheDatabaseOnlyForAWellFormedNumber)
{
    int asked = 0;
    // Counting before the throw lets the test tell "never asked" from "asked and failed".
    const KCUTIL::CommandDb none([&]() -> db::Connection& {
        ++asked;
        throw std::runtime_error("no database");
    });
    // Five digits fail on the form of the number, so the prompt must be the one
    // RegNumberFormProblem gives for the same text and column.
    const editor::FormRefusal r = editor::CheckRegistrationForm(none, form(QStringLiteral("14101"), QString()));
    EXPECT_FALSE(r.passed());
    EXPECT_EQ(r.prompt, editor::RegNumberFormProblem(QStringLiteral("14101"), kNumberColumn));
    EXPECT_EQ(asked, 0);
    EXPECT_THROW(editor::CheckRegistrationForm(none, form(kB, QString())), std::runtime_error);
    EXPECT_EQ(asked, 1);
}

// The steps build on one another: each digest and outcome depends on the rows left by the steps
// before, so they cannot be reordered.
TEST_F(RegistrationRulesTest, TheSaveAnswersWhatCameOfIt)
{
    using Kind = editor::StoreOutcome::Kind;
    const editor::StoreOutcome added = editor::StoreRegistration(*conn_, write(QString(), kA));
    EXPECT_EQ(added.kind, Kind::Saved);
    EXPECT_TRUE(added.added);
    EXPECT_EQ(added.digest, editor::RegistrationDigest(*conn_, kA)) << "the digest of the rows as written";

    editor::RegistrationWrite again = write(kA, kA);
    again.kindTable = QStringLiteral("查明");
    // The digest returned by the last save still matches the rows, which lets this save through.
    again.loadedDigest = added.digest;
    const editor::StoreOutcome saved = editor::StoreRegistration(*conn_, again);
    EXPECT_EQ(saved.kind, Kind::Saved);
    EXPECT_FALSE(saved.added);

    ASSERT_EQ(editor::StoreRegistration(*conn_, write(QString(), kB)).kind, Kind::Saved);
    const QString before = testing_support::DumpRegistrationTables(*conn_);
    EXPECT_EQ(editor::StoreRegistration(*conn_, write(QString(), kB)).kind, Kind::NumberTaken);
    EXPECT_EQ(testing_support::DumpRegistrationTables(*conn_), before) << "nothing written over the other one";

    // Changed at another desk since it was loaded: their digest comes back to save over.
    editor::RegistrationWrite stale = again;
    stale.loadedDigest = added.digest; // the rows have been written since
    conn_->execute(QStringLiteral("UPDATE \"查明\" SET \"矿区名称\"='西山矿区' WHERE \"登记号\"=?"), {db::Value(kA)});
    const QString changedRows = testing_support::DumpRegistrationTables(*conn_);
    // The rows no longer give the digest the form was loaded with, so the save stops and hands
    // back the present one in `seen`.
    const editor::StoreOutcome changed = editor::StoreRegistration(*conn_, stale);
    EXPECT_EQ(changed.kind, Kind::Changed);
    EXPECT_EQ(changed.seen, editor::RegistrationDigest(*conn_, kA));
    EXPECT_EQ(testing_support::DumpRegistrationTables(*conn_), changedRows) << "nothing written";
    // Passing `seen` back as the loaded digest is how a caller agrees to write over the other
    // desk's change.
    stale.loadedDigest = changed.seen;
    EXPECT_EQ(editor::StoreRegistration(*conn_, stale).kind, Kind::Saved);

    editor::DeleteRegistrationRows(*conn_, kA);
    const QString deleted = testing_support::DumpRegistrationTables(*conn_);
    // storedNumber still names kA while its rows are gone; with no digest left to compare, the
    // missing rows alone have to give Gone.
    stale.loadedDigest.clear();
    EXPECT_EQ(editor::StoreRegistration(*conn_, stale).kind, Kind::Gone);
    EXPECT_EQ(testing_support::DumpRegistrationTables(*conn_), deleted) << "a gone registration is not brought back";
}

TEST(RegistrationRules, ADeleteTakesOnlyASelectedRegistration)
{
    editor::NavTree tree;
    // The first argument is the parent, 0 for the top level. The second tells the kinds of node
    // apart: an area's begins with A, a registration's is its number and a new entry's is empty.
    const int area = tree.add(0, QStringLiteral("A东山矿区"), QStringLiteral("东山矿区"), QStringLiteral("东山矿区"));
    const int inArea = tree.add(area, kA, kA, kA);
    const int alone = tree.add(0, kB, kB, kB);
    const int newEntry = tree.add(0, QString(), QStringLiteral("..."), QStringLiteral("..."));
    const struct {
        const char* what;
        int selected;
        QString deleted;
        bool newEntrySelected;
    } cases[] = {
        {"nothing selected", 0, {}, false},
        {"a mining area", area, {}, false},
        {"a registration in an area", inArea, kA, false},
        {"a registration at the top", alone, kB, false},
        {"the new entry", newEntry, {}, true},
    };
    for (const auto& c : cases) {
        tree.select(c.selected);
        EXPECT_EQ(editor::RegistrationToDelete(tree), c.deleted) << c.what;
        EXPECT_EQ(editor::NewEntrySelected(tree), c.newEntrySelected) << c.what;
        // The given number comes back unchanged, even with nothing or an area selected, unless the
        // new entry is selected; the empty text then marks the save as a new one.
        EXPECT_EQ(editor::StoredRegNumber(tree, kA), c.newEntrySelected ? QString() : kA) << c.what;
    }
    EXPECT_EQ(editor::DeleteQuestion(kA), QStringLiteral("确定要删除该查明储量数据吗？\r登记号：") + kA);
}

} // namespace
