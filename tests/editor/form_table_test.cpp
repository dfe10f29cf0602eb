/*
 * Checks the table of form controls and the two functions that join a date from its parts and cut
 * it apart again. The tests walk the table or fetch rows through ArrayMembers and FindControl, and
 * follow the links between rows by object name: parent leads to a frame, each entry of fills to a
 * box. Places are compared per page, a framed control first being moved by its frame's corner. The
 * last test compares the template database's declared text lengths with what the boxes let in. The
 * table is only read, so the tests need no order.
 */
#include "form_table.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

using editor::ArrayMembers;
using editor::ControlKind;
using editor::ControlEntry;
using editor::FindControl;
using editor::FormControls;

namespace {

// Both are in the unit of ControlEntry::place and serve as limits for left + width and top +
// height, so a control may end exactly at 8250 or 9000 but not beyond.
constexpr int kPageWidth = 8250;
constexpr int kPageHeight = 9000;

// The arrays that the table-wide tests walk box by box. Combos and the single control Kn7Data are
// not among them; IsBound adds both where a test needs every place of entry.
const QStringList kBoundArrays = {QStringLiteral("Kn1Data"), QStringLiteral("Kn2Data"), QStringLiteral("Kn3Data"),
                                  QStringLiteral("Kn6Data")};

std::string Name(const ControlEntry& s) { return s.objectName().toStdString(); }

bool IsCombo(const ControlEntry& s) { return s.kind == ControlKind::CodeCombo; }
// Takes in combos as well as boxes, for the overlap and tab order tests. Members of the Check
// arrays do not count as bound here, although they carry a table and a column of their own.
bool IsBound(const ControlEntry& s) { return kBoundArrays.contains(s.array) || IsCombo(s) || s.array == u"Kn7Data"; }

// The place on the page, adding the frame's corner for a control inside a frame.
QRect PagePlace(const ControlEntry& s)
{
    if (s.parent.isEmpty())
        return s.place;
    // Resolves one level only: the frame's own place is taken as a place on the page. A member at
    // (100, 50) in a frame at (1000, 2000) comes out at (1100, 2050), its size unchanged.
    for (const ControlEntry& f : FormControls())
        if (f.objectName() == s.parent)
            return s.place.translated(f.place.topLeft());
    // Reached when no control bears the parent's name; the place then stays relative to nothing
    // and is returned unmoved. For the groups Check11 to Check21 a later test demands that the
    // frame exists.
    return s.place;
}

// Boxes a combo fills, by object name.
QSet<QString> FilledBy(const ControlEntry& combo)
{
    // An entry of fills reads "box:part". Cutting at the first colon turns "Kn3Data_12:code" into
    // "Kn3Data_12", the form in which objectName() gives the same box.
    QSet<QString> names;
    for (const QString& f : combo.fills)
        names.insert(f.section(u':', 0, 0));
    return names;
}

// An index of -1 asks for a single control, any other for an array member. A missing control
// throws instead of returning null, so callers can use the reference at once; gtest reports the
// exception as a failure of that test and goes on with the next.
const ControlEntry& Get(const char* array, int index = -1)
{
    const ControlEntry* s = FindControl(QString::fromUtf8(array), index);
    if (!s)
        throw std::runtime_error(std::string("no control ") + array + "(" + std::to_string(index) + ")");
    return *s;
}

TEST(FormTable, ArraysAreNumberedFromZeroWithoutGaps)
{
    // The sizes are written out by hand, so a row dropped from the end of an array is noticed
    // although the remaining indexes would still run without a gap.
    const std::map<std::string, int> counts = {
        {"Kn1Data", 25}, {"Kn2Data", 93}, {"Kn3Data", 39}, {"Kn6Data", 9}, {"Combo1", 4},  {"Combo5", 6},
        {"Check11", 3},  {"Check12", 3},  {"Check13", 4},  {"Check14", 4}, {"Check15", 3}, {"Check16", 2},
        {"Check17", 3},  {"Check18", 3},  {"Check19", 3},  {"Check20", 6}, {"Check21", 4}, {"Frame1", 9},
        {"Frame2", 2},   {"Check1", 2},   {"Area_Flex", 2}};
    for (const auto& [array, count] : counts) {
        const auto members = ArrayMembers(QString::fromStdString(array));
        // Has to end the test on a mismatch, because the loop below indexes members up to count
        // and would run past the end of a shorter vector.
        ASSERT_EQ(static_cast<int>(members.size()), count) << array;
        // Position and index must agree. SharedColumnsAreDatesAndThePhone counts on this order
        // when it takes the first box of a date for its year.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(members[static_cast<size_t>(i)]->index, i) << array;
    }
}

TEST(FormTable, ObjectNamesAreUnique)
{
    // Parents and fills point to controls by object name alone, so a repeated name would make
    // those links ambiguous.
    QSet<QString> seen;
    for (const ControlEntry& s : FormControls()) {
        EXPECT_FALSE(seen.contains(s.objectName())) << Name(s);
        seen.insert(s.objectName());
    }
}

TEST(FormTable, EveryBoundBoxNamesItsTableAndColumn)
{
    // A combo belongs to the same table as the boxes behind it: Combo1 goes with Kn3Data and
    // Combo5 with Kn2Data.
    const QHash<QString, QString> tableOf = {{QStringLiteral("Kn1Data"), QStringLiteral("登记")},
                                             {QStringLiteral("Kn2Data"), QStringLiteral("查明")},
                                             {QStringLiteral("Kn3Data"), QStringLiteral("报告")},
                                             {QStringLiteral("Kn6Data"), QStringLiteral("坐标")},
                                             {QStringLiteral("Combo1"), QStringLiteral("报告")},
                                             {QStringLiteral("Combo5"), QStringLiteral("查明")}};
    for (const ControlEntry& s : FormControls()) {
        if (!tableOf.contains(s.array))
            continue;
        EXPECT_EQ(s.table, tableOf.value(s.array)) << Name(s);
        EXPECT_FALSE(s.column.isEmpty()) << Name(s);
        // Without a parent the place is already a place on the page, which lets the overlap test
        // compare the boxes of these arrays without going through PagePlace.
        EXPECT_TRUE(s.parent.isEmpty()) << Name(s);
    }
    // The one entry that names a column but no table. The length test against the template passes
    // it over for that reason.
    const ControlEntry& kn7 = Get("Kn7Data");
    EXPECT_EQ(kn7.kind, ControlKind::Unbound);
    EXPECT_TRUE(kn7.table.isEmpty());
    EXPECT_EQ(kn7.column, QStringLiteral("备案文号"));
    EXPECT_EQ(kn7.page, 2);
}

TEST(FormTable, ExactRows)
{
    // Literal values catch what the relational tests let through, such as a whole row of boxes
    // shifted together, which would keep its order, spacing and links.
    const ControlEntry& reg = Get("Kn1Data", 0);
    EXPECT_EQ(reg.kind, ControlKind::RegNumber);
    EXPECT_EQ(reg.page, 0);
    EXPECT_EQ(reg.table, QStringLiteral("登记"));
    EXPECT_EQ(reg.column, QStringLiteral("登记号"));
    EXPECT_EQ(reg.tag, QStringLiteral("T13"));
    EXPECT_EQ(reg.maxLength, 13);
    EXPECT_EQ(reg.place, QRect(5160, 165, 2985, 240));

    const ControlEntry& water = Get("Kn2Data", 28);
    EXPECT_EQ(water.kind, ControlKind::GroupHidden);
    EXPECT_EQ(water.column, QStringLiteral("供水满足程度"));
    EXPECT_TRUE(water.hidden);
    EXPECT_EQ(water.page, 1);

    // Caption and tag may differ: this member shows 简单 but carries 简单构造, while member 0 of Check18
    // carries 简单 itself. The tests below treat the tag, not the caption, as the text that is
    // stored.
    const ControlEntry& simple = Get("Check13", 0);
    EXPECT_EQ(simple.kind, ControlKind::GroupMember);
    EXPECT_EQ(simple.caption, QStringLiteral("简单"));
    EXPECT_EQ(simple.tag, QStringLiteral("简单构造"));
    EXPECT_EQ(simple.column, QStringLiteral("构造复杂程度"));
    EXPECT_EQ(Get("Check18", 0).tag, QStringLiteral("简单"));
    EXPECT_EQ(Get("Check19", 2).tag, QStringLiteral("露天～地下开采"));

    const ControlEntry& usable = Get("Combo1", 1);
    EXPECT_EQ(usable.kind, ControlKind::CodeCombo);
    EXPECT_EQ(usable.source, QStringLiteral("cb01:12"));
    // The lists are compared in order. The order is the combo's own and does not follow the box
    // numbers: Combo1(1) names box 12 before 13, Combo5(0) names box 33 before 32.
    EXPECT_EQ(usable.fills, (QStringList{QStringLiteral("Kn3Data_12:code"), QStringLiteral("Kn3Data_13:name")}));
    EXPECT_EQ(usable.tag, QStringLiteral("N"));
    EXPECT_EQ(Get("Combo5", 0).fills,
              (QStringList{QStringLiteral("Kn2Data_33:code"), QStringLiteral("Kn2Data_32:name")}));

    // One column name in two tables: the explorer of the cover and its disabled copy on the first page.
    EXPECT_EQ(Get("Kn2Data", 2).column, Get("Kn3Data", 38).column);
    // Since a column name can occur in two tables, the maps in the tests below are keyed by table
    // and column together.
    EXPECT_NE(Get("Kn2Data", 2).table, Get("Kn3Data", 38).table);
    EXPECT_TRUE(Get("Kn3Data", 38).disabled);

    // Captions with blanks inside or around them are kept as they are.
    const struct {
        const char* array;
        int index;
        const char* caption;
    } captions[] = {{"KnLAB", 4, "探  矿  权  人："},
                    {"Kn1lab", 14, "（        ）"},
                    {"Kn1lab", 67, "m "},
                    {"Kn1lab", 120, " %"},
                    {"Kn1lab", 130, "主 要 矿 体︵层︶特 征"},
                    {"KnTitle", 0, "查明矿产资源储量登记书"}};
    for (const auto& c : captions)
        EXPECT_EQ(Get(c.array, c.index).caption, QString::fromUtf8(c.caption)) << c.array << c.index;
    EXPECT_EQ(Get("KnLAB", 1).tag, QStringLiteral("F,ZS12,ZB"));
    EXPECT_EQ(Get("KnLAB", 1).tooltip, QStringLiteral("许可证号"));
}

TEST(FormTable, FindControlTellsSingleControlsFromArrayMembers)
{
    // The index decides which kind of control is meant: a single control answers only to a call
    // without one, an array member only to a call with one. Neither falls back to the other.
    EXPECT_NE(FindControl(QStringLiteral("Kn7Data")), nullptr);
    EXPECT_EQ(FindControl(QStringLiteral("Kn7Data"), 0), nullptr);
    EXPECT_EQ(FindControl(QStringLiteral("Kn2Data")), nullptr);
    // An object name is no array name. A caller that holds "Kn2Data_5" has to split it at the
    // underscore, as the combo test does.
    EXPECT_EQ(FindControl(QStringLiteral("Kn2Data_5")), nullptr);
    // The array has 93 members, numbered 0 to 92, so 93 is the first index past the end and 92 the
    // last that is found.
    EXPECT_EQ(FindControl(QStringLiteral("Kn2Data"), 93), nullptr);
    EXPECT_EQ(FindControl(QStringLiteral("Kn2Data"), 92)->column, QStringLiteral("品位单位1"));
    EXPECT_TRUE(ArrayMembers(QStringLiteral("Kn7Data")).empty());
}

// Boxes of one table share a column only as the three parts of a date or the two parts of the phone
// number; a lookup by column then finds the same field for each of them.
TEST(FormTable, SharedColumnsAreDatesAndThePhone)
{
    // Boxes are added in index order, so within a shared column the vector lists year, month and
    // day, or the first and second part of the phone number, without sorting.
    std::map<std::pair<QString, QString>, std::vector<const ControlEntry*>> byColumn;
    for (const QString& array : kBoundArrays)
        for (const ControlEntry* s : ArrayMembers(array))
            byColumn[{s->table, s->column}].push_back(s);
    int dates = 0;
    for (const auto& [key, boxes] : byColumn) {
        if (boxes.size() == 1)
            continue;
        const ControlEntry& first = *boxes.front();
        // The phone number is the one pair allowed: its second part must follow the first directly
        // in the array.
        if (first.kind == ControlKind::PhoneFirst) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1]->kind, ControlKind::PhoneSecond);
            EXPECT_EQ(boxes[1]->index, first.index + 1);
            continue;
        }
        // Any other shared column must be a full date. The ASSERT also guards the loop below,
        // which reads elements 0 to 2.
        ASSERT_EQ(boxes.size(), 3u) << key.second.toStdString();
        ++dates;
        const ControlKind parts[] = {ControlKind::DateYear, ControlKind::DateMonth, ControlKind::DateDay};
        // The three parts stand at consecutive indexes on one row of one page. With the year at
        // index 5, for instance, the month must be 6 and the day 7.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(boxes[static_cast<size_t>(i)]->kind, parts[i]) << key.second.toStdString();
            EXPECT_EQ(boxes[static_cast<size_t>(i)]->index, first.index + i);
            EXPECT_EQ(boxes[static_cast<size_t>(i)]->page, first.page);
            EXPECT_EQ(boxes[static_cast<size_t>(i)]->place.top(), first.place.top());
            EXPECT_TRUE(boxes[static_cast<size_t>(i)]->number);
        }
        EXPECT_EQ(boxes[0]->maxLength, 4);
        EXPECT_EQ(boxes[1]->maxLength, 2);
        EXPECT_EQ(boxes[2]->maxLength, 2);
    }
    // Without a fixed count the loop would pass just as well on a table in which no column is
    // shared.
    EXPECT_EQ(dates, 10);
}

