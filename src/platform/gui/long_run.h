#pragma once
// A long run on the GUI thread with its window alive: while the work runs, the window paints and its
// progress moves (the run pulse processes events a few tens of times a second), input goes only to
// the run's 停 止 button (Esc stops too), every other window of the program takes none, and closing
// the main window or the run's window asks to stop the run first. A stop interrupts the work with
// an error, so the run's transaction rolls back as for any failure; the caller then removes its work
// files and tells kStoppedText.
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

class QWidget;

namespace ui {

inline const char* kStoppedText = "已停止，数据库未作任何修改。";
// Asked, without waiting on the answer, when a window is closed while a run lasts.
inline const char* kStopFirstText = "正在运行，是否停止？";

class LongRun : public QObject {
public:
    // standIn: the window's button whose place 停 止 takes while the run lasts (its 退出); without
    // one, 停 止 sits at the window's bottom right corner.
    LongRun(QWidget* window, QWidget* standIn = nullptr);
    ~LongRun() override;
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Runs the work: true when it ended, false when it was stopped (the error the stop caused is
    // absorbed). Any other error is thrown on.
    bool run(const std::function<void()>& work);
    QPushButton* stopButton() const { return stop_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    void end();
    void askStop();
    bool allowed(QObject* target) const;

    QPointer<QWidget> window_;
    QPointer<QWidget> standIn_;
    QPointer<QPushButton> stop_;
    std::vector<QPointer<QWidget>> askBoxes_;
    // The windows open when the run began take no input; a window the run itself opens (a question
    // it must ask) does.
    std::vector<QPointer<QWidget>> blocked_;
    bool armed_ = false;
    bool standInWasVisible_ = false;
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

// "已停止，数据库未作任何修改。"
void TellStopped(const QString& title);

} // namespace ui
