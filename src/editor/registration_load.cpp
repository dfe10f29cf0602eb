#include "registration_load.h"
#include "db_read.h"

#include "control_helpers.h"
#include "errors.h"
#include "field_helpers.h"
#include "form_table.h"
#include "form_widgets.h"
#include "load_rules.h"
#include "main_window_port.h"
#include "messages.h"
#include "nav_tree.h"
#include "new_tab_inside.h"
#include "page_services.h"
#include "program_state.h"
#include "record_state.h"
#include "registration_digest.h"
#include "registration_store.h"
#include "text_rules.h"

#include <stdexcept>
#include "ui_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <optional>
#include <cmath>
#include <span>

// ---- Loading and clearing the pages

namespace {

const QString kLockedNote = QStringLiteral("（该登记未能完整读取，页面已锁定，不能保存，以免覆盖库内数据。）");

// Sets a box's text unless it shows it already: a load sets each box once.
void SetChangedBoxText(QWidget* box, const QString& text)
{
    if (editor::BoxText(box) != text)
        editor::SetBoxText(box, text);
}

// What clear_data clears, except the boxes of the tables whose rows the load sets next (登记, 查明,
// 报告, 坐标) and the loaded dates.
void ClearPageBoxes(NewTab& tab, std::array<bool, 4> filled)
{
    editor::NewTabParts& parts = editor::Parts(tab);
    parts.FieldsLoading = true;
    // Also when a step fails: the field rules must not stay muted.
    struct LoadingEnds {
        bool& flag;
        ~LoadingEnds() { flag = false; }
    } loadingEnds{parts.FieldsLoading};
    if (!filled[0])
        for (QWidget* box : parts.Kn1Data)
            SetChangedBoxText(box, QString());
    for (int g = 11; g <= 21; ++g)
        for (QCheckBox* member : parts.CheckGroups.at(QStringLiteral("Check%1").arg(g)))
            member->setChecked(false);
    const std::pair<std::vector<QWidget*>*, bool> arrays[] = {
        {&parts.Kn2Data, filled[1]}, {&parts.Kn3Data, filled[2]}, {&parts.Kn6Data, filled[3]}};
    for (const auto& [boxes, kept] : arrays)
        if (!kept)
            for (QWidget* box : *boxes)
                SetChangedBoxText(box, QString());
    auto& services = editor::Services();
    for (int grid = 0; grid < 2; ++grid)
        if (services.InitAreaGrid)
            services.InitAreaGrid(tab, grid, QString());
    if (services.PaintSketchMap)
        services.PaintSketchMap(tab, 3);
    editor::SetBoxText(parts.Kn7Data, QString());
    for (auto* combos : {&parts.Combo1, &parts.Combo5})
        for (QComboBox* combo : *combos)
            combo->setCurrentIndex(-1);
    if (services.InitReserveGrids)
        services.InitReserveGrids(tab);
}

} // namespace

void NewTab::loadFailed(const std::exception& e)
{
    loadFailed_ = true;
    ui::Current().restorePointer();
    if (const auto* app = dynamic_cast<const platform::AppError*>(&e))
        ui::ShowError(app->number(), app->source(), app->description() + kLockedNote);
    else
        ui::ShowError(platform::err::kNoNumber,
                      QString::fromUtf8(platform::kAppSource), QString::fromUtf8(e.what()) + kLockedNote);
}

const std::vector<QWidget*>& NewTab::dateBoxes(const QString& array) const
{
    return array == QStringLiteral("Kn1Data") ? Kn1Data : array == QStringLiteral("Kn2Data") ? Kn2Data : Kn3Data;
}

std::array<QString, 3> NewTab::dateShown(const QString& array, int yearIndex) const
{
    const auto& boxes = dateBoxes(array);
    return {editor::BoxText(boxes[static_cast<size_t>(yearIndex)]), editor::BoxText(boxes[static_cast<size_t>(yearIndex + 1)]),
            editor::BoxText(boxes[static_cast<size_t>(yearIndex + 2)])};
}