TEST(FormTable, EveryPlaceLiesOnItsPage)
{
    const QRect page(0, 0, kPageWidth, kPageHeight);
    for (const ControlEntry& s : FormControls()) {
        EXPECT_GE(s.page, 0);
        EXPECT_LE(s.page, 3);
        // The test below uses left + width because QRect::right() is one less. A control at left
        // 8000 with a width of 250 ends at 8250 and still fits.
        const QRect r = PagePlace(s);
        EXPECT_GE(s.place.width(), 0) << Name(s);
        EXPECT_GE(s.place.height(), 0) << Name(s);
        // Some hidden boxes of the groups stand half past the right edge, as they always have.
        if (s.hidden && s.kind == ControlKind::GroupHidden)
            EXPECT_TRUE(page.contains(r.topLeft())) << Name(s);
        else
            EXPECT_TRUE(r.left() >= 0 && r.top() >= 0 && r.left() + r.width() <= kPageWidth &&
                        r.top() + r.height() <= kPageHeight)
                << Name(s);
    }
}

// Visible boxes never cover each other, but for the boxes behind one combo and a combo over its boxes;
// a combo, taller than a box, may hang a little into the next row.
TEST(FormTable, BoundBoxesDoNotOverlap)
{
    // The pointers are kept across later calls of FormControls(), so that function has to hand out
    // the same lasting table each time. Hidden boxes are left out and may lie under others.
    std::vector<const ControlEntry*> boxes;
    for (const ControlEntry& s : FormControls())
        if (IsBound(s) && !s.hidden)
            boxes.push_back(&s);
    // Starting j behind i compares each pair once and never a box with itself.
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const ControlEntry& a = *boxes[i];
            const ControlEntry& b = *boxes[j];
            // QRect counts whole units, so boxes that merely touch do not intersect: one from 0
            // with a width of 100 covers 0 to 99, and a neighbour starting at 100 is clear of it.
            if (a.page != b.page || !a.place.intersects(b.place))
                continue;
            // If both are combos, a is taken as the combo and b as the other. They are then held
            // to the height limit below unless one fills the other.
            const ControlEntry* combo = IsCombo(a) ? &a : IsCombo(b) ? &b : nullptr;
            const ControlEntry* other = combo == &a ? &b : &a;
            if (combo && FilledBy(*combo).contains(other->objectName()))
                continue;
            if (combo) {
                // Over a box it does not fill, a combo may intrude by up to 30 units in height;
                // the width of the overlap does not matter.
                EXPECT_LE(a.place.intersected(b.place).height(), 30) << Name(a) << " over " << Name(b);
                continue;
            }
            // Two plain boxes may overlap only if a single combo fills both, as Combo1(1) does
            // with Kn3Data_12 and Kn3Data_13. Being filled by two different combos is not enough.
            bool sameCombo = false;
            for (const ControlEntry& c : FormControls())
                if (IsCombo(c) && FilledBy(c).contains(a.objectName()) && FilledBy(c).contains(b.objectName()))
                    sameCombo = true;
            EXPECT_TRUE(sameCombo) << Name(a) << " overlaps " << Name(b);
        }
    }
}

