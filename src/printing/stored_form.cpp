/*
 * Reads one registration into memory and answers the page printer's questions about texts, ticks,
 * visibility and grid cells from there. load() has to run first: it empties the texts, ticks and
 * grid rows, reads the stored rows and hands each non-empty table to the load rules. These write
 * back through Filler, which turns codes into combo texts, stored words into ticks and boundary
 * strings into grid rows. The combo lists and the degree marks outlive a load, so a result can
 * depend on the registration loaded before it.
 */
#include "stored_form.h"

#include "boundary_string.h"
#include "code_lookups.h"
#include "db.h"
#include "db_read.h"
#include "field_helpers.h"
#include "file_helpers.h"
#include "form_table.h"
#include "input_rules.h"
#include "load_rules.h"
#include "program_state.h"
#include "stored_values.h"
#include "ring_text_loading.h"
#include "sketch_map.h"
#include "surface_map_target.h"
#include "ui_service.h"

#include <stdexcept>

namespace Module_PrintTable {

namespace {

const QString kKn2 = QStringLiteral("Kn2Data");

// The form's controls by object name.
const QHash<QString, const editor::ControlEntry*>& Controls()
{
    // Built once, on the first call. The map holds addresses of the entries in FormControls(), so
    // those entries must stay in place as long as the program runs.
    static const QHash<QString, const editor::ControlEntry*> byName = [] {
        QHash<QString, const editor::ControlEntry*> out;
        for (const editor::ControlEntry& s : editor::FormControls())
            out.insert(s.objectName(), &s);
        return out;
    }();
    return byName;
}

// Member("Check1", 0) gives "Check1_0". The result has to equal the control's objectName(), since
// texts, ticks and the control lookup all share that key.
QString Member(const QString& array, int index) { return array + u'_' + QString::number(index); }

// What a box keeps of a text set into it. A one-line box holds at most 32767 characters; a
// multi-line box breaks its lines at CR LF, CR, LF and the paragraph and line separators, reads them
// back as LF, and reads a no-break space as a space.
QString AsBoxKeepsIt(const QString& text, bool multiline)
{
    // Only the length is limited here; line breaks inside a one-line text stay as they are.
    if (!multiline)
        return text.size() > 32767 ? text.left(32767) : text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // CR LF counts as one break because the LF is skipped: "a\r\nb" becomes "a\nb", while
        // "a\r\rb" keeps two breaks.
        if (ch == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            out += u'\n';
        } else if (ch == QChar::Nbsp) {
            out += u' ';
        } else {
            out += ch;
        }
    }
    return out;
}

// The items of a code-list combo, as the editor fills them from the code tables: "code. name" lists,
// names alone where the combo fills a whole text, the values of one column.
QStringList ComboItemsOf(const db::Connection& conn, const editor::ControlEntry& combo)
{
    // The source is either a bare table name or "table:detail", split at the first colon. The
    // detail is a table number for cb01 and a column name for the tables that reach the last
    // return.
    const QString source = combo.source;
    const qsizetype colon = source.indexOf(u':');
    const QString table = colon < 0 ? source : source.left(colon);
    const QString detail = colon < 0 ? QString() : source.mid(colon + 1);
    if (table == QStringLiteral("cb05"))
        return KCUTIL::CodeAndNameItems(conn, QStringLiteral("代码"), QStringLiteral("名称"), table);
    if (table == QStringLiteral("cb01")) {
        // "cb01:12" reads table number 12; a detail that is no number gives 0.
        const auto tableNo = static_cast<int16_t>(detail.toInt());
        const bool wholeText = combo.fills.size() == 1 && combo.fills.front().endsWith(QStringLiteral(":text"));
        return wholeText ? KCUTIL::CodeNameItems(conn, tableNo, table) : KCUTIL::CodeListItems(conn, tableNo, table);
    }
    return KCUTIL::ColumnItems(conn, detail, table);
}

void ShowLoadError(const std::exception& e)
{
    ui::Current().restorePointer();
    ui::ShowError(e);
}

} // namespace

StoredFormSource::StoredFormSource(db::Connection& conn) : conn_(conn) {}

void StoredFormSource::setCoordinateDegrees(int grid, bool degrees)
{
    // Other grid numbers are ignored, as there are just two marks.
    if (grid == 0 || grid == 1)
        degrees_[static_cast<size_t>(grid)] = degrees;
}

