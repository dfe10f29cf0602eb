#pragma once
#include <QMainWindow>

class QMdiArea;

// The main window: the frame that holds the registration editor.
class TabMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TabMain(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return mdi_; }

private:
    QMdiArea* mdi_;
};
