/*
 * Runs the two region dialogs: one exports the registrations of a region to a file, the other
 * imports them from a file over the region's present data. Both hold a RegionControls, whose tree
 * writes a picked region into the code and name boxes; the command buttons build their
 * RegionFilter from the code box. Each command goes through its checks and questions first and
 * then does the work inside RunLong. The export reads the shared connection throughout, while the
 * import keeps the chosen file open in ImportFileConn for its tree, its names and its run.
 */
#include "region_dialogs.h"

#include "data_export.h"
#include "date_notes.h"
#include "dialog_parts.h"
#include "editor_port.h"
#include "exchange_messages.h"
#include "field_copy_rule.h"
#include "exchange_file.h"
#include "file_helpers.h"
#include "form_table.h"
#include "import_file_dialogs.h"
#include "long_run.h"
#include "number_import.h"
#include "program_state.h"
#include "prompted_import.h"
#include "qt_dialogs.h"
#include "region_exchange.h"
#include "region_filter.h"
#include "text_rules.h"
#include "twips.h"
#include "typing_limits.h"
#include "ui_service.h"
#include "whole_items.h"

#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <optional>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kFilter = QStringLiteral("MS Access Files(*.mdb)");

void Tell(const QString& text, int icon = ui::vbInformation) { ui::MsgBox(text, ui::vbOKOnly | icon, kTitle); }

// The import dialog passes false for enabled: its path then changes just by choosing a file, which
// sets ImportFileConn in the same step, so typing cannot part the path from the open file.
QLineEdit* AddPathBox(QWidget* frame, bool enabled)
{
    auto* box = new QLineEdit(frame);
    box->setObjectName(QStringLiteral("Text1"));
    box->setEnabled(enabled);
    ui::SetTwipsGeometry(box, 120, 240, 4815, 285);
    return box;
}

QPushButton* AddButton(QWidget* parent, const QString& caption, const QString& name, int left, int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // QDialog would otherwise make a push button the automatic default, and Enter in the code or
    // path box would press it.
    b->setAutoDefault(false);
    ui::SetTwipsGeometry(b, left, top, width, height);
    return b;
}

QProgressBar* AddProgressBar(QWidget* parent, int top)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("PBar"));
    bar->setTextVisible(false);
    ui::SetTwipsGeometry(bar, 780, top, 5535, 165);
    bar->hide();
    return bar;
}

} // namespace

namespace exchange {

RegionTreeView::RegionTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView2"));
    setHeaderHidden(true);
    ui::ShowItemsWhole(this);
    hide();
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // picked may be unset, and calling an empty std::function throws. The code is read back
        // from the key stored under Qt::UserRole, not from the text shown.
        if (picked)
            picked(RegionCodeOfKey(item->data(0, Qt::UserRole).toString()), item->text(0));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { hide(); });
}

// A node finds its parent through keys_, so RegionTree has to give parents before their children;
// a node whose parent key is not known yet lands at the top level. keys_ holds plain pointers to
// the items, which is why it is emptied together with clear(), which deletes them.
void RegionTreeView::rebuild(const db::Connection& conn, bool allKinds)
{
    clear();
    keys_.clear();
    try {
        for (const RegionTreeNode& n : RegionTree(conn, allKinds)) {
            auto* parent = n.parentKey.isEmpty() ? nullptr : node(n.parentKey);
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
            item->setText(0, n.text);
            item->setData(0, Qt::UserRole, n.key);
            keys_[n.key] = item;
            if (n.expanded)
                item->setExpanded(true);
        }
    } catch (const std::exception&) {
        // A failed build keeps the nodes added so far, without a message.
    }
}

QTreeWidgetItem* RegionTreeView::node(const QString& key) const
{
    const auto it = keys_.find(key);
    return it == keys_.end() ? nullptr : it->second;
}

void RegionTreeView::focusOutEvent(QFocusEvent* e)
{
    QTreeWidget::focusOutEvent(e);
    hide();
}

void ConnectRegionBoxes(QLineEdit* code, QLineEdit* name, std::function<const db::Connection*()> names)
{
    editor::LimitTyping(code, kLongestRegionCodeText, true);
    name->setReadOnly(true);
    // Every change of the code, typed or set, so the name never belongs to another code.
    QObject::connect(code, &QLineEdit::textChanged, name, [name, names = std::move(names)](const QString& typed) {
        ui::Guarded([&] {
            // Asked for at each change, not once: the import dialog has no connection until a file
            // is chosen, and a null one empties the name.
            const db::Connection* conn = names();
            name->setText(conn ? RegionNameOfCode(*conn, typed) : QString());
        });
    });
}