TEST(FormTable, LabelsCoverNoVisibleControl)
{
    std::vector<const ControlEntry*> labels, solid;
    // Labels are collected whether hidden or not, other controls only when visible. Shapes and
    // lines are left out, so a label may stand on them; frames and grids stay in.
    for (const ControlEntry& s : FormControls()) {
        if (s.kind == ControlKind::Label)
            labels.push_back(&s);
        else if (!s.hidden && s.kind != ControlKind::Shape && s.kind != ControlKind::Line)
            solid.push_back(&s);
    }
    for (const ControlEntry* l : labels) {
        EXPECT_FALSE(l->caption.isEmpty()) << Name(*l);
        for (const ControlEntry* s : solid) {
            // A label inside a frame necessarily lies over that frame, so its own parent is
            // excepted. All other controls, including those in the same frame, are compared by
            // their places on the page.
            if (s->page == l->page && s->objectName() != l->parent) {
                EXPECT_FALSE(PagePlace(*l).intersects(PagePlace(*s))) << Name(*l) << " covers " << Name(*s);
            }
        }
        // Each pair of labels comes up twice, once from either side, so one overlap is reported
        // with both names in both orders.
        for (const ControlEntry* o : labels) {
            if (o != l && o->page == l->page) {
                EXPECT_FALSE(PagePlace(*l).intersects(PagePlace(*o))) << Name(*l) << " covers " << Name(*o);
            }
        }
    }
}