void NewTab::splitDate(const QString& array, int yearIndex, const QString& stored)
{
    const auto& boxes = dateBoxes(array);
    const editor::DateParts parts = editor::SplitStoredDate(stored);
    editor::SetBoxText(boxes[static_cast<size_t>(yearIndex)], parts.year);
    editor::SetBoxText(boxes[static_cast<size_t>(yearIndex + 1)], parts.month);
    editor::SetBoxText(boxes[static_cast<size_t>(yearIndex + 2)], parts.day);
    // A box shorter than the stored text shows its beginning: what it shows is what counts as untouched.
    storedDates_[array + u'_' + QString::number(yearIndex)] = {stored, dateShown(array, yearIndex)};
}

bool NewTab::DateAsLoaded(const QString& array, int yearIndex) const
{
    const auto it = storedDates_.find(array + u'_' + QString::number(yearIndex));
    return it != storedDates_.end() && it->second.shown == dateShown(array, yearIndex);
}

QString NewTab::DateTextToSave(const QString& array, int yearIndex) const
{
    if (DateAsLoaded(array, yearIndex))
        return storedDates_.at(array + u'_' + QString::number(yearIndex)).stored;
    const auto now = dateShown(array, yearIndex);
    const auto it = storedDates_.find(array + u'_' + QString::number(yearIndex));
    return editor::DateTextToStore(it == storedDates_.end() ? QString() : it->second.stored, {now[0], now[1], now[2]});
}

// The editor's pages as a load fills them: a box is set only when its text changes.
class NewTab::PagesTarget : public editor::LoadTarget {
public:
    PagesTarget(NewTab& tab, bool refresh) : tab_(tab), refresh_(refresh) {}

    QString box(const QString& array, int index) const override { return editor::BoxText(boxOf(array, index)); }
    void setBox(const QString& array, int index, const QString& text) override
    {
        SetChangedBoxText(boxOf(array, index), text);
    }
    void splitDate(const QString& array, int yearIndex, const QString& stored) override
    {
        tab_.splitDate(array, yearIndex, stored);
    }
    void selectCombo(const editor::ControlEntry& combo, const QString& code) override
    {
        const auto& combos = combo.array == QStringLiteral("Combo1") ? editor::Parts(tab_).Combo1 : editor::Parts(tab_).Combo5;
        myvbs::SelectComboByCode(combos[static_cast<size_t>(combo.index)], code);
    }
    void tickGroup(const QString& group, const std::vector<const editor::ControlEntry*>&, const QString& stored) override
    {
        myvbs::TickCheckBoxByCaptionOrTag(editor::Parts(tab_).CheckGroups.at(group), stored);
    }
    std::optional<QString> loadGrid(int grid, const QString& stored) override
    {
        auto& services = editor::Services();
        const QString ringText =
            stored.isEmpty() || !services.CoordStringToRingText ? QString() : services.CoordStringToRingText(stored);
        if (services.InitAreaGrid)
            services.InitAreaGrid(tab_, grid, ringText);
        if (!services.CoordStringToRingText)
            return std::nullopt;
        return ringText;
    }
    bool loadsChoices() const override { return !refresh_; }

    // The rows into the pages, with what only the editor shows beside them: the kind table the
    // registration is stored under, the reserves table and the sketch map.
    void load(const QString& n, const editor::StoredRows& rows, editor::LoadSteps& step)
    {
        // 登记: without its row nothing more is loaded.
        if (rows.registration.empty())
            return;
        editor::LoadTableRow(QString::fromUtf8(editor::kRegistrationBoxes), rows.registration, *this, step);
        if (rows.area.empty()) {
            step([&] { tab_.storedKindTable_ = editor::KindTableOf(MAINBAS::SharedConnection(), n); });
        } else {
            tab_.storedKindTable_ = QStringLiteral("查明");
            editor::LoadTableRow(QString::fromUtf8(editor::kAreaBoxes), rows.area, *this, step);
        }
        if (!rows.report.empty())
            editor::LoadTableRow(QString::fromUtf8(editor::kReportBoxes), rows.report, *this, step);
        auto& services = editor::Services();
        if (services.LoadReserveTable && !refresh_)
            step([&] { services.LoadReserveTable(tab_, n); });
        if (!rows.coords.empty()) {
            editor::LoadTableRow(QString::fromUtf8(editor::kCoordinateBoxes), rows.coords, *this, step);
            if (services.PaintSketchMap && !refresh_)
                step([&] { services.PaintSketchMap(tab_, 3); });
        }
    }

private:
    QWidget* boxOf(const QString& array, int index) const
    {
        const auto& boxes = array == QStringLiteral("Kn1Data")   ? editor::Parts(tab_).Kn1Data
                            : array == QStringLiteral("Kn2Data") ? editor::Parts(tab_).Kn2Data
                            : array == QStringLiteral("Kn3Data") ? editor::Parts(tab_).Kn3Data
                                                                 : editor::Parts(tab_).Kn6Data;
        return boxes[static_cast<size_t>(index)];
    }