QString NamedRegion(const QString& codeText, const QString& name)
{
    // Both values go into a single arg call, so a % in the region's name is not read as a place
    // marker.
    return QStringLiteral("【%1】“%2”").arg(RegionFilter::FromText(codeText).normalised(), name);
}

bool RegionControls::allKinds() const { return Option1[1]->isChecked(); }

void RegionControls::build(QWidget* dialog, QWidget* frame, int treeLeft, int treeTop,
                           std::function<const db::Connection*()> names)
{
    using ui::SetTwipsGeometry;
    for (int i = 0; i < 2; ++i) {
        Text2[i] = new QLineEdit(frame);
        Text2[i]->setObjectName(QStringLiteral("Text2_%1").arg(i));
        SetTwipsGeometry(Text2[i], 150, i == 0 ? 270 : 600, 1245, 270);
    }
    ConnectRegionBoxes(Text2[0], Text2[1], std::move(names));
    Command1 = AddButton(frame, QStringLiteral("..."), QStringLiteral("Command1"), 1410, 270, 465, 285);
    Command1->setFont(QFont(QStringLiteral("宋体"), 7));
    const char* captions[] = {"仅查明登记", "查明、占用、停办、压覆全部登记"};
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        SetTwipsGeometry(Option1[i], i == 0 ? 210 : 1620, 1080, i == 0 ? 1275 : 3255, 195);
    }
    // Checked before the dialogs connect their handlers, and setChecked sends no clicked signal,
    // so this default loads no tree; the export does that in Form_Load, the import when a file is
    // chosen.
    Option1[0]->setChecked(true);
    TreeView2 = new RegionTreeView(dialog);
    SetTwipsGeometry(TreeView2, treeLeft, treeTop, 3435, 255);
    TreeView2->picked = [this](const QString& code, const QString& text) {
        // The code goes first: its textChanged handler writes the looked-up name, which the tree's
        // own text then replaces. In the other order the lookup would have the last word.
        Text2[0]->setText(code);
        Text2[1]->setText(text);
    };
}

void RegionControls::showTree()
{
    const QRect g = TreeView2->geometry();
    // Built 255 twips high, the tree opens to 1800, which is 1.25 inches at 1440 twips to the
    // inch; its place and width stay.
    TreeView2->setGeometry(g.x(), g.y(), g.width(), ui::TwipsToPixelsY(1800));
    TreeView2->show();
    // Widgets created after the tree lie above it, such as the export's path frame, so it must be
    // raised. It also needs the focus, because focusOutEvent can close it only after it has had
    // it.
    TreeView2->raise();
    TreeView2->setFocus();
}

} // namespace exchange

namespace {

// The two dialogs' client areas in twips.
constexpr int kExportWidth = 7110;
constexpr int kExportHeight = 3660;
constexpr int kImportWidth = 7470;
constexpr int kImportHeight = 4005;

} // namespace

// ---- DataExportXzq