// The unit of each date part stands right after its box: "年" after the year, "月" after the month,
// "日" (or "日止") after the day.
TEST(FormTable, DateUnitsFollowTheirBoxes)
{
    for (const QString& array : kBoundArrays) {
        for (const ControlEntry* box : ArrayMembers(array)) {
            QString unit;
            if (box->kind == ControlKind::DateYear)
                unit = QStringLiteral("年");
            else if (box->kind == ControlKind::DateMonth)
                unit = QStringLiteral("月");
            else if (box->kind == ControlKind::DateDay)
                unit = QStringLiteral("日");
            else
                continue;
            // The first position to the right of the box. With left 1000 and width 400 the unit's
            // label has to start between 1400 and 1460, on exactly the same top.
            const int right = box->place.left() + box->place.width();
            // begin() and end() come from two calls and belong together only as long as
            // FormControls() returns the same container. The comparison by startsWith is what lets
            // 日止 pass for 日.
            const bool found = std::any_of(FormControls().begin(), FormControls().end(), [&](const ControlEntry& l) {
                return l.kind == ControlKind::Label && l.page == box->page && l.caption.startsWith(unit) &&
                       l.place.top() == box->place.top() && l.place.left() >= right && l.place.left() <= right + 60;
            });
            EXPECT_TRUE(found) << Name(*box);
        }
    }
}

