// The data-check component: its window lists the findings of the switched-on indicators; choosing
// one tells the program which registration to show.
#include "datacheck_api.h"
#include "datacheck_engine.h"
#include "findings_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What the component tells the program when it cannot run, in one table.
namespace msg {
QString DatabaseMissing(const QString& path)
{
    return QStringLiteral("文件未找到：数据库文件“%1”不存在，无法检查。请先在参数设置中指定登记数据库。").arg(path);
}
QString DatabaseUnopenable(const QString& path, const QString& original)
{
    return QStringLiteral("无法打开数据库文件“%1”进行检查。\n").arg(path) + original;
}
QString CheckFailed(const QString& original)
{
    return QStringLiteral("检查时读取数据库出错，检查未完成。请稍后再试。\n") + original;
}
QString SettingsNotSaved(const QString& file)
{
    return QStringLiteral("路径/文件访问错误：检查指标的设置无法保存到“%1”。请检查程序文件夹的写入权限。").arg(file);
}
} // namespace msg

void SetError(QlDataCheckError* error, int32_t number, const QString& text)
{
    if (!error)
        return;
    error->number = number;
    const QByteArray bytes = text.toUtf8().left(static_cast<int>(sizeof(error->text)) - 1);
    std::memcpy(error->text, bytes.constData(), static_cast<size_t>(bytes.size()));
    error->text[bytes.size()] = 0;
}

// For tests: called on the checks' thread after each step of the checks with the findings so far,
// before a stop is looked at; it may hold the checks there, so that a test acts on the window while
// they surely still run.
using TestStepHook = void (*)(void* context, int stepsDone, int findingsSoFar);
std::atomic<TestStepHook> g_testStepHook{nullptr};
std::atomic<void*> g_testStepHookContext{nullptr};

struct Component {
    QlDataCheck base;
    QlPostMessage post;
    void* context;
};

int ReadYear(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    int year = 0;
    if (sqlite3_prepare_v2(db, "SELECT \"年度\" FROM \"参数表\" LIMIT 1", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        year = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return year;
}

// The findings window: a progress bar while the checks run, then the list; 定位 or a double click
// reports the chosen registration to the program.
class CheckWindow : public QDialog {
public:
    CheckWindow(Component* c, const QString& folder, int32_t handle, int year)
        : component_(c), folder_(folder), handle_(handle), year_(year)
    {
        setObjectName(QStringLiteral("DataCheckWindow"));
        setWindowTitle(QStringLiteral("数据检查"));
        auto* layout = new QVBoxLayout(this);
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("Progress"));
        layout->addWidget(bar_);
        // A view over the findings kept once each: rows are made only for the lines on screen.
        findings_ = new datacheck::FindingsModel(this);
        table_ = new QTableView(this);
        table_->setObjectName(QStringLiteral("Findings"));
        table_->setModel(findings_);
        table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setSelectionMode(QAbstractItemView::SingleSelection);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(table_);
        auto* buttons = new QHBoxLayout;
        auto* locate = new QPushButton(QStringLiteral("定位"), this);
        locate->setObjectName(QStringLiteral("Locate"));
        auto* close = new QPushButton(QStringLiteral("关闭"), this);
        close->setObjectName(QStringLiteral("Close"));
        stop_ = new QPushButton(QStringLiteral("停 止"), this);
        stop_->setObjectName(QStringLiteral("Stop"));
        stop_->hide();
        buttons->addStretch();
        buttons->addWidget(locate);
        buttons->addWidget(close);
        buttons->addWidget(stop_);
        locate_ = locate;
        close_ = close;
        // The stop reaches the checks at once, not only at the window's next look at them.
        connect(stop_, &QPushButton::clicked, this, [this] {
            stopRequested_ = true;
            stopNow_ = true;
        });
        layout->addLayout(buttons);
        connect(locate, &QPushButton::clicked, this, [this] { locateCurrent(); });
        connect(table_, &QTableView::doubleClicked, this, [this] { locateCurrent(); });
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        resize(760, 480);
    }

    // The checks run on a worker thread, which alone uses the connection meanwhile: a statement
    // can go for a quarter of a second without SQLite's progress handler (a sort of every reserves
    // row), and the window would freeze as long. This thread takes the findings found so far every
    // 30 ms, shows them and keeps the window painting; only 停 止 takes input. A stop interrupts the
    // statement running and keeps the findings so far.
    void run(sqlite3* db, const datacheck::Indicators& on, const QString& prefix)
    {
        bar_->setRange(0, static_cast<int>(datacheck::Queries(on, prefix).size()));
        bar_->setValue(0);
        running_ = true;
        stopRequested_ = false;
        locate_->setEnabled(false);
        close_->setEnabled(false);
        stop_->show();

        struct Shared {
            std::mutex m;
            std::condition_variable wake;
            std::vector<datacheck::Finding> found; // since this thread last took them
            int done = 0;
            bool finished = false;
            std::exception_ptr error;
        } shared;
        stopNow_ = false;
        std::atomic<bool>& stop = stopNow_;
        sqlite3_progress_handler(
            db, 1000, [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }, &stop);
        std::thread worker([&] {
            std::exception_ptr error;
            int foundSoFar = 0;
            try {
                datacheck::RunChecks(
                    db, on, prefix,
                    [&shared, &foundSoFar](const datacheck::Finding& f) {
                        ++foundSoFar;
                        const std::lock_guard lock(shared.m);
                        shared.found.push_back(f);
                    },
                    [&shared, &stop, &foundSoFar](int done, int) {
                        {
                            const std::lock_guard lock(shared.m);
                            shared.done = done;
                        }
                        if (const TestStepHook hook = g_testStepHook)
                            hook(g_testStepHookContext, done, foundSoFar);
                        if (stop)
                            throw std::runtime_error("stopped");
                    });
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(shared.m);
            shared.error = error;
            shared.finished = true;
            shared.wake.notify_all();
        });
        // Should the window's side throw while the worker runs, the worker is stopped and joined,
        // and the handler that reads `stop` removed, before what they use goes out of scope.
        struct Joined {
            std::thread& worker;
            std::atomic<bool>& stop;
            sqlite3* db;
            ~Joined()
            {
                if (worker.joinable()) {
                    stop = true;
                    worker.join();
                }
                sqlite3_progress_handler(db, 0, nullptr, nullptr);
            }
        } joined{worker, stop, db};

        std::exception_ptr error;
        for (bool finished = false; !finished;) {
            std::vector<datacheck::Finding> found;
            int done = 0;
            {
                std::unique_lock lock(shared.m);
                shared.wake.wait_for(lock, std::chrono::milliseconds(30), [&shared] { return shared.finished; });
                found.swap(shared.found);
                done = shared.done;
                finished = shared.finished;
                error = shared.error;
            }
            for (const datacheck::Finding& f : found)
                findings_->add(f);
            findings_->flush();
            bar_->setValue(done);
            if (!finished) {
                QCoreApplication::processEvents();
                if (stopRequested_)
                    stop = true;
            }
        }
        worker.join();
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        running_ = false;
        stop_->hide();
        locate_->setEnabled(true);
        close_->setEnabled(true);
        bar_->setVisible(false);
        if (error) {
            if (!stopRequested_)
                std::rethrow_exception(error);
            QMessageBox::information(this, windowTitle(), QStringLiteral("已停止，数据库未作任何修改。"));
        }
        locateQueued();
    }

    void reject() override
    {
        if (running_)
            stopRequested_ = true;
        else
            QDialog::reject();
    }

private:
    // While the checks run their statements hold the database: the program must not open or save a
    // registration then, so a finding chosen meanwhile is reported once they are done.
    void locateQueued()
    {
        const int row = queuedRow_;
        queuedRow_ = -1;
        if (row < 0 || row >= findings_->rowCount())
            return;
        table_->setCurrentIndex(findings_->index(row, 0));
        locateCurrent();
    }

    void locateCurrent()
    {
        const int row = table_->currentIndex().row();
        if (row < 0)
            return;
        if (running_) {
            queuedRow_ = row;
            return;
        }
        const datacheck::Finding f = findings_->findings().at(row);
        if (!datacheck::WriteCheckInfoXml(folder_, year_, f)) {
            QMessageBox::warning(this, windowTitle(), QStringLiteral("无法写入checkinfodjk.xml"));
            return;
        }
        if (component_->post)
            component_->post(component_->context, handle_, 602);
    }

    void closeEvent(QCloseEvent* e) override
    {
        if (running_) {
            stopRequested_ = true;
            e->ignore();
            return;
        }
        QDialog::closeEvent(e);
    }

    Component* component_;
    QPushButton* locate_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* stop_ = nullptr;
    bool running_ = false;
    bool stopRequested_ = false;
    std::atomic<bool> stopNow_{false}; // read by the checks' thread and its progress handler
    int queuedRow_ = -1;
    QString folder_;
    int32_t handle_;
    int year_;
    QProgressBar* bar_;
    QTableView* table_;
    datacheck::FindingsModel* findings_;
};

int32_t CheckData(QlDataCheck* self, int32_t, int32_t, const char*, const char* connectionText, const char*,
                  const char*, const char* programFolder, const char* provincePrefix, int32_t* windowHandle,
                  QlDataCheckError* error)
{
    auto* c = reinterpret_cast<Component*>(self);
    const QString path = datacheck::DatabaseOfConnectionText(QString::fromUtf8(connectionText));
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        SetError(error, 53, msg::DatabaseMissing(path));
        return 53;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        SetError(error, 3704, msg::DatabaseUnopenable(path, QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_close(db);
        return 3704;
    }
    int32_t rc = 0;
    try {
        const QString folder = QString::fromUtf8(programFolder);
        CheckWindow window(c, folder, windowHandle ? *windowHandle : 0, ReadYear(db));
        // Modal from the start: while the checks run no other window of the program takes input.
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        window.run(db, datacheck::LoadIndicators(folder), QString::fromUtf8(provincePrefix));
        window.exec();
    } catch (const std::exception& e) {
        SetError(error, 3709, msg::CheckFailed(QString::fromUtf8(e.what())));
        rc = 3709;
    }
    sqlite3_close(db);
    return rc;
}

int32_t CustomizeIndicators(QlDataCheck*, int32_t, int32_t, const char*, const char* programFolder,
                            QlDataCheckError* error)
{
    const QString folder = QString::fromUtf8(programFolder);
    datacheck::Indicators on = datacheck::LoadIndicators(folder);
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("IndicatorsWindow"));
    dlg.setWindowTitle(QStringLiteral("定制指标"));
    auto* layout = new QVBoxLayout(&dlg);
    std::array<QCheckBox*, datacheck::IndicatorCount> boxes{};
    for (int i = 0; i < datacheck::IndicatorCount; ++i) {
        boxes[static_cast<size_t>(i)] = new QCheckBox(datacheck::IndicatorName(i), &dlg);
        boxes[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Indicator_%1").arg(i));
        boxes[static_cast<size_t>(i)]->setChecked(on[static_cast<size_t>(i)]);
        layout->addWidget(boxes[static_cast<size_t>(i)]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    for (int i = 0; i < datacheck::IndicatorCount; ++i)
        on[static_cast<size_t>(i)] = boxes[static_cast<size_t>(i)]->isChecked();
    if (!datacheck::SaveIndicators(folder, on)) {
        SetError(error, 75, msg::SettingsNotSaved(folder + QStringLiteral("/datacheck.ini")));
        return 75;
    }
    return 0;
}

void Release(QlDataCheck* self) { delete reinterpret_cast<Component*>(self); }

const QlDataCheckEntries kEntries = {QL_DATACHECK_VERSION, sizeof(QlDataCheckEntries), &CheckData, &CustomizeIndicators,
                                     &Release};

} // namespace

extern "C" __attribute__((visibility("default"))) void ql_data_check_set_test_step_hook(TestStepHook hook,
                                                                                      void* context)
{
    g_testStepHookContext = context;
    g_testStepHook = hook;
}

extern "C" __attribute__((visibility("default"))) QlDataCheck* ql_create_data_check(QlPostMessage post, void* context)
{
    auto* c = new Component{{&kEntries}, post, context};
    return &c->base;
}
