/*
 * Stands in for the main window by keeping what is written through the port in maps and handing it
 * back on request. Construction registers the object with shell and destruction takes it out
 * again, so it must outlive the windows that look it up there. Toolbar presses are logged and
 * passed to onToolbar when that is set, while pop-ups are only logged.
 */
#pragma once
// A main window for tests of windows that press its buttons, write its status panels and live in
// its workspace: buttons, menu items and panels are plain state, the workspace a real QMdiArea.
#include "main_window_port.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <map>

namespace testing_support {

class FakeMainWindow : public QMainWindow, public shell::MainWindowPort {
public:
    // The workspace is a Qt child of this window, which deletes it, so mdi_ needs no cleanup.
    FakeMainWindow() : mdi_(new QMdiArea(this))
    {
        setCentralWidget(mdi_);
        resize(1400, 900);
        shell::SetMainWindow(this);
        // A button that was never set reads as disabled, so the usual keys are enabled up front.
        for (const char* key : {"NEW", "SAVE", "DEL", "PRINT", "CODE", "EXPORT", "IMPORT", "CHECK", "PARA", "SYS"})
            enabled_[QString::fromUtf8(key)] = true;
    }
    ~FakeMainWindow() override
    {
        // Unregisters only itself: if another window has been registered since, that registration
        // must stay.
        if (shell::MainWindow() == this)
            shell::SetMainWindow(nullptr);
    }

    void setStatusText(int panel, const QString& text) override { panels_[panel] = text; }
    // Looks the panel up without operator[], which would insert an entry and cannot be used in a
    // const method. An unwritten panel reads as a null string.
    QString statusText(int panel) const override { return panels_.count(panel) ? panels_.at(panel) : QString(); }
    void setButtonPressed(const QString& key, bool pressed) override { pressed_[key] = pressed; }
    bool buttonPressed(const QString& key) const override { return pressed_.count(key) && pressed_.at(key); }
    void setButtonEnabled(const QString& key, bool enabled) override { enabled_[key] = enabled; }
    bool buttonEnabled(const QString& key) const override { return enabled_.count(key) && enabled_.at(key); }
    // Name and index form one key, so menu "edit" with index 3 is stored under "edit3"; the
    // getters must build it the same way.
    void setMenuEnabled(const QString& menu, int index, bool enabled) override { menus_[menu + QString::number(index)] = enabled; }
    bool menuEnabled(const QString& menu, int index) const override
    {
        const auto it = menus_.find(menu + QString::number(index));
        // Unlike a button, a menu item that was never set counts as enabled.
        return it == menus_.end() || it->second;
    }
    void setMenuChecked(const QString& menu, int index, bool checked) override
    {
        checked_[menu + QString::number(index)] = checked;
    }
    bool menuChecked(const QString& menu, int index) const override
    {
        const auto it = checked_.find(menu + QString::number(index));
        return it != checked_.end() && it->second;
    }
    // Records the pop-up; a test then chooses an item by calling the handler itself.
    void showPopupMenu(const QString& name, const QPoint& globalPos) override
    {
        popups_ << name;
        popupAt_ = globalPos;
    }
    void fireToolbar(const QString& key) override
    {
        // Logged before the handler runs, so if the handler fires another key, fired_ still shows
        // the presses in the order they came.
        fired_ << key;
        if (onToolbar)
            onToolbar(key);
    }
    QWidget* widget() override { return this; }
    // addSubWindow wraps a plain widget in a QMdiSubWindow, so the caller gets the frame back, not
    // the widget it passed in.
    QWidget* addChildWindow(QWidget* window) override { return mdi_->addSubWindow(window); }

    QMdiArea* mdiArea() const { return mdi_; }
    QStringList fired_;
    QStringList popups_; // pop-up menus shown, in order
    QPoint popupAt_;
    std::function<void(const QString&)> onToolbar;

private:
    QMdiArea* mdi_;
    std::map<int, QString> panels_;
    std::map<QString, bool> pressed_, enabled_, menus_, checked_;
};

} // namespace testing_support