    NewTab& tab_;
    const bool refresh_;
};

void NewTab::OutDataMove(const QString& number, bool refreshAfterSave)
{
    const QString n = number; // a copy: the caller may hand over CurrentRegNumber itself
    loadFailed_ = false;
    // Each step that fails is reported and the load goes on with the next one; the pages then stay
    // locked, because what they show is not all that is stored.
    // A table without columns the form binds (a damaged file) fails at every box bound to them: those
    // are gathered into one box at the end of the load.
    editor::LoadSteps step([this](const std::exception& e) { loadFailed(e); });
    step([&] { navigation_->ShowListedCount(); });
    CurrentRegNumber = n;
    // A refresh after a save reads the same registration back: the grids, the reserves table, the
    // lists and ticks hold what was saved, only the boxes may show a stored form of what was typed.
    const bool refresh = refreshAfterSave;
    // One read transaction for the whole registration: one state of the file, its lock taken once.
    std::optional<db::ReadTransaction> reading;
    if (MAINBAS::vars.AdoConn)
        reading.emplace(MAINBAS::SharedConnection());
    // The rows are read before the pages are cleared, so that a box the load fills is set once.
    editor::StoredRows rows;
    // In the same read transaction as the rows: the digest the save compares is of what the pages
    // show. A refresh keeps the one the save took of the rows it wrote, which the pages hold.
    if (!refresh)
        loadedDigest_.clear();
    if (n != QStringLiteral("...")) {
        if (!MAINBAS::vars.AdoConn) {
            // No database open: told as any failed read is, and the pages stay locked and empty.
            step([] { MAINBAS::SharedConnection(); });
        } else {
            if (!refresh)
                step([&] { loadedDigest_ = editor::RegistrationDigest(MAINBAS::SharedConnection(), n); });
            rows = editor::ReadStoredRows(MAINBAS::SharedConnection(), n, step);
        }
    }
    storedKindTable_.clear();
    storedDates_.clear();
    if (!refresh)
        step([&] {
            ClearPageBoxes(*this, {!rows.registration.empty(), !rows.area.empty(), !rows.report.empty(), !rows.coords.empty()});
        });
    Command2->setEnabled(true);
    Command3->setEnabled(true);
    if (n == QStringLiteral("...")) {
        CurrentRegNumber.clear();
        FieldsLoading = false;
        if (Tab1->currentIndex() != 0)
            Tab1->setCurrentIndex(0);
        Command2->setEnabled(false);
        Command3->setEnabled(false);
        return;
    }

    FieldsLoading = true;
    struct LoadingEnds {
        bool& flag;
        ~LoadingEnds() { flag = false; }
    } loadingEnds{FieldsLoading};
    PagesTarget(*this, refresh).load(n, rows, step);
}

void editor::RefreshSavedRegistration(NewTab& tab)
{
    const editor::NavTree& list = tab.navigation().listTree().tree();
    if (list.selected() != 0)
        tab.OutDataMove(list.node(list.selected()).text(), true);
}

void NewTab::clear_data()
{
    storedDates_.clear();
    ClearPageBoxes(*this, {});
}

void NewTab::ClearPages() { clear_data(); }

void NewTab::ForgetRegistration()
{
    clear_data();
    CurrentRegNumber.clear();
    NAVIGATE::SetEditMode(*this, 1);
    if (shell::MainWindowPort* main = shell::MainWindow()) {
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
        KCUTIL::SyncRegMenuWithToolbar();
    }
}
