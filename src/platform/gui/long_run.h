#pragma once
// A long run on the GUI thread with its window alive: while the work runs, the window paints and its
// progress moves (the run pulse processes events a few tens of times a second), and nothing but the
// run's stop reaches the program: input of every kind goes only to the run's 停 止 button (Esc in any
// window of the program stops too), the program's timers and the messages posted to its windows
// (an outside component's jump) wait until the run is over, and closing the main window or the
// run's window asks to stop the run first; 是 stops it and closes that window once the run is over.
// A question still open when the run ends by itself is withdrawn and the close goes ahead, once the
// clerk has read what the run tells.
// A stop interrupts the work with an error, so the run's transaction rolls back as for any failure;
// the caller then removes its work files and tells kStoppedText. A run inside a run passes its stop
// (and any error) outward to the outer one.
#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QWidget;

namespace ui {

inline const char* kStoppedText = "已停止，数据库未作任何修改。";
// Asked, without waiting on the answer, when a window is closed while a run lasts.
inline const char* kStopFirstText = "正在运行，是否停止？";

class LongRun : public QObject, public QAbstractNativeEventFilter {
public:
    // standIn: the window's button whose place 停 止 takes while the run lasts (its 退出); without
    // one, 停 止 sits at the window's bottom right corner.
    LongRun(QWidget* window, QWidget* standIn = nullptr);
    // A read without 停 止 (see ReadAlive): input held and the program painting as in any run.
    enum class Stop { Button, KeysOnly, Never };
    LongRun(QWidget* window, Stop stop);
    ~LongRun() override;
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Runs the work: true when it ended, false when it was stopped (the error the stop caused is
    // absorbed). Any other error is thrown on.
    bool run(const std::function<void()>& work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void begin();
    void end();
    void askStop(QWidget* closing);
    // Input goes only to 停 止, the stop question, and windows the run itself opened.
    bool takesInput(QObject* target) const;
    // The run's own window paints and runs its own timers; the rest of the program waits.
    bool ownsRun(QObject* target) const;
    bool blockedWindow(const QWidget* window) const;
    // A phase without counted steps: its name over a busy bar, the window's own bar when it has one.
    void showPhase(const QString& name);
    void endPhase();

    QPointer<QWidget> window_;
    QPointer<QWidget> standIn_;
    QPointer<QPushButton> stop_;
    // Each open stop question and the window whose close asked it.
    struct AskBox {
        QPointer<QWidget> box;
        QPointer<QWidget> closing;
    };
    std::vector<AskBox> askBoxes_;
    // The windows open when the run began take no input; a window the run itself opens (a question
    // it must ask) does.
    std::vector<QPointer<QWidget>> blocked_;
    // Messages posted to the program while the run lasted, posted again once it is over.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> deferred_;
    // The window whose close the clerk confirmed: closed once the run is over.
    QPointer<QWidget> closeAfter_;
    QPointer<QProgressBar> phaseBar_;
    QPointer<QLabel> phaseLabel_;
    bool ownPhaseBar_ = false;
    bool inPhase_ = false;
    int phaseBarMin_ = 0;
    int phaseBarMax_ = 0;
    bool armed_ = false;
    bool nested_ = false;
    bool standInWasVisible_ = false;
    Stop stopBy_ = Stop::Button;
};

// Boxes a run would show while its transaction is open, kept and shown in order once it is over:
// no other desk's save waits on the clerk reading them. An error that a stop caused is not kept but
// thrown on to the run.
class LaterBoxes {
public:
    void message(const QString& prompt, int style, const QString& title);
    // Called while the error is being handled.
    void error(const std::exception& e);
    void show();

private:
    std::vector<std::function<void()>> boxes_;
};

// One run of the work as a long run of the window; false when it was stopped.
bool RunLong(QWidget* window, QWidget* standIn, const std::function<void()>& work);

// A window's read of a long list (every number of a large database, read as the window opens): the
// program keeps painting while it lasts and takes no input, as during a run, but shows no 停 止: the
// read changes nothing and is over in a moment. Esc or a close box still stops it; false then, and
// what `read` gathered is to be dropped. Inside a run it simply reads.
bool ReadAlive(QWidget* window, const std::function<void()>& read);
// The same for a window built and filled as it opens, which cannot be left halfway: no stop at all.
void BuildAlive(QWidget* window, const std::function<void()>& build);

// "已停止，数据库未作任何修改。"
void TellStopped(const QString& title);

} // namespace ui
