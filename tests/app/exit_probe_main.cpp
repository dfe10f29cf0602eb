// Quenlow's own start and exit on the program folder named first: the main window opens on the
// registration database there, the editor opens, then the main window closes as 退出 closes it.
#include "program.h"
#include "quenlow_main.h"
#include "tab_main.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    program::SetFolder(QString::fromLocal8Bit(argv[1]));
    int one = 1;
    return RunQuenlow(one, argv, [](TabMain& w) {
        QTimer::singleShot(0, &w, [&w] {
            w.MENU_DJ_Click(0); // 固体查明资源储量登记
            QTimer::singleShot(200, &w, [&w] { w.close(); });
        });
    });
}
