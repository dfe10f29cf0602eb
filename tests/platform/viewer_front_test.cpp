// The report viewer under a real window manager: opened from a modal dialog over a maximised main
// window, it must end up in front and hold the keyboard once the dialog has closed, each time a
// run tells its refusals. The test starts its own X server (Xvfb) and window manager (openbox) and
// runs itself again on that display; without them it is skipped with the reason.
#include "qt_dialogs.h"
#include "refusal_report.h"
#include "text_viewer.h"
#include "ui_service.h"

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
#include <gtest/gtest.h>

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
    // A busy machine may map the window before the manager gives it the focus: asked once more.
    bool mainActive()
    {
        if (QTest::qWaitForWindowActive(&main, 5000))
            return true;
        main.activateWindow();
        return QTest::qWaitForWindowActive(&main, 10000);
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
    QTest::qWait(500);
    for (int run = 1; run <= 2; ++run) {
        QDialog dialog(&main);
        dialog.setWindowTitle(QStringLiteral("全部导入"));
        dialog.resize(400, 300);
        QTimer::singleShot(500, &dialog, [&] {
            ui::TellRefusals({QStringLiteral("数据重复或其它错误：登记号【1110101001001】")}, dir.filePath(QStringLiteral("djk.mdb")),
                             QStringLiteral("追加导入未导入登记号"), QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。"),
                             QStringLiteral("提示"));
            QTimer::singleShot(300, &dialog, [&] { dialog.accept(); });
        });
        dialog.exec();
        QTest::qWait(1500);
        QWidget* viewer = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QPlainTextEdit*>(QStringLiteral("TextViewer")) &&
                (!viewer || w->winId() > viewer->winId()))
                viewer = w;
        ASSERT_NE(viewer, nullptr) << "run " << run;
        const QString viewerId = QString::number(viewer->winId());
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
    answer.setInterval(200);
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
    QTimer::singleShot(500, &dialog, [&] {
        ui::TellRefusals({QStringLiteral("数据重复或其它错误：登记号【1110101001001】")}, scene.dir.filePath(QStringLiteral("djk.mdb")),
                         QStringLiteral("追加导入未导入登记号"), QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。"),
                         QStringLiteral("提示"));
        ui::MsgBox(QStringLiteral("数据导入完成！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示"));
        // Back in the dialog's loop: the window manager has had its time to hand the focus round.
        QTimer::singleShot(1500, &dialog, [&] {
            // The viewer's own window, not one of the windows it belongs to.
            if (auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("TextViewer"))) {
                viewerId = QString::number(text->window()->winId());
                viewerActive = text->window()->isActiveWindow();
            }
            active = ActiveWindow();
            dialog.accept();
        });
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
        if (QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (packages xvfb, openbox, xdotool, x11-utils): no real "
                                    "window manager to try the viewer under";
    // The server and the window manager go with the test, whatever it finds.
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished();
        }
    };
    QProcess xvfb;
    Stop stopServer{xvfb};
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
    wm.start(QStringLiteral("openbox"), {});
    ASSERT_TRUE(wm.waitForStarted(10000));
    // Openbox is ready once it names itself on the root window.
    bool ready = false;
    for (int i = 0; i < 100 && !ready; ++i) {
        QProcess xprop;
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        xprop.waitForFinished(5000);
        ready = xprop.readAllStandardOutput().contains("window id");
        if (!ready)
            QTest::qWait(100);
    }
    ASSERT_TRUE(ready) << "openbox did not start";
    QTest::qWait(500); // its first round of managing the screen
    QProcess child;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromUtf8(kChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test)});
    child.waitForFinished(60000);
    ASSERT_EQ(child.state(), QProcess::NotRunning) << "the run on the display did not end";
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace
