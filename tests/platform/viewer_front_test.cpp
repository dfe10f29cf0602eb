// The report viewer under a real window manager: opened from a modal dialog over a maximised main
// window, it must end up in front and hold the keyboard once the dialog has closed, each time a
// run tells its refusals. The test starts its own X server (Xvfb) and window manager (openbox) and
// runs itself again on that display; without them it is skipped with the reason.
#include "qt_dialogs.h"
#include "refusal_report.h"
#include "text_viewer.h"
#include "ui_service.h"

#include "drive_when.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

namespace {

const char* const kChild = "QL_VIEWER_FRONT_CHILD";

// Every box is answered at once: only the viewer stays on screen.
class AnswerAll : public ui::Dialogs {
public:
    int msgBox(const QString&, int, const QString&) override { return ui::vbOK; }
    QString openFile(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Client windows from bottom to top, as the window manager stacks them.
QStringList Stacking()
{
    const QString out = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (auto it = id.globalMatch(out); it.hasNext();)
        ids << QString::number(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

QString ActiveWindow() { return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}); }

// The newest viewer window shown, else null.
QWidget* NewestViewer()
{
    QWidget* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QPlainTextEdit*>(QStringLiteral("TextViewer")) &&
            (!viewer || w->winId() > viewer->winId()))
            viewer = w;
    return viewer;
}

// Whether the viewer is in front for the window manager and for the program: the active window,
// above the main window. Asked again after the program's pending events have been delivered, so a
// state that some queued activation is about to undo does not count.
bool ViewerInFront(QWidget* viewer, const QWidget& main, int times = 3)
{
    for (int i = 0; i < times; ++i) {
        testing_support::DeliverPending();
        const QString viewerId = QString::number(viewer->winId());
        const QStringList stack = Stacking();
        const qsizetype mainAt = stack.indexOf(QString::number(main.winId()));
        if (ActiveWindow() != viewerId || !viewer->isActiveWindow() || mainAt < 0 || stack.indexOf(viewerId) <= mainAt)
            return false;
    }
    return true;
}

// What both runs on the display share: the dialogs service given, the viewer as the text editor and
// a maximised main window; all put back at the end.
class Scene {
public:
    explicit Scene(ui::Dialogs& dialogs) : before_(ui::SetDialogs(&dialogs))
    {
        ui::SetTextEditorOpener(ui::ShowTextViewer);
        main.setWindowTitle(QStringLiteral("Corvessa"));
        main.showMaximized();
        ui::SetMainWidget(&main);
    }
    ~Scene()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &main && w->isVisible())
                w->close();
        ui::SetMainWidget(nullptr);
        ui::SetTextEditorOpener({});
        ui::SetDialogs(before_);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // A busy machine may map the window while the manager is still starting, which then leaves it
    // without the focus and takes the program's own asking for stealing: asked again the way a
    // pager asks, which the manager always follows. (Only the scene's start: what is tested comes after.)
    bool mainActive()
    {
        if (QTest::qWaitForWindowActive(&main, 5000))
            return true;
        for (int attempt = 0; attempt < 5; ++attempt) {
            Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(main.winId())});
            if (QTest::qWaitForWindowActive(&main, 5000))
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    QWidget main;

private:
    ui::Dialogs* before_;
};

// On the real display: a maximised main window, then twice a modal run whose refusals open the
// viewer; after each run the newest viewer must be the active window and above the main window.
void RunOnDisplay()
{
    AnswerAll answers;
    Scene scene(answers);
    QWidget& main = scene.main;
    QTemporaryDir& dir = scene.dir;
    ASSERT_TRUE(scene.mainActive());
    for (int run = 1; run <= 2; ++run) {
        QDialog dialog(&main);
        dialog.setWindowTitle(QStringLiteral("全部导入"));
        dialog.resize(400, 300);
        QWidget* before = NewestViewer();
        testing_support::DriveWhen tell(
            QStringLiteral("the run's dialog active"), [&] { return dialog.isActiveWindow(); },
            [&] {
                ui::TellRefusals({QStringLiteral("数据重复或其它错误：登记号【1110101001001】")},
                                 dir.filePath(QStringLiteral("djk.mdb")), QStringLiteral("追加导入未导入登记号"),
                                 QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。"), QStringLiteral("提示"));
            });
        // The dialog closes once the new list is on the screen.
        testing_support::DriveWhen close(
            QStringLiteral("the new list on the screen"),
            [&] {
                QWidget* v = NewestViewer();
                return tell.done() && v && v != before && v->windowHandle() && v->windowHandle()->isExposed();
            },
            [&] { dialog.accept(); });
        dialog.exec();
        QWidget* viewer = NewestViewer();
        ASSERT_NE(viewer, nullptr) << "run " << run;
        const QString viewerId = QString::number(viewer->winId());
        testing_support::WaitFor(QStringLiteral("run %1: the viewer in front, holding the keyboard").arg(run),
                                 [&] { return ViewerInFront(viewer, main); }, std::chrono::seconds(30));
        EXPECT_EQ(ActiveWindow(), viewerId) << "run " << run << ": the viewer does not hold the keyboard";
        const QStringList stack = Stacking();
        const qsizetype mainAt = stack.indexOf(QString::number(main.winId()));
        const qsizetype viewerAt = stack.indexOf(viewerId);
        EXPECT_GE(mainAt, 0) << stack.join(u' ').toStdString();
        EXPECT_GT(viewerAt, mainAt) << "run " << run << ": the viewer is behind the main window";
        EXPECT_TRUE(viewer->isActiveWindow()) << "run " << run;
    }
}

// Real message boxes on the real display, each answered by a click once it is up: the count box,
// then the run's last box, whose close gives the focus back to the dialog; the viewer must hold the
// keyboard once that box is answered, while the dialog stays open.
void LastBoxOnDisplay()
{
    ui::QtDialogs real;
    Scene scene(real);
    QWidget& main = scene.main;
    ASSERT_TRUE(scene.mainActive());
    // Each box is answered once the window manager has given it the keyboard, as a clerk would.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, &answer, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isActiveWindow() && !box->buttons().isEmpty())
            box->buttons().constFirst()->click();
    });
    answer.start();
    QDialog dialog(&main);
    dialog.setWindowTitle(QStringLiteral("全部导入"));
    dialog.resize(400, 300);
    QString active;
    QString viewerId;
    bool viewerActive = false;
    bool told = false;
    testing_support::DriveWhen tell(
        QStringLiteral("the run's dialog active"), [&] { return dialog.isActiveWindow(); },
        [&] {
            ui::TellRefusals({QStringLiteral("数据重复或其它错误：登记号【1110101001001】")},
                             scene.dir.filePath(QStringLiteral("djk.mdb")), QStringLiteral("追加导入未导入登记号"),
                             QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。"), QStringLiteral("提示"));
            ui::MsgBox(QStringLiteral("数据导入完成！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
            told = true;
        });
    // The viewer's own window, not one of the windows it belongs to.
    const auto viewerWindow = [&]() -> QWidget* {
        auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("TextViewer"));
        return text ? text->window() : nullptr;
    };
    // Back in the dialog's loop, once the window manager has handed the focus round (bounded: a
    // viewer that never comes to the front ends the wait and fails below).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    testing_support::DriveWhen look(
        QStringLiteral("the dialog's loop after the last box"),
        [&] {
            if (!told || QApplication::activeModalWidget() != &dialog)
                return false;
            QWidget* v = viewerWindow();
            return std::chrono::steady_clock::now() > until || (v && ViewerInFront(v, main));
        },
        [&] {
            if (QWidget* v = viewerWindow()) {
                viewerId = QString::number(v->winId());
                viewerActive = v->isActiveWindow();
            }
            active = ActiveWindow();
            dialog.accept();
        });
    dialog.exec();
    answer.stop();
    ASSERT_FALSE(viewerId.isEmpty()) << "the list is shown";
    EXPECT_EQ(active, viewerId) << "the window manager's active window is the viewer, not " << active.toStdString()
                                << " (the dialog is " << dialog.winId() << ")";
    EXPECT_TRUE(viewerActive);
}

// Runs the named test of this file again on a display of its own with openbox as window manager.
void RunOnOwnDisplay(const char* test);

TEST(ViewerFront, TheReportViewerComesToTheFrontOfAMaximisedMainWindow)
{
    if (qEnvironmentVariableIsSet(kChild)) {
        RunOnDisplay();
        return;
    }
    RunOnOwnDisplay("ViewerFront.TheReportViewerComesToTheFrontOfAMaximisedMainWindow");
}

TEST(ViewerFront, TheListKeepsTheKeyboardOverItsDialogAfterTheLastRealBox)
{
    if (qEnvironmentVariableIsSet(kChild)) {
        LastBoxOnDisplay();
        return;
    }
    RunOnOwnDisplay("ViewerFront.TheListKeepsTheKeyboardOverItsDialogAfterTheLastRealBox");
}

void RunOnOwnDisplay(const char* test)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty()) {
            // ./test installs them: there a missing one is a fault, not a reason to skip.
            if (qEnvironmentVariableIsSet("QL_REQUIRE_REAL_X"))
                FAIL() << tool << " is not installed (packages xvfb, openbox, xdotool, x11-utils)";
            GTEST_SKIP() << tool << " is not installed (packages xvfb, openbox, xdotool, x11-utils): no real "
                                    "window manager to try the viewer under";
        }
    // The server and the window manager go with the test, whatever it finds.
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished();
        }
    };
    // Nor does a test ended from outside leave them running.
    const auto dieWithTheTest = [] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); };
    QProcess xvfb;
    Stop stopServer{xvfb};
    xvfb.setChildProcessModifier(dieWithTheTest);
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    QString display;
    for (int i = 0; i < 100 && display.isEmpty(); ++i) {
        xvfb.waitForReadyRead(100);
        display = QString::fromUtf8(xvfb.readAllStandardOutput()).trimmed();
    }
    ASSERT_FALSE(display.isEmpty()) << "Xvfb gave no display";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + display);
    QProcess wm;
    Stop stopManager{wm};
    wm.setProcessEnvironment(env);
    wm.setChildProcessModifier(dieWithTheTest);
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.start(QStringLiteral("openbox"), {});
    ASSERT_TRUE(wm.waitForStarted(10000));
    // Openbox is ready once it names itself on the root window. On a crowded machine it now and then
    // gives up while starting: it is started again, and what it said is kept for the failure.
    QByteArray wmSaid;
    const bool wmReady = testing_support::WaitFor(QStringLiteral("openbox naming itself on the root window"), [&] {
        if (wm.state() == QProcess::NotRunning) {
            wmSaid += wm.readAll();
            wm.start(QStringLiteral("openbox"), {});
            wm.waitForStarted(10000);
        }
        QProcess xprop;
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        xprop.waitForFinished(5000);
        return xprop.readAllStandardOutput().contains("window id");
    });
    ASSERT_TRUE(wmReady) << "openbox said: " << (wmSaid + wm.readAll()).toStdString();
    QProcess child;
    child.setChildProcessModifier(dieWithTheTest);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromUtf8(kChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test)});
    child.waitForFinished(180000);
    ASSERT_EQ(child.state(), QProcess::NotRunning) << "the run on the display did not end";
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace
