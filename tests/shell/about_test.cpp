/*
 * Checks the about box by itself for texts, fonts, position and window buttons, then as opened
 * through the window registry. In the registry test a replacement modal opener shows the dialog
 * and clicks its button, so no event loop has to wait for a user. The registry and the opener are
 * global and are reset afterwards.
 */
#include "about.h"

#include "fake_main_window.h"
#include "main_window_port.h"
#include "qt_dialogs.h"
#include "test_support.h"
#include "twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

TEST(AboutBox, ShowsFamilySeriesNameAndVersion)
{
    About dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("关于Corvessa"));
    const struct {
        const char* name;
        const char* text;
        const char* family;
        double points;
        bool bold;
    } cases[] = {
        {"lblFamily", "Saltirene", "幼圆", 15, true},
        {"lblSeries", "Pellimor（一）", "宋体", 10.5, false},
        {"lblProduct", "Corvessa", "宋体", 10.5, false},
        {"lblVersion", "版本: 2.0", "宋体", 10.5, false},
    };
    for (const auto& c : cases) {
        const auto* label = dlg.findChild<QLabel*>(QString::fromUtf8(c.name));
        // A fatal assertion is needed here, since the following checks dereference the label.
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(label->font().family(), QString::fromUtf8(c.family)) << c.name;
        EXPECT_EQ(label->font().pointSizeF(), c.points) << c.name;
        EXPECT_EQ(label->font().bold(), c.bold) << c.name;
    }
    EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("COMMAND1"))->text(), QStringLiteral("确 定"));
}

TEST(AboutBox, CentredWithItsFixedSize)
{
    About dlg;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // At 96 dots per inch 5880 twips are 392 pixels, so the left edge plus 196 should meet the
    // screen's centre. The tolerance of 2 absorbs the rounding in both the position and
    // QRect::center().
    EXPECT_NEAR(dlg.x() + ui::TwipsToPixelsX(5880) / 2.0, area.center().x(), 2);
    EXPECT_NEAR(dlg.y() + ui::TwipsToPixelsY(3765) / 2.0, area.center().y(), 2);
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(AboutBox, OkClosesItAndTheToolbarAndStatusBarStayAlone)
{
    ScriptedDialogs dialogs;
    FakeMainWindow main;
    main.setStatusText(1, QStringLiteral("数据库导出..."));
    // Starts from an empty registry, so the box opened below is the one registered here.
    shell::Windows().clear();
    shell::RegisterAboutBox();
    bool opened = false;
    // The lambda holds references to locals of this test, so the opener must be replaced before
    // they go out of scope.
    ui::SetModalOpener([&](QDialog& d) {
        opened = true;
        d.show();
        EXPECT_EQ(main.statusText(1), QStringLiteral("数据库导出..."));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("COMMAND1")), Qt::LeftButton);
        // Visibility is checked inside the opener, while the dialog is certain to exist.
        EXPECT_FALSE(d.isVisible());
        return 0;
    });
    EXPECT_TRUE(shell::Windows().open(QStringLiteral("About")));
    ui::SetModalOpener({});
    shell::Windows().clear();
    // Without this, a registry that never called the opener would skip the checks inside the
    // lambda unnoticed.
    EXPECT_TRUE(opened);
    EXPECT_EQ(main.statusText(1), QStringLiteral("数据库导出..."));
    for (const char* key : {"NEW", "SAVE", "DEL", "PRINT", "CODE", "EXPORT", "IMPORT", "CHECK", "PARA", "SYS"})
        EXPECT_FALSE(main.buttonPressed(QString::fromUtf8(key))) << key;
}

} // namespace