TEST(FormTable, GroupsStoreIntoTheirHiddenBox)
{
    // Collects the columns of the hidden boxes; each group then strikes out its own. An empty set
    // at the end means that boxes and groups match one to one.
    QSet<QString> hiddenColumns;
    for (const ControlEntry* s : ArrayMembers(QStringLiteral("Kn2Data")))
        if (s->kind == ControlKind::GroupHidden) {
            EXPECT_TRUE(s->hidden) << Name(*s);
            hiddenColumns.insert(s->column);
        }
    // One column for each of the groups 11 to 21. Two hidden boxes with the same column would
    // merge in the set and make it smaller than 11.
    EXPECT_EQ(hiddenColumns.size(), 11);
    for (int g = 11; g <= 21; ++g) {
        const auto members = ArrayMembers(QStringLiteral("Check%1").arg(g));
        // Must end the test on an empty array, since front() below needs at least one member.
        ASSERT_FALSE(members.empty());
        const ControlEntry& first = *members.front();
        // remove() returns false both for a column without a hidden box and for one that an
        // earlier group has already struck out.
        EXPECT_TRUE(hiddenColumns.remove(first.column)) << g;
        const ControlEntry* frame = nullptr;
        for (const ControlEntry& f : FormControls())
            if (f.objectName() == first.parent)
                frame = &f;
        ASSERT_NE(frame, nullptr) << g;
        EXPECT_EQ(frame->kind, ControlKind::Frame);
        EXPECT_EQ(frame->array, g <= 19 ? QStringLiteral("Frame1") : QStringLiteral("Frame2"));
        // The frames are numbered from 0 in each array: group 13 stands in Frame1(2), group 19 in
        // Frame1(8), group 20 in Frame2(0) and group 21 in Frame2(1).
        EXPECT_EQ(frame->index, g <= 19 ? g - 11 : g - 20);
        QSet<QString> stored;
        for (const ControlEntry* m : members) {
            EXPECT_EQ(m->kind, ControlKind::GroupMember);
            EXPECT_EQ(m->table, QStringLiteral("查明"));
            EXPECT_EQ(m->column, first.column);
            EXPECT_EQ(m->parent, first.parent);
            EXPECT_EQ(m->page, frame->page);
            EXPECT_FALSE(m->caption.isEmpty());
            EXPECT_EQ(m->tag, m->tag.trimmed());
            stored.insert(m->tag);
            // A member's place is relative to its frame, so it is held against a rectangle of the
            // frame's size at the origin and not against frame->place.
            EXPECT_TRUE(QRect(QPoint(0, 0), frame->place.size()).contains(m->place)) << Name(*m);
        }
        // Tags must differ within a group, or a stored text could not be led back to one member.
        // Two equal tags make the set smaller than the group.
        EXPECT_EQ(stored.size(), static_cast<qsizetype>(members.size())) << g;
    }
    EXPECT_TRUE(hiddenColumns.isEmpty());
}

