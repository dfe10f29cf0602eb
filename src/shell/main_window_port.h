#pragma once
// What other windows may touch of the main window: its status bar, toolbar buttons and menu items,
// and the registry of windows and procedures that its commands open. Declared here so that every
// subsystem can reach the main window without including it.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QPoint;
class QWidget;

namespace shell {

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    // Status panels are numbered from 1.
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual QString statusText(int panel) const = 0;
    // Toolbar buttons by key ("NEW", "SAVE", ...).
    virtual void setButtonPressed(const QString& key, bool pressed) = 0;
    virtual bool buttonPressed(const QString& key) const = 0;
    virtual void setButtonEnabled(const QString& key, bool enabled) = 0;
    virtual bool buttonEnabled(const QString& key) const = 0;
    // Menu items by menu name ("MENU_DJ", ...) and index.
    virtual void setMenuEnabled(const QString& menu, int index, bool enabled) = 0;
    virtual bool menuEnabled(const QString& menu, int index) const = 0;
    // Check marks of menu items, the pop-up menus' ("draw", "EDIT_MENU") included.
    virtual void setMenuChecked(const QString& /*menu*/, int /*index*/, bool /*checked*/) {}
    virtual bool menuChecked(const QString& /*menu*/, int /*index*/) const { return false; }
    // Opens a pop-up menu ("draw", "EDIT_MENU") at a screen position; a choice runs its handler.
    virtual void showPopupMenu(const QString& /*name*/, const QPoint& /*globalPos*/) {}
    // Runs the toolbar command of a button, as a click on it does.
    virtual void fireToolbar(const QString& key) = 0;
    virtual QWidget* widget() = 0;
    // Shows a window as a child of the main window's workspace; answers the child's frame.
    virtual QWidget* addChildWindow(QWidget* window) = 0;
};

// The main window, or null before it exists (then the calls below do nothing).
MainWindowPort* MainWindow();
void SetMainWindow(MainWindowPort* port);

inline const char* kIdleText = "待命...";

// The menus other windows reach by name: the registration menu on the menu bar, the pop-up menu of
// a coordinate grid and that of the sketch map's options.
inline const char* kRegistrationMenu = "MENU_DJ";
inline const char* kGridEditMenu = "EDIT_MENU";
inline const char* kMapOptionsMenu = "draw";

// The items of the registration menu that follow the toolbar's buttons and the registered windows.
enum RegistrationMenuItem : int {
    kNewRegistrationItem = 0,
    kSaveItem = 2,
    kDeleteItem = 3,
    kPrintItem = 5,
    kBatchPrintItem = 6,
};

// The protocol of a dialog while it is open: press a toolbar button (when one is named) and write
// status panel 1; on closing release the button and, unless told to leave it, write "待命..." back.
class DialogStatusScope {
public:
    enum class OnClose { WriteIdle, LeaveText };
    DialogStatusScope(const QString& buttonKey, const QString& panelText, OnClose onClose = OnClose::WriteIdle);
    ~DialogStatusScope();
    DialogStatusScope(const DialogStatusScope&) = delete;
    DialogStatusScope& operator=(const DialogStatusScope&) = delete;

private:
    QString button_;
    OnClose onClose_;
};

// Windows and procedures that the main window's commands reach, registered by the subsystem that
// owns them ("FrmCode", "FrmPara", "DataExport", "RunDataCheck1", ...). A command whose target is
// not registered is disabled.
class WindowRegistry {
public:
    using Opener = std::function<void()>;
    void add(const QString& name, Opener opener);
    bool has(const QString& name) const;
    // Opens the named window; false when nothing is registered under the name.
    bool open(const QString& name) const;
    void clear() { openers_.clear(); }
    // Every registered name, in order.
    QStringList names() const
    {
        QStringList all;
        for (const auto& entry : openers_)
            all << entry.first;
        return all;
    }

private:
    std::map<QString, Opener> openers_;
};

WindowRegistry& Windows();

// The data-check component's message to the main window arrives as this event; the subsystem that
// handles it installs the handler.
inline constexpr int kCheckInfoEventType = 1000 + 602;
const std::function<void()>& CheckInfoHandler();
void SetCheckInfoHandler(std::function<void()> handler);

} // namespace shell
