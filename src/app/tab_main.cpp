#include "tab_main.h"

#include <QMdiArea>

TabMain::TabMain(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("TabMain"));
    setWindowTitle(QStringLiteral("Corvessa"));
    setCentralWidget(mdi_);
}