// Each box behind a combo is filled by exactly one combo, in the part its kind says.
TEST(FormTable, CombosFillTheBoxesBehindThem)
{
    QHash<QString, int> fills;
    // The function is called on the spot and returns the members of both arrays in one vector,
    // which the range-for keeps alive until the loop ends.
    for (const ControlEntry* combo : [] {
             auto all = ArrayMembers(QStringLiteral("Combo1"));
             const auto more = ArrayMembers(QStringLiteral("Combo5"));
             all.insert(all.end(), more.begin(), more.end());
             return all;
         }()) {
        EXPECT_EQ(combo->kind, ControlKind::CodeCombo);
        EXPECT_EQ(combo->tag, QStringLiteral("N"));
        EXPECT_TRUE(combo->source.startsWith(u"cb")) << Name(*combo);
        ASSERT_FALSE(combo->fills.isEmpty()) << Name(*combo);
        for (const QString& f : combo->fills) {
            const QString name = f.section(u':', 0, 0);
            const QString part = f.section(u':', 1);
            const ControlEntry* box = nullptr;
            // The box is looked for in the bound arrays only, so a fill that names some other
            // existing control also counts as not found.
            for (const QString& array : kBoundArrays)
                for (const ControlEntry* s : ArrayMembers(array))
                    if (s->objectName() == name)
                        box = s;
            ASSERT_NE(box, nullptr) << f.toStdString();
            EXPECT_EQ(box->page, combo->page) << f.toStdString();
            EXPECT_EQ(box->table, combo->table) << f.toStdString();
            // Whatever is neither "code" nor "name" is expected to be a ComboText box. An entry
            // without a colon ends up here too, because its part is then empty.
            const ControlKind expected = part == u"code"   ? ControlKind::CodeBox
                                         : part == u"name" ? ControlKind::NameBox
                                                           : ControlKind::ComboText;
            EXPECT_EQ(box->kind, expected) << f.toStdString();
            ++fills[name];
        }
        // The combo shows the column of the box it fills first, or of one of them.
        bool ownsColumn = false;
        // Splits "Kn3Data_12:code" first at the colon and then at the underscore, giving the array
        // "Kn3Data" and the index 12 for FindControl. The result is dereferenced directly, which
        // relies on the ASSERT in the loop above having found each box.
        for (const QString& f : combo->fills)
            ownsColumn |= FindControl(f.section(u':', 0, 0).section(u'_', 0, 0),
                                      f.section(u':', 0, 0).section(u'_', 1).toInt())
                              ->column == combo->column;
        EXPECT_TRUE(ownsColumn) << Name(*combo);
    }
    // The opposite direction: starting from the boxes, value() gives 0 for one that no combo fills
    // and 2 for one that two combos fill, so either fails.
    for (const QString& array : kBoundArrays) {
        for (const ControlEntry* s : ArrayMembers(array)) {
            if (s->kind == ControlKind::CodeBox || s->kind == ControlKind::NameBox ||
                s->kind == ControlKind::ComboText) {
                EXPECT_EQ(fills.value(s->objectName()), 1) << Name(*s);
            }
        }
    }
}

// The tab order of each page is 0, 1, 2, ... without repeats, visits every visible and enabled box and
// combo, the day after the month after the year, and never a label, frame, grid or shape.
TEST(FormTable, EntryOrderPerPage)
{
    for (int page = 0; page <= 3; ++page) {
        std::vector<int> orders;
        for (const ControlEntry& s : FormControls()) {
            if (s.page != page)
                continue;
            // A negative order means that the tab key passes the control by. That is allowed for
            // hidden, disabled and unbound controls, but not for a bound one the clerk can reach.
            if (s.entryOrder >= 0) {
                orders.push_back(s.entryOrder);
                EXPECT_TRUE(s.kind != ControlKind::Label && s.kind != ControlKind::Frame &&
                            s.kind != ControlKind::Grid && s.kind != ControlKind::Shape &&
                            s.kind != ControlKind::Line)
                    << Name(s);
            } else {
                EXPECT_FALSE(IsBound(s) && !s.hidden && !s.disabled) << Name(s) << " is passed by";
            }
        }
        // Once sorted, position and value must agree. The orders 0, 1, 1, 3 fail at position 2
        // because of the repeat, and 0, 2 fail at position 1 because of the gap.
        std::sort(orders.begin(), orders.end());
        for (size_t i = 0; i < orders.size(); ++i)
            ASSERT_EQ(orders[i], static_cast<int>(i)) << "page " << page;
    }
    for (const QString& array : kBoundArrays) {
        for (const ControlEntry* s : ArrayMembers(array)) {
            if (s->kind == ControlKind::DateMonth || s->kind == ControlKind::DateDay) {
                // The part before a month or a day is its neighbour one index lower, so the chain
                // runs from year to month to day: a year at 10 puts the month at 11 and the day at
                // 12.
                EXPECT_EQ(s->entryOrder, FindControl(array, s->index - 1)->entryOrder + 1) << Name(*s);
            }
        }
    }
    // The numbering restarts on each page, which is why several controls have order 0. The last
    // line is a box that Combo5(0) fills; it is not visited itself.
    EXPECT_EQ(Get("Kn2Data", 2).entryOrder, 0);
    EXPECT_EQ(Get("Kn1Data", 0).entryOrder, 10);
    EXPECT_EQ(Get("Kn7Data").entryOrder, 0);
    EXPECT_EQ(Get("Kn6Data", 0).entryOrder, 0);
    EXPECT_EQ(Get("Kn2Data", 33).entryOrder, -1);
}

