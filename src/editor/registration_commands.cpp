#include "registration_commands.h"

#include "errors.h"
#include "form_widgets.h"
#include "main_window_port.h"
#include "nav_tree.h"
#include "new_tab_inside.h"
#include "page_services.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "record_state.h"
#include "registration_digest.h"
#include "registration_load.h"
#include "registration_numbers.h"
#include "registration_rules.h"
#include "ui_service.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>

#include <functional>

namespace {

const QString kPromptTitle = QStringLiteral("提示");
const QString kNotSaved = QStringLiteral("（登记书未能保存，库内数据保持原样。）");
const QString kGone = QStringLiteral("该登记已在数据库中被删除或更改了登记号（可能在另一台电脑上），本次未保存。");
const QString kIncomplete = QStringLiteral("该登记未能完整读取，不能保存，以免覆盖库内数据。");
const QString kNotDeleted = QStringLiteral("（该登记未能删除，库内数据保持原样。）");

void Prompt(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, kPromptTitle); }

// Brings a page tab (1 cover, 2 first page, 4 coordinates) to the front and puts the focus on a box.
void ShowBox(NewTab& tab, int tabNumber, QWidget* box)
{
    editor::Parts(tab).Tab1->setCurrentIndex(tabNumber - 1);
    box->setFocus(Qt::OtherFocusReason);
}

// The standard error box, telling that the database was left as it was.
void ShowUnchanged(const std::exception& e, const QString& note)
{
    ui::Current().restorePointer();
    if (const auto* app = dynamic_cast<const platform::AppError*>(&e))
        ui::ShowError(app->number(), app->source(), app->description() + note);
    else
        ui::ShowError(platform::err::kNoNumber, QString::fromUtf8(platform::kAppSource), QString::fromUtf8(e.what()) + note);
}

const std::vector<QWidget*>& BoxesOf(const NewTab& tab, const QString& array)
{
    if (array == QLatin1String("Kn1Data"))
        return editor::Parts(tab).Kn1Data;
    if (array == QLatin1String("Kn2Data"))
        return editor::Parts(tab).Kn2Data;
    if (array == QLatin1String("Kn3Data"))
        return editor::Parts(tab).Kn3Data;
    return editor::Parts(tab).Kn6Data;
}

// The stored registration's node after a save under the number n: text, tag and the number in its
// key follow the new number.
void RenameRegistrationNode(editor::NavTreeModel& list, int node, const QString& n)
{
    const editor::NavTree::Node& old = list.tree().node(node);
    const QString oldKey = old.key(), oldText = old.text(), oldTag = old.tag(); // the node changes below
    QString key = oldKey;
    if (!oldText.isEmpty() && key.endsWith(oldText))
        key = key.left(key.size() - oldText.size()) + n;
    // A stale node of the list may hold the key; the rebuild that follows a key change sorts it out.
    if (key != oldKey && list.tree().find(key) != 0)
        key = oldKey;
    list.setNode(node, key, n, oldTag == oldText ? n : oldTag);
}

// After a save under the same number only the boxes are read back (a number typed "1.50" shows as
// stored); the rest of the pages is what was saved.
void RefreshAfterSave(NewTab& tab)
{
    ui::Guarded([&] {
        editor::RefreshSavedRegistration(tab);
        if (tab.LoadIncomplete())
            NAVIGATE::SetEditMode(tab, 1);
        editor::SetButtonEnabled("SAVE", false);
        KCUTIL::UpdateRecordButtons(tab);
    });
}

} // namespace

