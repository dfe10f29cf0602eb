#pragma once
// The main window: the frame that holds the registration editor, the toolbar, the status bar and
// the menus from which every other window is reached.
#include "main_window_port.h"

#include <QDate>
#include <QMainWindow>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QToolBar;

// Width of the hidden progress bar for a frame of the given inner width (twips).
int MBarWidthForFrame(int frameTwips);
// The date as status panel 3 shows it: "2026年12月7日".
QString StatusDateText(const QDate& date);

class TabMain : public QMainWindow, public shell::MainWindowPort {
    Q_OBJECT
public:
    explicit TabMain(QWidget* parent = nullptr);
    ~TabMain() override;

    QMdiArea* mdiArea() const { return mdi_; }

    // Handlers, named after the controls and events they serve.
    void MDIForm_Load();
    void MDIForm_Resize();
    void MDIForm_Unload();
    void Toolbar_ButtonClick(const QString& key);
    void MENU_DJ_Click(int index);
    void MENU_DATA_Click(int index);
    void MENU_ELSE_Click(int index);
    void MENU_HELP_Click(int index);
    void E_MENU_Click(int index);
    void Draw_para_Click(int index);
    void E_MENU_FJ_Click(int index);
    void MenuQuery_Click(int index) {}

    // Controls by name, for the windows that use them and for tests.
    QAction* menuItem(const QString& menu, int index) const;
    QMenu* popupMenu(const QString& name) const; // "EDIT_MENU", "draw", "EDIT_MENU_FJ"
    QAction* toolbarButton(const QString& key) const;

    // shell::MainWindowPort
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void setButtonPressed(const QString& key, bool pressed) override;
    bool buttonPressed(const QString& key) const override;
    void setButtonEnabled(const QString& key, bool enabled) override;
    bool buttonEnabled(const QString& key) const override;
    void setMenuEnabled(const QString& menu, int index, bool enabled) override;
    bool menuEnabled(const QString& menu, int index) const override;
    void setMenuChecked(const QString& menu, int index, bool checked) override;
    bool menuChecked(const QString& menu, int index) const override;
    void showPopupMenu(const QString& name, const QPoint& globalPos) override;
    void fireToolbar(const QString& key) override { Toolbar_ButtonClick(key); }
    QWidget* widget() override { return this; }
    QWidget* addChildWindow(QWidget* window) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildStatusBar();
    void saveCommand();
    void openWindow(const QString& name);
    // Disables every command whose window or procedure is not registered.
    void disableUnregisteredCommands();

    QMdiArea* mdi_;
    QToolBar* toolbar_ = nullptr;
    QProgressBar* mbar_ = nullptr;
    std::vector<QLabel*> panels_;
    std::map<QString, QAction*> buttons_;
    std::map<QString, bool> pressed_;
    std::map<QString, std::vector<QAction*>> menus_;
    std::map<QString, QMenu*> popups_;
    int fjCommand_ = 0; // recorded by the never-shown pop-up, read by nothing
};
