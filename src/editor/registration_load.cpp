#include "registration_load.h"
#include "db_read.h"

#include "control_helpers.h"
#include "errors.h"
#include "field_helpers.h"
#include "form_table.h"
#include "form_widgets.h"
#include "main_window_port.h"
#include "messages.h"
#include "nav_tree.h"
#include "new_tab.h"
#include "page_services.h"
#include "program_state.h"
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

// The date columns of each table: the index of their year box.
constexpr int kKn1Dates[] = {3, 10, 16, 22};
constexpr int kKn2Dates[] = {14};
constexpr int kKn3Dates[] = {1, 4, 18, 25, 31};
constexpr int kGradeBoxes[] = {69, 70, 71, 77, 78, 79, 85, 86, 87};

const QString kLockedNote = QStringLiteral("（该登记未能完整读取，页面已锁定，不能保存，以免覆盖库内数据。）");

db::Recordset ReadRow(const QString& table, const QString& number)
{
    return editor::ReadRegistrationRow(*MAINBAS::vars.AdoConn, table, number);
}

// Sets a box's text unless it shows it already: a load sets each box once.
void SetChangedBoxText(QWidget* box, const QString& text)
{
    if (editor::BoxText(box) != text)
        editor::SetBoxText(box, text);
}

// Set while RefreshSavedRegistration runs the editor's load.
bool refreshingSaved = false;

// What clear_data clears, except the boxes of the tables whose rows the load sets next (登记, 查明,
// 报告, 坐标) and the loaded dates.
void ClearPageBoxes(NewTab& tab, std::array<bool, 4> filled)
{
    tab.FieldsLoading = true;
    // Also when a step fails: the field rules must not stay muted.
    struct LoadingEnds {
        bool& flag;
        ~LoadingEnds() { flag = false; }
    } loadingEnds{tab.FieldsLoading};
    if (!filled[0])
        for (QWidget* box : tab.Kn1Data)
            SetChangedBoxText(box, QString());
    for (int g = 11; g <= 21; ++g)
        for (QCheckBox* member : tab.CheckGroups.at(QStringLiteral("Check%1").arg(g)))
            member->setChecked(false);
    const std::pair<std::vector<QWidget*>*, bool> arrays[] = {{&tab.Kn2Data, filled[1]}, {&tab.Kn3Data, filled[2]}, {&tab.Kn6Data, filled[3]}};
    for (const auto& [boxes, kept] : arrays)
        if (!kept)
            for (QWidget* box : *boxes)
                SetChangedBoxText(box, QString());
    auto& services = editor::Services();
    for (int grid = 0; grid < 2; ++grid) {
        myvbs::vars.GridCoordText.clear();
        if (services.InitAreaGrid)
            services.InitAreaGrid(tab, grid);
    }
    if (services.PaintSketchMap)
        services.PaintSketchMap(tab, 3);
    editor::SetBoxText(tab.Kn7Data, QString());
    for (auto* combos : {&tab.Combo1, &tab.Combo5})
        for (QComboBox* combo : *combos)
            combo->setCurrentIndex(-1);
    if (services.InitReserveGrids)
        services.InitReserveGrids(tab);
}

bool IsNewEntry(const editor::NavTree& tree, int node)
{
    return !tree.node(node).hasKey() && tree.node(node).textView() == u"...";
}

// The registrations of a list: its leaves but the new-registration node.
bool Listed(const editor::NavTree& tree, int node) { return !tree.hasChildren(node) && !IsNewEntry(tree, node); }

