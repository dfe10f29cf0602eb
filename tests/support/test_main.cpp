#include "db.h"
#include "qt_print_surface.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    printer::InstallQtPrinters(); // as the program does at start
    // The debug builds' assertion, in every build the tests run in.
    db::SetWriteInReadCheck([](const QString& what) {
        ADD_FAILURE() << "a write began inside a read transaction: " << what.toStdString();
    });
    return RUN_ALL_TESTS();
}