TEST(FormTable, PageControlsOutsideTheTables)
{
    EXPECT_EQ(Get("Area_Flex", 0).tag, QStringLiteral("(362,4966)-(4020,7900)"));
    EXPECT_EQ(Get("Area_Flex", 1).tag, QStringLiteral("(4185,4966)-(7843,7900)"));
    // The check box and the grid with the same index form a pair, the box standing above its grid.
    for (int i = 0; i < 2; ++i) {
        const ControlEntry& grid = Get("Area_Flex", i);
        EXPECT_EQ(grid.kind, ControlKind::Grid);
        EXPECT_EQ(grid.page, 3);
        EXPECT_EQ(grid.tooltip, QStringLiteral("*号结束；矿体标识：矿体文字标注；性质：1表示主区，-1表示挖空区"));
        EXPECT_TRUE(grid.column.isEmpty());
        const ControlEntry& box = Get("Check1", i);
        EXPECT_EQ(box.caption, QStringLiteral("经纬度坐标"));
        EXPECT_EQ(box.tag, QStringLiteral("N"));
        EXPECT_LT(box.place.top(), grid.place.top());
    }
    // The reserves table: header and body share the frame's left edge, the body below the header.
    EXPECT_EQ(Get("THFLEX", 0).place.left(), Get("Shape1", 0).place.left());
    EXPECT_EQ(Get("TBFLEX", 0).place.left(), Get("Shape1", 0).place.left());
    EXPECT_EQ(Get("THFLEX", 0).place.top(), 4020);
    EXPECT_EQ(Get("TBFLEX", 0).place.top(), 4740);
    EXPECT_LT(Get("Command2").place.top(), Get("THFLEX", 0).place.top());
    // The last row of the body is top + height - 1, so being greater than it lets the button start
    // right where the body ends. From 4740 with a height of 2000, row 6739 is the last and 6740 is
    // allowed.
    EXPECT_GT(Get("Command3").place.top(),
              Get("TBFLEX", 0).place.top() + Get("TBFLEX", 0).place.height() - 1);
    const struct {
        const char* name;
        int page;
        const char* caption;
    } buttons[] = {{"Command2", 2, "编辑"}, {"Command3", 2, "编辑"}, {"Command4", 1, "▼"},
                   {"Command5", 2, "▼"},   {"Command7", 0, "..."}};
    for (const auto& b : buttons) {
        const ControlEntry& s = Get(b.name);
        EXPECT_EQ(s.kind, ControlKind::Button) << b.name;
        EXPECT_EQ(s.page, b.page) << b.name;
        EXPECT_EQ(s.caption, QString::fromUtf8(b.caption)) << b.name;
    }
    // The query button named Command6 belongs to the navigation panel, whose place LayOutFrame
    // computes, and not to the pages of the form.
    EXPECT_EQ(FindControl(QStringLiteral("Command6")), nullptr);
    EXPECT_TRUE(Get("List1").hidden);
    EXPECT_TRUE(Get("List2").hidden);
    EXPECT_EQ(Get("List1").page, 1);
    EXPECT_EQ(Get("List2").page, 2);
    // The region picker's button stands right of the region-code box, on its row.
    const ControlEntry& region = Get("Kn2Data", 5);
    EXPECT_GE(Get("Command7").place.left(), region.place.left() + region.place.width());
    EXPECT_EQ(Get("Command7").place.top(), region.place.top());
}

// An empty year empties the whole result, whatever the other two hold. Otherwise each part that is
// not empty is appended with its unit, and an empty one is left out together with its unit.
TEST(FormTableDates, JoinDateParts)
{
    const struct {
        const char* year;
        const char* month;
        const char* day;
        const char* joined;
    } cases[] = {
        {"2005", "3", "7", "2005年3月7日"},
        {"2005", "3", "", "2005年3月"},
        {"2005", "", "7", "2005年7日"}, // refused by the validation, but joined as written
        {"2005", "", "", "2005年"},
        {"", "3", "7", ""},
        {"", "", "", ""},
        {" ", "", "", " 年"},                   // a blank is a character
        {"2005", " ", "", "2005年 月"},
        {"05", "03", "07", "05年03月07日"},     // as typed, no padding or trimming
    };
    for (const auto& c : cases)
        EXPECT_EQ(KCUTIL::JoinDateParts(QString::fromUtf8(c.year), QString::fromUtf8(c.month),
                                        QString::fromUtf8(c.day)),
                  QString::fromUtf8(c.joined))
            << c.year << "|" << c.month << "|" << c.day;
}

// Each part is the text between the previous unit and its own, both taken at their first
// occurrence. In 2005年3月7日 the units stand at positions 5, 7 and 9, counted from 1, so the year is
// characters 1 to 4, the month character 6 and the day character 8. A unit that is absent gives an
// empty part.
TEST(FormTableDates, DatePartFromText)
{
    const struct {
        const char* text;
        const char* year;
        const char* month;
        const char* day;
    } cases[] = {
        {"2005年3月", "2005", "3", ""},
        {"", "", "", ""},
        {"2005年3月7日", "2005", "3", "7"},
        {"2005年", "2005", "", ""},
        // Without a month the day runs from the start of the text: the rule cuts after the month's
        // position, which is 0.
        {"2005年7日", "2005", "", "2005年7"},
        {"3月7日", "", "3", "7"},
        {"年3月", "", "3", ""},
        {" 2005 年 3 月 ", " 2005 ", " 3 ", ""},
        {"2005", "", "", ""},
        {"2005年3月7日年", "2005", "3", "7"}, // the first of each unit counts
        {"7日3月", "", "7日3", ""},            // the parts never run backwards
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(KCUTIL::DatePartFromText(text, QStringLiteral("年")), QString::fromUtf8(c.year)) << c.text;
        EXPECT_EQ(KCUTIL::DatePartFromText(text, QStringLiteral("月")), QString::fromUtf8(c.month)) << c.text;
        EXPECT_EQ(KCUTIL::DatePartFromText(text, QStringLiteral("日")), QString::fromUtf8(c.day)) << c.text;
    }
    // Only the three date units are known; another unit or an empty one yields an empty text even
    // though the date is complete.
    EXPECT_EQ(KCUTIL::DatePartFromText(QStringLiteral("2005年3月7日"), QStringLiteral("时")), QString());
    EXPECT_EQ(KCUTIL::DatePartFromText(QStringLiteral("2005年3月7日"), QString()), QString());
}