DataExportXzq::DataExportXzq(QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("DataExportXzq"), QStringLiteral("行政区数据导出"),
                         kExportWidth, kExportHeight);
    using ui::SetTwipsGeometry;
    ui::AddDialogHeader(this, 8000, 585, QStringLiteral("Corvessa数据导出"), QRect(300, 120, 3000, 300), QFont(QStringLiteral("宋体"), 9));
    auto* text = new QLabel(QStringLiteral("请定行政区代码及数据库导出文件路径，然后进行数据导出。如果行政区不选择，则全库导出选定类型登记数据。"), this);
    text->setWordWrap(true);
    SetTwipsGeometry(text, 300, 630, 6615, 375);
    auto* frame1 = new QGroupBox(QStringLiteral("行政区选择及导出数据设置"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    SetTwipsGeometry(frame1, 780, 1050, 5595, 1365);
    region.build(this, frame1, 2730, 1320, [] { return &MAINBAS::SharedConnection(); });
    auto* frame2 = new QGroupBox(QStringLiteral("导出文件路径"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    SetTwipsGeometry(frame2, 780, 2460, 5595, 675);
    Text1 = AddPathBox(frame2, true);
    auto* browse = AddButton(frame2, QStringLiteral("..."), QStringLiteral("Command3"), 4950, 225, 495, 300);
    PBar = AddProgressBar(this, 3180);
    ui::AddLine(this, 0, 3450, 7200, 30);
    Command2[0] = AddButton(this, QStringLiteral("导出"), QStringLiteral("Command2_0"), 3240, 3630, 1125, 285);
    Command2[1] = AddButton(this, QStringLiteral("退出"), QStringLiteral("Command2_1"), 5190, 3630, 1125, 285);
    connect(region.Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    for (auto* o : region.Option1)
        connect(o, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(browse, &QPushButton::clicked, this, [this] { Command3_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    Form_Load();
}

// Covers a dialog destroyed without passing through done; a second reset of status_ does nothing.
DataExportXzq::~DataExportXzq() { Form_Unload(); }

void DataExportXzq::Form_Load()
{
    ui::CenterFixedDialog(this, kExportWidth, kExportHeight);
    status_.emplace(QStringLiteral("EXPORT"), QStringLiteral("数据库导出（按行政区）..."));
    Text1->setText(QDir::toNativeSeparators(exchange::DefaultExportPath()));
    LoadExportRegionTree();
}

void DataExportXzq::Form_Unload() { status_.reset(); }

void DataExportXzq::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

// A press on the dialog's bare surface need not take the focus from the tree, so focusOutEvent
// alone could leave the list open.
void DataExportXzq::mousePressEvent(QMouseEvent* e)
{
    region.TreeView2->hide();
    QDialog::mousePressEvent(e);
}

void DataExportXzq::LoadExportRegionTree()
{
    region.TreeView2->rebuild(MAINBAS::SharedConnection(), region.allKinds());
}
void DataExportXzq::Option1_Click() { LoadExportRegionTree(); }
void DataExportXzq::Command1_Click() { region.showTree(); }

void DataExportXzq::Command3_Click()
{
    const QString chosen = ui::GetSaveFile(QStringLiteral("选择导出文件"), KCUTIL::FileNameOfPath(Text1->text()), kFilter);
    if (chosen.isEmpty())
        return;
    // Command2_Click asks about overwriting again, because the path can be edited and the file can
    // appear after this choice.
    if (myvbs::FileExists(chosen) &&
        ui::MsgBox(QStringLiteral("文件已经存在,是否覆盖?"), ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
        return;
    Text1->setText(QDir::toNativeSeparators(chosen));
}

void DataExportXzq::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    const QString target = Text1->text().trimmed();
    if (target.isEmpty()) {
        Tell(QStringLiteral("请先指定导出文件名！"));
        Text1->setFocus();
        return;
    }
    // A code that names no region is refused before anything is asked or written.
    const exchange::RegionFilter filter = exchange::RegionFilter::FromText(region.Text2[0]->text());
    try {
        filter.require();
    } catch (const std::exception& e) {
        ui::ShowError(e);
        return;
    }
    if (filter.isWhole() &&
        ui::MsgBox(QStringLiteral("行政区未选择,导出全库数据吗?"), ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
        return;
    if (exchange::RefuseExportFolder(target, Text1))
        return;
    // Exporting onto a file the program is working on would destroy it.
    if (exchange::IsTargetInUse(target)) {
        Tell(QStringLiteral("指定的导出文件正被系统使用，请重新指定！"), ui::vbExclamation);
        Text1->setFocus();
        return;
    }
    // The region question comes just where no other was put: an existing file has its overwrite
    // question, and a whole export was confirmed above. A region export onto a new path thus gets
    // one question, a whole export onto an existing file two.
    if (myvbs::FileExists(target)) {
        if (ui::MsgBox(QStringLiteral("文件已经存在,是否覆盖?"), ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
            return;
    } else if (!filter.isWhole() &&
               ui::MsgBox(QStringLiteral("确定要导出数据吗?\n将导出行政区%1的%2。")
                              .arg(exchange::NamedRegion(region.Text2[0]->text(), region.Text2[1]->text()),
                                   exchange::msg::ReplacedKinds(region.allKinds())),
                          ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK) {
        return;
    }
    const bool allKinds = region.allKinds();
    // Neither flag is set when the body throws, so an error is followed by neither closing
    // message: stopped is assigned once RunLong returns, written after that.
    bool written = false;
    bool stopped = false;
    exchange::ExportOutcome outcome;
    ui::Guarded([&] {
        ui::WaitPointer wait;
        // A stop leaves no file: the work file goes, the target stays as it was.
        stopped = !ui::RunLong(this, Command2[1], [&] {
            // Copying the whole database serves only the case where nothing is filtered. With no
            // region but 仅查明登记 checked, the export still goes through ExportRegion. After a whole
            // copy, outcome keeps its initial state.
            if (allKinds && filter.isWhole()) {
                exchange::CopyWholeDatabase(MAINBAS::SharedConnection(), target, [this](int done, int total) {
                    exchange::ShowFileCopyProgress(PBar, done, total);
                });
            } else {
                exchange::WriteExchangeFile(target, [&](db::Connection& work) {
                    exchange::LeftOutRegistrations leftOut(work);
                    exchange::ExportRegion(
                        MAINBAS::SharedConnection(), work, filter, allKinds, leftOut,
                        [this](int64_t done, int64_t total) { exchange::ShowCopyProgress(PBar, done, total); });
                    outcome = exchange::OutcomeOf(work, exchange::RegionKinds(allKinds), leftOut);
                });
            }
        });
        written = !stopped;
    });
    PBar->hide();
    if (stopped)
        ui::TellStopped(kTitle);
    if (written)
        exchange::TellExportEnd(outcome, kTitle);
}

// ---- DataImportXzq

DataImportXzq::DataImportXzq(QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags)
{
    ui::SetUpFixedDialog(this, QStringLiteral("DataImportXzq"), QStringLiteral("行政区数据导入"),
                         kImportWidth, kImportHeight);
    using ui::SetTwipsGeometry;
    ui::AddDialogHeader(this, 8000, 585, QStringLiteral("Corvessa数据导入（先删除行政区原数据）"), QRect(300, 120, 4500, 300),
                        QFont(QStringLiteral("宋体"), 9));
    // The sentence about renumbering is left out: a region import keeps the file's numbers.
    auto* text = new QLabel(QStringLiteral("请指定导入数据库文件路径及行政区代码，然后进行数据导入。如果行政区不选择，则导入全部选定类型登记数据。"), this);
    text->setObjectName(QStringLiteral("Label2"));
    text->setWordWrap(true);
    SetTwipsGeometry(text, 300, 630, 6900, 480);
    auto* frame0 = new QGroupBox(QStringLiteral("导入文件路径"), this);
    frame0->setObjectName(QStringLiteral("Frame1_0"));
    SetTwipsGeometry(frame0, 780, 1140, 5595, 675);
    Text1 = AddPathBox(frame0, false);
    auto* choose = AddButton(frame0, QStringLiteral("..."), QStringLiteral("Command4"), 4950, 225, 495, 300);
    auto* frame1 = new QGroupBox(QStringLiteral("行政区选择及导入数据设置"), this);
    frame1->setObjectName(QStringLiteral("Frame1_1"));
    SetTwipsGeometry(frame1, 780, 1860, 5595, 1365);
    // The lambda reads the member at each call, so after another file is chosen the names come
    // from that file.
    region.build(this, frame1, 2850, 2190, [this] { return ImportFileConn.get(); });
    PBar = AddProgressBar(this, 3270);
    ui::AddLine(this, 0, 3480, 7560, 30);
    Command2[0] = AddButton(this, QStringLiteral("导入"), QStringLiteral("Command2_0"), 3600, 3600, 1125, 285);
    Command2[1] = AddButton(this, QStringLiteral("退出"), QStringLiteral("Command2_1"), 5550, 3600, 1125, 285);
    connect(region.Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    for (auto* o : region.Option1)
        connect(o, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(choose, &QPushButton::clicked, this, [this] { Command4_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    Form_Load();
}

DataImportXzq::~DataImportXzq() { Form_Unload(); }

void DataImportXzq::Form_Load()
{
    ui::CenterFixedDialog(this, kImportWidth, kImportHeight);
    status_.emplace(QStringLiteral("IMPORT"), QStringLiteral("数据库导入..."));
}

// Run from both done and the destructor; resetting the two members again has no effect. Through
// done the dialog lets go of the import file as soon as it is closed, not when the object dies.
void DataImportXzq::Form_Unload()
{
    ImportFileConn.reset();
    status_.reset();
}

void DataImportXzq::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void DataImportXzq::mousePressEvent(QMouseEvent* e)
{
    region.TreeView2->hide();
    QDialog::mousePressEvent(e);
}

// Opens the file of the path box only when none is held: Command4_Click sets the connection before
// calling, while a successful import has released it, so the next option click opens it again.
// When no connection comes back, the tree keeps its former nodes.
void DataImportXzq::LoadImportRegionTree()
{
    if (!ImportFileConn) {
        exchange::ImportFile f = exchange::OpenImportFile(Text1->text().trimmed());
        if (!f.conn)
            return;
        ImportFileConn = f.conn;
    }
    region.TreeView2->rebuild(*ImportFileConn, region.allKinds());
}

void DataImportXzq::Option1_Click()
{
    if (!Text1->text().trimmed().isEmpty())
        LoadImportRegionTree();
}

void DataImportXzq::Command1_Click()
{
    if (exchange::CheckImportPath(Text1->text().trimmed()))
        region.showTree();
}

void DataImportXzq::Command4_Click()
{
    try {
        auto adopted = exchange::ChooseImportFile(Text1->text());
        if (!adopted)
            return;
        // Set before LoadImportRegionTree, which would otherwise build the tree from the file held
        // until now. A choice that yields nothing returns above and leaves connection, path and
        // tree as they were.
        ImportFileConn = adopted->conn;
        Text1->setText(adopted->path);
        LoadImportRegionTree();
    } catch (const std::exception&) {
        // Any other failure of the choice ends it without a message.
    }
}

// Button 0 imports, any other closes the dialog. The path, the code, the questions and the
// editor's pending edits are all dealt with before the backup starts, so none of these early
// returns leaves a half-done import.
void DataImportXzq::Command2_Click(int index)
{
    if (index != 0) {
        close();
        return;
    }
    ui::Guarded([this] {
        const QString path = Text1->text().trimmed();
        const QString code = textrules::Trim(region.Text2[0]->text());
        if (!exchange::CheckImportPath(path))
            return;
        // A code that names no region is refused before anything is asked or written.
        const exchange::RegionFilter filter = exchange::RegionFilter::FromText(code);
        filter.require();
        const bool allKinds = region.allKinds();
        // Counts in the program's own database, not in the file, because the question is about the
        // data that the import replaces. As the two questions exclude each other, the count runs
        // at most once.
        const auto replaced = [&] {
            return exchange::CountRegionRegistrations(MAINBAS::SharedConnection(), filter, allKinds);
        };
        if (filter.isWhole() && ui::MsgBox(exchange::msg::WholeImportQuestion(replaced(), allKinds),
                                         ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
            return;
        if (!exchange::ReopenImportFile(path, ImportFileConn))
            return;
        if (!filter.isWhole() && ui::MsgBox(exchange::msg::RegionImportQuestion(filter.normalised(), replaced(), allKinds),
                                          ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
            return;
        // Edits pending in the editor are settled before the import changes the registrations they
        // may belong to; a false answer gives up the import.
        if (!shell::SettleEditorEdits())
            return;
        exchange::LeftOutColumns leftOut;
        exchange::GatheredDateNotes notes;
        {
            ui::WaitPointer wait;
            exchange::RegionImportHooks hooks;
            hooks.progress = [this](const QString&, int64_t done, int64_t total) { exchange::ShowCopyProgress(PBar, done, total); };
            hooks.leftOut = &leftOut;
            // Stays empty unless the import reports a refused value, which is how the catch below
            // tells such a stop from any other error.
            std::optional<std::pair<QString, QString>> refusedAt; // the registration and table
            hooks.refusedAt = [&](const QString& number, const QString& table) { refusedAt.emplace(number, table); };
            bool done = false;
            try {
                done = ui::RunLong(this, Command2[1], [&] {
                    // The backup has to come first, so that it holds the data as it was before
                    // ImportRegion changes it; if it throws, the import does not start.
                    exchange::BackupBeforeImport(PBar);
                    exchange::ImportRegion(*ImportFileConn, MAINBAS::SharedConnection(), filter, allKinds, hooks);
                });
            } catch (const std::exception& e) {
                PBar->hide();
                // An error with no refused value to name, or one that comes after a stop was
                // requested, goes on to ui::Guarded.
                if (!refusedAt || run::StopRequested())
                    throw;
                // The run rolled back: after the error, whose value stopped it and that nothing changed.
                wait.restore();
                ui::ShowError(e);
                ui::MsgBox(exchange::msg::RegionImportStoppedAt(refusedAt->first, refusedAt->second),
                           ui::vbOKOnly | ui::vbExclamation, kTitle);
                return;
            } catch (...) {
                PBar->hide();
                throw;
            }
            PBar->hide();
            // A stopped run keeps ImportFileConn, and returning here skips the completion message
            // and the refresh of the editor.
            if (!done) {
                wait.restore();
                ui::TellStopped(kTitle);
                return;
            }
        }
        exchange::TellDateNotes(notes.lines, Text1->text().trimmed());
        Tell(leftOut.closing(QStringLiteral("数据导入完成！")));
        ImportFileConn.reset();
        // There may be no editor; where there is one, its navigation has to follow the data just
        // imported.
        if (shell::EditorPort* editor = shell::Editor())
            editor->RefreshNavigation();
    });
}