namespace KCUTIL {

editor::ColumnTexts SaveControlsToTable(const NewTab& tab, const QString& array)
{
    QStringList columns, texts;
    for (const QWidget* box : BoxesOf(tab, array)) {
        columns << box->toolTip();
        texts << editor::BoxText(box);
    }
    return editor::ColumnTextsOfBoxes(columns, texts, [&](int yearIndex) { return tab.DateTextToSave(array, yearIndex); });
}

// What the check reads of the pages of `tab`.
static editor::FormToCheck FormOfPages(const NewTab& tab)
{
    editor::FormToCheck form;
    form.number = editor::BoxText(editor::Parts(tab).Kn1Data[0]);
    form.numberColumn = editor::Parts(tab).Kn1Data[0]->toolTip();
    form.storedNumber =
        editor::StoredRegNumber(tab.navigation().listTree().tree(), editor::Parts(tab).CurrentRegNumber);
    for (const editor::DateTriple& t : editor::DateTriples()) {
        const QString array = QString::fromUtf8(t.array);
        const auto& boxes = BoxesOf(tab, array);
        const auto at = [&](int offset) { return boxes[static_cast<size_t>(t.yearIndex + offset)]; };
        form.dates.push_back({array, t.yearIndex, t.tab, at(0)->toolTip(),
                              {editor::BoxText(at(0)), editor::BoxText(at(1)), editor::BoxText(at(2))},
                              tab.DateAsLoaded(array, t.yearIndex)});
    }
    return form;
}

shell::SaveCheck ValidateRegistrationForm(NewTab& tab, const CommandDb& conn)
{
    // Every save comes through here: the check and the save see what the clerk typed last, even in a
    // cell not left yet.
    tab.CommitOpenEdits();
    try {
        const editor::FormRefusal refusal = editor::CheckRegistrationForm(conn, FormOfPages(tab));
        if (!refusal.passed()) {
            // The refusal's page (1 the cover) comes to the front with the focus on its box.
            QWidget* box = BoxesOf(tab, refusal.array)[static_cast<size_t>(refusal.index)];
            Prompt(refusal.prompt);
            ShowBox(tab, refusal.tab, box);
            return shell::SaveCheck{false, refusal.tab - 1, box};
        }

        // The grid check shows its own messages and leaves page and focus alone.
        if (const auto& validate = editor::Services().ValidateCoordGrid)
            for (int grid = 0; grid < 2; ++grid)
                if (!validate(tab, grid, 0))
                    return {};
    } catch (const std::exception& e) {
        // The number could not be looked up: nothing is saved.
        ShowUnchanged(e, kNotSaved);
        return {};
    }
    return {true, -1, nullptr};
}

// The two boundaries as the save stores them, with the mining right's extent.
struct BoundaryTexts {
    QString rights;
    QString calc;
    myvbs::CoordExtent rightsExtent; // 0 for a boundary without corners
};

static BoundaryTexts BoundariesOfPages(NewTab& tab)
{
    BoundaryTexts b;
    if (const auto& toString = editor::Services().GridToCoordString) {
        b.rights = toString(tab, 0, b.rightsExtent);
        myvbs::CoordExtent calcExtent; // the range's extent is not stored
        b.calc = toString(tab, 1, calcExtent);
    }
    return b;
}

// What the save writes under number n: the pages' boxes by table, the boundary strings of both grids
// with the mining right's extent, the phone's two boxes, and where the registration shown as
// `current` is stored now.
static editor::RegistrationWrite PagesToWrite(NewTab& tab, const QString& current, const QString& n,
                                              const BoundaryTexts& boundaries)
{
    editor::RegistrationWrite w;
    w.storedNumber = editor::StoredRegNumber(tab.navigation().listTree().tree(), current);
    w.kindTable = tab.StoredKindTable();
    w.loadedDigest = w.storedNumber.isEmpty() ? QByteArray() : tab.LoadedDigest();
    w.number = n;
    w.rightsString = boundaries.rights;
    w.calcString = boundaries.calc;
    w.registration = SaveControlsToTable(tab, QStringLiteral("Kn1Data"));
    w.area = SaveControlsToTable(tab, QStringLiteral("Kn2Data"));
    w.report = SaveControlsToTable(tab, QStringLiteral("Kn3Data"));
    w.coordinates = SaveControlsToTable(tab, QStringLiteral("Kn6Data"));
    w.phoneFirst = editor::BoxText(editor::Parts(tab).Kn2Data[9]);
    w.phoneSecond = editor::BoxText(editor::Parts(tab).Kn2Data[10]);
    const myvbs::CoordExtent& e = boundaries.rightsExtent;
    w.rightsExtent = {e.LonFrom, e.LonTo, e.LatFrom, e.LatTo};
    return w;
}

static void ShowSavedInList(NewTab& tab, const QString& n, bool sameNumber, bool added, ui::WaitPointer& wait);

shell::SaveOutcome SaveRegistration(NewTab& tab, const CommandDb& conn)
{
    ui::WaitPointer wait;
    const shell::SaveOutcome notSaved{false, editor::Parts(tab).KeyFieldsChanged};
    // Nothing typed is left to save: the key change is reported once and then forgotten.
    const auto settled = [&] {
        const shell::SaveOutcome outcome{true, editor::Parts(tab).KeyFieldsChanged};
        editor::Parts(tab).KeyFieldsChanged = false;
        return outcome;
    };
    const QString n = editor::BoxText(editor::Parts(tab).Kn1Data[0]);
    if (n.isEmpty()) {
        wait.restore();
        ui::MsgBox(QStringLiteral("关键字【登记号】无数据！请设置行政区代码！"), ui::vbOKOnly | ui::vbCritical,
                   QStringLiteral("错误"));
        return notSaved;
    }
    // The locked pages keep the clerk from it; a save asked for by another window must not store
    // what could not be read (an empty grid over its stored string, say).
    if (tab.LoadIncomplete()) {
        wait.restore();
        ui::MsgBox(kIncomplete, ui::vbOKOnly | ui::vbExclamation, kPromptTitle);
        return notSaved;
    }

    QByteArray savedDigest;
    bool added = false; // the save had to add the 登记 row: the registration is new
    try {
        editor::RegistrationWrite w = PagesToWrite(tab, editor::Parts(tab).CurrentRegNumber, n, BoundariesOfPages(tab));
        // Asked with the transaction released: another desk's save must not wait on the clerk.
        for (;;) {
            const editor::StoreOutcome stored = editor::StoreRegistration(conn(), w);
            using Kind = editor::StoreOutcome::Kind;
            if (stored.kind == Kind::Saved) {
                added = stored.added;
                savedDigest = stored.digest;
                break;
            }
            wait.restore();
            if (stored.kind == Kind::Gone) {
                ui::MsgBox(kGone, ui::vbOKOnly | ui::vbExclamation, kPromptTitle);
                return notSaved;
            }
            if (stored.kind == Kind::NumberTaken) {
                // Taken meanwhile (an import, say): the clerk is shown the number as the check would show it.
                Prompt(QString::fromUtf8(editor::kNumberTaken));
                ShowBox(tab, 1, editor::Parts(tab).Kn1Data[0]);
                return notSaved;
            }
            const int answer = AskChangedElsewhere();
            if (answer == ui::vbYes) {
                // Over the rows as they are now; should they change again meanwhile, it asks again.
                w.loadedDigest = stored.seen;
                continue;
            }
            if (answer == ui::vbNo) {
                // The edits go and the stored registration is shown: nothing is left to save.
                editor::SetButtonEnabled("SAVE", false);
                SyncRegMenuWithToolbar();
                const shell::SaveOutcome outcome = settled();
                tab.navigation().TvmDataList_NodeClick();
                return outcome;
            }
            return notSaved; // Cancel: the pages keep what was typed
        }
    } catch (const std::exception& e) {
        wait.restore();
        ShowUnchanged(e, kNotSaved);
        return notSaved;
    }

    editor::SetButtonEnabled("SAVE", false);
    SyncRegMenuWithToolbar();
    shell::SaveOutcome saved = settled();
    saved.NewRegistrationAdded = added;
    const bool sameNumber = editor::Parts(tab).CurrentRegNumber == n;
    editor::Parts(tab).CurrentRegNumber = n;
    tab.SetStoredKindTable(QStringLiteral("查明")); // the save has just written its 查明 row under n
    tab.SetLoadedDigest(savedDigest);              // the rows as this save left them
    ShowSavedInList(tab, n, sameNumber, added, wait);
    return saved;
}

// The list after a save: the saved registration's node renamed and its pages read back, or, for a
// new registration, the new-entry node made its node, a fresh one after it, and it selected.
static void ShowSavedInList(NewTab& tab, const QString& n, bool sameNumber, bool added, ui::WaitPointer& wait)
{
    editor::NavTreeModel& list = tab.navigation().listTree();
    if (!added) {
        const int node = list.tree().selected();
        if (!editor::IsRegistrationNode(list.tree(), node))
            return;
        try {
            RenameRegistrationNode(list, node, n);
        } catch (const std::exception& e) {
            ui::ShowError(e);
        }
        wait.restore();
        if (sameNumber)
            RefreshAfterSave(tab);
        else
            tab.navigation().TvmDataList_NodeClick(); // reloads the renumbered registration, its reserves included
        editor::Parts(tab).CurrentRegNumber = n;
        return;
    }

    // A new registration: the new-entry node becomes its node and a fresh one follows; it is
    // selected without loading, so the pages keep what was typed.
    int node = list.tree().find(n);
    if (node == 0) {
        node = editor::FindNewEntryNode(list.tree());
        if (node != 0) {
            list.setNode(node, n, n, n);
            list.add(0, QString(), QStringLiteral("..."), QStringLiteral("..."));
        } else {
            node = list.add(0, n, n, n);
        }
    }
    list.select(node);
    editor::Parts(tab).Command2->setEnabled(true);
    editor::Parts(tab).Command3->setEnabled(true);
}

bool DeleteRegistration(NewTab& tab, const CommandDb& conn)
{
    editor::NavTreeModel& list = tab.navigation().listTree();
    // The new-entry node and the mining areas are no registrations.
    const QString number = editor::RegistrationToDelete(list.tree());
    if (number.isEmpty())
        return false;
    const int node = list.tree().selected();
    if (ui::MsgBox(editor::DeleteQuestion(number), ui::vbOKCancel | ui::vbQuestion, kPromptTitle) != ui::vbOK)
        return false;
    try {
        editor::DeleteRegistrationRows(conn(), number);
    } catch (const std::exception& e) {
        ShowUnchanged(e, kNotDeleted);
        return false;
    }

    // What the pages show is gone: nothing is left to save, and no question comes up below.
    editor::SetButtonEnabled("SAVE", false);
    SyncRegMenuWithToolbar();
    list.remove(node);
    if (list.tree().count() != 0) {
        list.select(list.tree().topLevel().front());
        tab.navigation().TvmDataList_NodeClick();
    }
    return true;
}

} // namespace KCUTIL

void NewTab::CommitOpenEdits()
{
    if (const auto& commit = editor::Services().CommitGridEdits)
        commit(*this);
}