void StoredFormSource::setBox(const QString& name, const QString& text)
{
    // A name that is not among the form's controls is kept too, under the one-line rule.
    const editor::ControlEntry* s = Controls().value(name);
    texts_.insert(name, AsBoxKeepsIt(text, s && s->multiline));
}

QString StoredFormSource::box(const QString& array, int index) const { return texts_.value(Member(array, index)); }

const QStringList& StoredFormSource::comboItems(const QString& name)
{
    // A failed read is stored as an empty list, so it is not tried again during the life of this
    // object. The returned reference points into the hash and should be used before another list
    // is inserted.
    auto it = comboItems_.find(name);
    if (it == comboItems_.end()) {
        QStringList items;
        // A list the editor could not fill stays empty there too: nothing is chosen in it.
        if (const editor::ControlEntry* s = Controls().value(name))
            try {
                items = ComboItemsOf(conn_, *s);
            } catch (const std::exception&) {
                items.clear();
            }
        it = comboItems_.insert(name, items);
    }
    return *it;
}

// The form kept as texts, ticks and grids as the load rules fill it.
class StoredFormSource::Filler : public editor::LoadTarget {
public:
    explicit Filler(StoredFormSource& form) : form_(form) {}

    QString box(const QString& array, int index) const override { return form_.box(array, index); }
    void setBox(const QString& array, int index, const QString& text) override { form_.setBox(Member(array, index), text); }
    void splitDate(const QString& array, int yearIndex, const QString& stored) override
    {
        const editor::DateParts parts = editor::SplitStoredDate(stored);
        setBox(array, yearIndex, parts.year);
        setBox(array, yearIndex + 1, parts.month);
        setBox(array, yearIndex + 2, parts.day);
    }
    // The combo shows the item of the stored code, and choosing it writes the boxes behind it.
    void selectCombo(const editor::ControlEntry& combo, const QString& code) override
    {
        const QStringList& items = form_.comboItems(combo.objectName());
        const int index = myvbs::FindComboItemByCode(items, combo.column, code);
        // A code missing from the list leaves the combo and the boxes behind it unwritten.
        if (index < 0)
            return;
        form_.texts_.insert(combo.objectName(), items[index]);
        for (const editor::BoxWrite& w : editor::ComboClickEffect(combo.array, combo.index, items[index]).writes)
            setBox(w.array, w.index, w.text);
    }
    // The group ticks the member of the stored text and keeps that member's tag in its hidden box.
    void tickGroup(const QString& group, const std::vector<const editor::ControlEntry*>& members,
                   const QString& stored) override
    {
        QStringList captions, tags;
        for (const editor::ControlEntry* m : members) {
            captions << m->caption;
            tags << m->tag;
        }
        // Captions and tags are gathered in the order of the members, so the one index found fits
        // all three lists.
        const int index = myvbs::FindCheckBoxByCaptionOrTag(captions, tags, stored);
        if (index < 0)
            return;
        form_.values_.insert(members[static_cast<size_t>(index)]->objectName(), 1);
        setBox(kKn2, editor::GroupHiddenBox(group), tags[index].trimmed());
    }
    // A grid whose boundary loads no rows keeps its rows and mark of the registration before.
    std::optional<QString> loadGrid(int grid, const QString& stored) override
    {
        // The grid number is used unchecked and must be 0 or 1.
        const auto g = static_cast<size_t>(grid);
        const QString ringText = stored.isEmpty() ? QString() : KCUTIL::CoordStringToRingText(stored);
        // Rows, row count and degree mark change together, and only when the text parses. The ring
        // text is returned in either case.
        if (std::optional<coords::RingTextLoad> loaded = coords::ParseRingText(ringText)) {
            form_.grids_[g].rowCount = loaded->rowCount;
            form_.grids_[g].rows = std::move(loaded->rows);
            form_.degrees_[g] = loaded->degrees;
        }
        return ringText;
    }

private:
    StoredFormSource& form_;
};

FormRecord StoredFormSource::record() const { return {&conn_, number_}; }

