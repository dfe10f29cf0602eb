#pragma once
// The main window a benchmark opens the editor in: buttons and menu items as plain state, child
// windows in an MDI area. Header only, so benchmarks without windows need not link the shell.
#include "main_window_port.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <map>

namespace bench {

class BenchMainWindow : public QMainWindow, public shell::MainWindowPort {
public:
    BenchMainWindow() : mdi_(new QMdiArea(this))
    {
        setCentralWidget(mdi_);
        shell::SetMainWindow(this);
    }
    ~BenchMainWindow() override { shell::SetMainWindow(nullptr); }
    BenchMainWindow(const BenchMainWindow&) = delete;
    BenchMainWindow& operator=(const BenchMainWindow&) = delete;

    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void setButtonPressed(const QString&, bool) override {}
    bool buttonPressed(const QString&) const override { return false; }
    void setButtonEnabled(const QString& key, bool enabled) override { enabled_[key] = enabled; }
    bool buttonEnabled(const QString& key) const override { return enabled_.count(key) && enabled_.at(key); }
    void setMenuEnabled(const QString&, int, bool) override {}
    bool menuEnabled(const QString&, int) const override { return true; }
    void fireToolbar(const QString&) override {}
    QWidget* widget() override { return this; }
    QWidget* addChildWindow(QWidget* window) override { return mdi_->addSubWindow(window); }

private:
    QMdiArea* mdi_;
    std::map<QString, bool> enabled_;
};

} // namespace bench