int RegistrationsListed(const editor::NavTree& tree)
{
    int n = 0;
    for (int i = 1; i <= tree.count(); ++i)
        if (Listed(tree, i))
            ++n;
    return n;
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

void NewTab::listRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (listedCount_ < 0)
        return;
    const editor::NavTree& tree = listModel_->tree();
    const int above = listModel_->nodeOf(parent);
    const std::span<const int> rows = tree.childrenOf(above);
    for (int row = first; row <= last; ++row) {
        const int node = rows[static_cast<size_t>(row)];
        if (tree.hasChildren(node)) {
            listedCount_ = -1; // a whole branch: counted again
            return;
        }
        if (Listed(tree, node))
            --listedCount_;
    }
    // A parent left without children is a leaf, and counts as one.
    if (above != 0 && last - first + 1 == static_cast<int>(rows.size()) && !IsNewEntry(tree, above))
        ++listedCount_;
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

void NewTab::ShowListedCount()
{
    shell::MainWindowPort* main = shell::MainWindow();
    if (!main)
        return;
    if (listedCount_ < 0)
        listedCount_ = RegistrationsListed(listModel_->tree());
    main->setStatusText(3, editor::RecordCountText(listedCount_));
}

void NewTab::OutDataMove(int32_t& /*listIndex*/)
{
    loadFailed_ = false;
    // Each step that fails is reported and the load goes on with the next one; the pages then stay
    // locked, because what they show is not all that is stored.
    // A table without columns the form binds (a damaged file) fails at every box bound to them: those
    // are gathered into one box at the end of the load.
    editor::LoadSteps step([this](const std::exception& e) { loadFailed(e); });
    const editor::NavTree& tree = listModel_->tree();
    step([&] { ShowListedCount(); });
    const int node = tree.selected();
    if (node == 0)
        return;
    const QString n = tree.node(node).text();
    auto& v = myvbs::vars;
    v.CurrentRegNumber = n;
    // A refresh after a save reads the same registration back: the grids, the reserves table, the
    // lists and ticks hold what was saved, only the boxes may show a stored form of what was typed.
    const bool refresh = refreshingSaved;
    // One read transaction for the whole registration: one state of the file, its lock taken once.
    std::optional<db::ReadTransaction> reading;
    if (MAINBAS::vars.AdoConn)
        reading.emplace(*MAINBAS::vars.AdoConn);
    const auto read = [&](const char* table) {
        db::Recordset rs;
        step([&] { rs = ReadRow(QString::fromUtf8(table), n); });
        return rs;
    };
    // The rows are read before the pages are cleared, so that a box the load fills is set once.
    db::Recordset registration, area, report, coords;
    // In the same read transaction as the rows: the digest the save compares is of what the pages
    // show. A refresh keeps the one the save took of the rows it wrote, which the pages hold.
    if (!refresh)
        loadedDigest_.clear();
    if (n != QStringLiteral("...")) {
        if (!refresh && MAINBAS::vars.AdoConn)
            step([&] { loadedDigest_ = editor::RegistrationDigest(*MAINBAS::vars.AdoConn, n); });
        registration = read("登记");
        if (!registration.empty()) {
            area = read("查明");
            report = read("报告");
            coords = read("坐标");
        }
    }
    storedKindTable_.clear();
    storedDates_.clear();
    if (!refresh)
        step([&] { ClearPageBoxes(*this, {!registration.empty(), !area.empty(), !report.empty(), !coords.empty()}); });
    Command2->setEnabled(true);
    Command3->setEnabled(true);
    if (n == QStringLiteral("...")) {
        v.CurrentRegNumber.clear();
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
    // A box is set only when its text changes; one whose field cannot be read is left empty.
    const auto fillBoxes = [&](const std::vector<QWidget*>& boxes, const db::Recordset& rs) {
        for (QWidget* box : boxes)
            step([&] {
                QString text;
                try {
                    const KCUTIL::Field f = KCUTIL::FieldOf(rs, box->toolTip());
                    text = KCUTIL::FieldValueToText(f.type, f);
                } catch (...) {
                    SetChangedBoxText(box, QString());
                    throw;
                }
                SetChangedBoxText(box, text);
            });
    };
    const auto splitDates = [&](const QString& array, const std::vector<QWidget*>& boxes, const auto& yearIndexes,
                                const db::Recordset& rs) {
        for (int year : yearIndexes)
            step([&] {
                const QString stored = KCUTIL::FieldText(rs, boxes[static_cast<size_t>(year)]->toolTip());
                if (!stored.isEmpty())
                    splitDate(array, year, stored);
            });
    };
    const auto selectCombos = [&](const std::vector<QComboBox*>& combos, const db::Recordset& rs) {
        if (refresh)
            return;
        for (QComboBox* combo : combos)
            step([&] { myvbs::SelectComboByCode(combo, KCUTIL::FieldText(rs, combo->toolTip())); });
    };

    // 登记: without its row nothing more is loaded.
    if (registration.empty())
        return;
    fillBoxes(Kn1Data, registration);
    splitDates(QStringLiteral("Kn1Data"), Kn1Data, kKn1Dates, registration);

    if (area.empty())
        step([&] { storedKindTable_ = editor::KindTableOf(*MAINBAS::vars.AdoConn, n); });
    else
        storedKindTable_ = QStringLiteral("查明");
    if (!area.empty()) {
        fillBoxes(Kn2Data, area);
        // The report's copy of the explorer, as the box's own change would set it.
        SetChangedBoxText(Kn3Data[38], editor::BoxText(Kn2Data[2]));
        step([&] {
            const QString phone = KCUTIL::FieldText(area, QStringLiteral("电话号码"));
            if (phone.isEmpty())
                return;
            const editor::PhoneParts parts = editor::SplitPhone(phone);
            SetChangedBoxText(Kn2Data[9], parts.first);
            SetChangedBoxText(Kn2Data[10], parts.second);
        });
        for (int i : kGradeBoxes)
            step([&] {
                QWidget* box = Kn2Data[static_cast<size_t>(i)];
                SetChangedBoxText(box, editor::RoundGradeText(editor::BoxText(box)));
            });
        splitDates(QStringLiteral("Kn2Data"), Kn2Data, kKn2Dates, area);
        selectCombos(Combo5, area);
        for (int g = 11; g <= 21 && !refresh; ++g)
            step([&] {
                const auto& group = CheckGroups.at(QStringLiteral("Check%1").arg(g));
                myvbs::TickCheckBoxByCaptionOrTag(group, KCUTIL::FieldText(area, group.front()->toolTip()));
            });
    }

    if (!report.empty()) {
        fillBoxes(Kn3Data, report);
        selectCombos(Combo1, report);
        splitDates(QStringLiteral("Kn3Data"), Kn3Data, kKn3Dates, report);
    }

    auto& services = editor::Services();
    if (services.LoadReserveTable && !refresh)
        step([&] { services.LoadReserveTable(*this, n); });

    if (!coords.empty()) {
        fillBoxes(Kn6Data, coords);
        const char* columns[] = {"矿权坐标", "计算坐标"};
        for (int grid = 0; grid < 2 && !refresh; ++grid)
            step([&] {
                const QString column = QString::fromUtf8(columns[grid]);
                const KCUTIL::Field f = KCUTIL::FieldOf(coords, column);
                const QString stored = f.value.isNull() ? QString() : KCUTIL::FieldText(f);
                v.GridCoordText = stored.isEmpty() || !services.CoordStringToRingText
                                      ? QString()
                                      : services.CoordStringToRingText(stored);
                if (services.InitAreaGrid)
                    services.InitAreaGrid(*this, grid);
                if (services.CoordStringToRingText)
                    if (const QString problem = editor::LostBoundaryProblem(column, stored, v.GridCoordText);
                        !problem.isEmpty())
                        throw std::runtime_error(problem.toStdString());
            });
        if (services.PaintSketchMap && !refresh)
            step([&] { services.PaintSketchMap(*this, 3); });
    }
}

void editor::RefreshSavedRegistration(NewTab& tab)
{
    refreshingSaved = true;
    struct RefreshEnds {
        ~RefreshEnds() { refreshingSaved = false; }
    } refreshEnds;
    int32_t index = tab.listTree().tree().selected();
    tab.OutDataMove(index);
}

void NewTab::clear_data()
{
    storedDates_.clear();
    ClearPageBoxes(*this, {});
}

void NewTab::ForgetRegistration()
{
    clear_data();
    myvbs::vars.CurrentRegNumber.clear();
    NAVIGATE::SetEditMode(1);
    if (shell::MainWindowPort* main = shell::MainWindow()) {
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
        KCUTIL::SyncRegMenuWithToolbar();
    }
}