// What the save joins, the load splits back into the same three boxes, as long as the month is there.
TEST(FormTableDates, RoundTrip)
{
    // An empty month comes back correctly only if the day is empty too, as for 2010. The year 2005
    // with day 7 alone is left out, since its day would return as 2005年7. The last row shows that
    // the parts are handled as text, not as numbers.
    const char* parts[][3] = {{"2005", "3", "7"}, {"1999", "12", ""}, {"2010", "", ""}, {"二〇〇五", "三", "七"}};
    for (const auto& p : parts) {
        const QString text = KCUTIL::JoinDateParts(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]),
                                                   QString::fromUtf8(p[2]));
        EXPECT_EQ(KCUTIL::DatePartFromText(text, QStringLiteral("年")), QString::fromUtf8(p[0]));
        EXPECT_EQ(KCUTIL::DatePartFromText(text, QStringLiteral("月")), QString::fromUtf8(p[1]));
        EXPECT_EQ(KCUTIL::DatePartFromText(text, QStringLiteral("日")), QString::fromUtf8(p[2]));
    }
}

} // namespace

#include "db.h"
#include "test_support.h"

namespace {

// The template's declared text lengths are ours: each must hold the longest text its boxes let in,
// so that a length rule of the database never refuses what the form accepts.
TEST(FormTable, TheTemplateHoldsTheLongestTextEachBoxLetsIn)
{
    using editor::ControlKind;
    // A new key starts at 0, so the cases below can add to the entry or take the maximum without
    // setting it up first.
    std::map<std::pair<QString, QString>, int> longest; // table, column -> characters
    for (const editor::ControlEntry& s : editor::FormControls()) {
        if (s.table.isEmpty() || s.column.isEmpty() || s.kind == ControlKind::Unbound)
            continue;
        int& n = longest[{s.table, s.column}];
        // Boxes that share one field add up, while alternatives for one field compete for the
        // maximum. A date box set of 4, 2 and 2 characters needs 5 + 3 + 3 = 11 with its units.
        switch (s.kind) {
        case ControlKind::DateYear:
        case ControlKind::DateMonth:
        case ControlKind::DateDay:
            n += s.maxLength + 1; // each part with its 年, 月 or 日
            break;
        case ControlKind::PhoneFirst:
            n += s.maxLength + 1; // and the "-"
            break;
        case ControlKind::PhoneSecond:
            n += s.maxLength;
            break;
        // A group stores one tag at a time, so the longest tag counts and not their sum.
        case ControlKind::GroupMember:
            n = std::max(n, static_cast<int>(s.tag.size()));
            break;
        default:
            n = std::max(n, s.maxLength);
        }
    }
    // Opened read-only, since the test merely inspects the column declarations.
    const auto conn = db::Connection::Open(testing_support::BuiltTemplatePath(), db::Connection::Mode::ReadOnly);
    QStringList tooShort;
    int checked = 0;
    for (const auto& [where, need] : longest) {
        for (const db::Column& c : conn->tableColumns(where.first)) {
            // Only text columns have a length to compare; a box bound to a column of another type
            // is passed over and not counted in checked.
            if (c.name != where.second || c.type != db::adVarWChar)
                continue;
            ++checked;
            const QString t = c.declaredType;
            const int open = static_cast<int>(t.indexOf(u'('));
            // Reads the number between the parentheses: in VARCHAR(50) they stand at 7 and 10, so
            // two characters from position 8 give 50. A type without parentheses is taken as 255
            // characters.
            const int declared = open < 0 ? 255 : t.mid(open + 1, t.indexOf(u')') - open - 1).toInt();
            // Short columns are gathered rather than failed one by one, so a single run names all
            // of them with the length they need.
            if (declared < need)
                tooShort << where.first + u'.' + where.second + u' ' + t + QStringLiteral(" < ") + QString::number(need);
        }
    }
    // A table or column name that matches nothing is skipped silently above, so this floor keeps
    // the test from passing without having compared much.
    EXPECT_GT(checked, 50) << "the text columns of the form are found";
    EXPECT_TRUE(tooShort.isEmpty()) << tooShort.join(u'\n').toStdString();
}

} // namespace