bool StoredFormSource::load(const QString& n)
{
    number_ = n;
    texts_.clear();
    values_.clear();
    // Both grids go back to a heading row and an append row without data. degrees_ is left alone
    // on purpose: a boundary that yields no rows prints under the mark set last.
    grids_ = {};
    editor::LoadSteps step(ShowLoadError);
    {
        // The transaction spans the load rules as well as the row reading, because selecting a
        // combo may still read its code table.
        const db::ReadTransaction reading(conn_);
        const editor::StoredRows rows = editor::ReadStoredRows(conn_, n, step);
        Filler filler(*this);
        const std::pair<const char*, const db::Recordset*> tables[] = {{editor::kRegistrationBoxes, &rows.registration},
                                                                       {editor::kAreaBoxes, &rows.area},
                                                                       {editor::kReportBoxes, &rows.report},
                                                                       {editor::kCoordinateBoxes, &rows.coords}};
        // The tables are applied in the order listed, and a box written twice keeps the later
        // text. An empty table writes nothing, so its boxes read as empty.
        for (const auto& [array, rs] : tables)
            if (!rs->empty())
                editor::LoadTableRow(QString::fromUtf8(array), *rs, filler, step);
    }
    // The ticks follow the marks only now, since loadGrid may have changed them. A false mark
    // needs no write, as values_ was cleared above.
    for (size_t g = 0; g < 2; ++g)
        if (degrees_[g])
            values_.insert(Member(QStringLiteral("Check1"), static_cast<int>(g)), 1);
    // After false, whatever could be loaded is still there and can be printed.
    return !step.failed();
}

QString StoredFormSource::text(const PrintControl& c) const
{
    QString t = texts_.value(c.name);
    if (c.multiline) {
        // Existing CR LF pairs are folded to LF first; otherwise the second replacement would turn
        // "\r\n" into "\r\r\n".
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\n', QStringLiteral("\r\n"));
    }
    return t;
}

// A control without an entry gives 0, which is how unticked boxes are represented.
int StoredFormSource::value(const PrintControl& c) const { return values_.value(c.name); }

bool StoredFormSource::visible(const PrintControl& c) const
{
    // Unknown names count as invisible, and so do list controls even when they are not hidden.
    const editor::ControlEntry* s = Controls().value(c.name);
    return s && !s->hidden && s->kind != editor::ControlKind::List;
}

int StoredFormSource::gridRows(int grid) const
{
    return grid == 0 || grid == 1 ? grids_[static_cast<size_t>(grid)].rowCount : 0;
}

QString StoredFormSource::gridCell(int grid, int row, int column) const
{
    if (grid != 0 && grid != 1)
        return {};
    const Grid& g = grids_[static_cast<size_t>(grid)];
    // Valid columns are 0 to 5; anything outside the grid reads as an empty text.
    if (row < 0 || row >= g.rowCount || column < 0 || column > 5)
        return {};
    if (row == 0)
        return coords::GridHeading(column, degrees_[static_cast<size_t>(grid)]);
    // Grid row 1 is rows[0]. With a row count of 5 and three stored rows, rows 1 to 3 show data
    // and row 4, the append row, falls through to the empty text.
    if (static_cast<size_t>(row - 1) < g.rows.size())
        return g.rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column)];
    return {};
}

coords::CoordRows StoredFormSource::dataRows(int grid) const
{
    // Unlike gridCell, this does not check the grid number: it must be 0 or 1.
    const Grid& g = grids_[static_cast<size_t>(grid)];
    // Heading and append row are taken off, so a row count of 5 gives 3 data rows. The floor at 0
    // keeps a smaller count from wrapping into a huge unsigned size. Rows without stored data stay
    // empty.
    coords::CoordRows rows(static_cast<size_t>(std::max(0, g.rowCount - 2)));
    for (size_t k = 0; k < rows.size() && k < g.rows.size(); ++k)
        rows[k] = g.rows[k];
    return rows;
}

void StoredFormSource::drawSketchMap(printer::Surface& target, printing::PrintJob& job)
{
    SurfaceMapTarget map(target, job);
    // The frame held by the job goes in and the returned one replaces it, so a later drawing in
    // the same job starts from this result.
    job.MapFrame = myvbs::DrawAreaMap(map, dataRows(0), dataRows(1), QString::fromUtf8(editor::kSketchMapFrameTag), 2,
                                      ui::MsgBox, job.MapFrame);
}

} // namespace Module_PrintTable
