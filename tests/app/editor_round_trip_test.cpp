// A registration loaded and saved back through the editor, with the real coordinate and reserves
// services installed, comes back as it was stored.
#include "coords_services.h"
#include "db.h"
#include "fake_main_window.h"
#include "form_widgets.h"
#include "gauss_kruger.h"
#include "new_tab_test_access.h"
#include "nav_tree.h"
#include "page_services.h"
#include "program_state.h"
#include "registration_commands.h"
#include "reserve_grids.h"
#include "reserve_guard.h"
#include "sketch_map.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kN = QStringLiteral("1130102242001");

class EditorRoundTripTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        conn_ = db::Connection::Open(copyTemplate(path("djk.mdb")));
        MAINBAS::vars.AdoConn = conn_;
        myvbs::vars.MapOptions.Fill = true;
        myvbs::vars.MapOptions.ShowAll = true;
        coords::RegisterServices();
        reserves::RegisterServices();
        main_ = std::make_unique<testing_support::FakeMainWindow>();
        main_->show();
    }
    void TearDown() override
    {
        main_.reset();
        editor::Services() = editor::PageServices{};
        ProgramFolderTest::TearDown();
    }
    void store(const QString& rights, const myvbs::CoordExtent& extent = {}, const QString& number = kN)
    {
        const auto row = [&](const char* table, std::vector<std::pair<QString, db::Value>> values) {
            values.insert(values.begin(), {QStringLiteral("登记号"), db::Value(number)});
            conn_->insertRow(QString::fromUtf8(table), values);
        };
        row("登记", {{QStringLiteral("填表人"), db::Value(QStringLiteral("张三"))},
                    {QStringLiteral("填表日期"), db::Value(QStringLiteral("2005年3月"))}});
        row("查明", {{QStringLiteral("矿区名称"), db::Value(QStringLiteral("甲矿区"))},
                    {QStringLiteral("矿区编号"), db::Value(QStringLiteral("130102001"))},
                    {QStringLiteral("行政区代码"), db::Value(int64_t{130102})},
                    {QStringLiteral("电话号码"), db::Value(QStringLiteral("0311-1234567"))},
                    {QStringLiteral("东经起"), db::Value(extent.LonFrom)},
                    {QStringLiteral("东经止"), db::Value(extent.LonTo)},
                    {QStringLiteral("北纬起"), db::Value(extent.LatFrom)},
                    {QStringLiteral("北纬止"), db::Value(extent.LatTo)}});
        row("报告", {{QStringLiteral("报告名称"), db::Value(QStringLiteral("勘探报告"))}});
        row("坐标", {{QStringLiteral("矿权坐标"), db::Value(rights)}, {QStringLiteral("计算坐标"), db::Value(QString())}});
        row("质量", {{QStringLiteral("显示序号"), db::Value(int64_t{1})}});
        row("资源储量", {{QStringLiteral("显示序号"), db::Value(int64_t{1})}});
    }
    void openAndLoad(const QString& number = kN)
    {
        main_->setButtonEnabled(QStringLiteral("SAVE"), false); // nothing shown yet
        NewTab::Open();
        tab_ = NewTab::instance();
        ASSERT_NE(tab_, nullptr);
        const int node = tab_->navigation().listTree().tree().find(number);
        ASSERT_NE(node, 0);
        tab_->navigation().listTree().select(node);
        tab_->navigation().TvmDataList_NodeClick();
    }

    db::ConnectionPtr conn_;
    std::unique_ptr<testing_support::FakeMainWindow> main_;
    NewTab* tab_ = nullptr;
};

// A registration stored as the save writes it (corners as the grid shows them, the extent of the
// mining-right corners in 查明) loads and saves back without a change to any of its tables.
TEST_F(EditorRoundTripTest, ALoadedRegistrationSavesBackUnchanged)
{
    const auto extentOf = [](std::initializer_list<std::pair<double, double>> corners) {
        myvbs::CoordExtent e;
        bool first = true;
        for (const auto& [x, y] : corners) {
            const KCUTIL::GeoPoint p = KCUTIL::GaussToGeographic(x, y);
            e = first ? myvbs::CoordExtent{p.Lon, p.Lon, p.Lat, p.Lat} : KCUTIL::PointExtent(e, p.Lon, p.Lat);
            first = false;
        }
        return e;
    };
    const struct {
        const char* what;
        QString number;
        QString boundary;
        myvbs::CoordExtent extent;
    } cases[] = {
        {"plane corners", kN,
         QStringLiteral("1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,3,3860000.00,38510000.00,4,3860000.00,"
                        "38500000.00,960,700,K1,1,"),
         extentOf({{3850000, 38500000}, {3850000, 38510000}, {3860000, 38510000}, {3860000, 38500000}})},
        {"degrees", QStringLiteral("1130102242002"),
         QStringLiteral("1,3,1,118.3045,32.1520,2,118.3112,32.1520,3,118.3112,32.1601,960,700,K1,1,"),
         {118.3045, 118.3112, 32.1520, 32.1601}},
    };
    for (const auto& c : cases)
        store(c.boundary, c.extent, c.number);
    const QString stored = testing_support::DumpRegistrationTables(*conn_);
    testing_support::ScriptedDialogs dialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAndLoad(c.number);
        ASSERT_TRUE(TabParts(tab_).Kn1Data[1]->isEnabled()) << "loaded whole";
        for (int round = 0; round < 2; ++round) {
            if (round > 0)
                tab_->navigation().TvmDataList_NodeClick(); // the save reloaded it; once more from the list
            ASSERT_TRUE(KCUTIL::ValidateRegistrationForm(*tab_, MAINBAS::SharedConnection()).passed);
            ASSERT_TRUE(KCUTIL::SaveRegistration(*tab_, MAINBAS::SharedConnection()).saved);
            EXPECT_EQ(testing_support::DumpRegistrationTables(*conn_).toStdString(), stored.toStdString()) << round;
        }
    }
    EXPECT_TRUE(dialogs.allAnswered());
}

// The reserve editors write the shown registration's rows while its pages are open: those writes
// are this desk's own, so the save that follows asks nothing; another desk's change still makes it ask.
TEST_F(EditorRoundTripTest, TheReserveEditorsOwnWritesLetTheSaveThroughAnotherDesksDoNot)
{
    store(QString());
    openAndLoad();
    testing_support::ScriptedDialogs dialogs;
    const auto setComponent = [&](const char* name) {
        conn_->execute(QStringLiteral("UPDATE \"质量\" SET \"组分名\"=? WHERE \"登记号\"=?"),
                       {db::Value(QString::fromUtf8(name)), db::Value(kN)});
    };
    bool saved = false;
    const auto save = [&](const char* typed) {
        editor::SetBoxText(TabParts(tab_).Kn1Data[1], QString::fromUtf8(typed));
        ASSERT_TRUE(KCUTIL::ValidateRegistrationForm(*tab_, MAINBAS::SharedConnection()).passed);
        saved = KCUTIL::SaveRegistration(*tab_, MAINBAS::SharedConnection()).saved;
    };

    QByteArray digest = reserves::TakeLoadedRows(*conn_, kN); // a reserve editor opens
    ASSERT_EQ(reserves::WriteRows(*conn_, kN, digest, [&] { setComponent("Cu"); }), reserves::WriteOutcome::Written);
    ASSERT_EQ(reserves::WriteRows(*conn_, kN, digest, [&] { setComponent("Ag"); }), reserves::WriteOutcome::Written);
    save("甲");
    EXPECT_TRUE(saved);
    EXPECT_TRUE(dialogs.allAnswered());

    db::Connection::Open(conn_->path())->execute(QStringLiteral("UPDATE \"质量\" SET \"组分名\"='Au' WHERE \"登记号\"=?"),
                                                 {db::Value(kN)});
    digest = reserves::TakeLoadedRows(*conn_, kN); // opened after the other desk's change: its own writes pass ...
    ASSERT_EQ(reserves::WriteRows(*conn_, kN, digest, [&] { setComponent("Zn"); }), reserves::WriteOutcome::Written);
    // ... but the pages were read before it, so the save asks.
    dialogs.expectBox(QStringLiteral("该登记已被其他用户修改。是：用本机内容覆盖；否：放弃本机修改并重新读取；取消：返回继续编辑。"),
                      QStringLiteral("提示"), ui::vbYesNoCancel | ui::vbQuestion, ui::vbCancel);
    save("乙");
    EXPECT_FALSE(saved);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT \"填表人\" FROM \"登记\"")).field(0).toText(), QStringLiteral("甲"));
}

// A boundary string cut short (at 255 characters, as an old export did) that the reader cannot take:
// the pages stay locked and nothing can store an empty grid over it.
TEST_F(EditorRoundTripTest, ABoundaryCutAt255CharactersIsNeverSavedOver)
{
    QString corners;
    for (int i = 1; i <= 40; ++i)
        corners += QStringLiteral("%1,%2,%3,").arg(i).arg(3850000 + i).arg(38500000 + i);
    const QString cut = (QStringLiteral("1,40,") + corners + QStringLiteral("0,0,K1,1,")).left(255);
    store(cut);
    testing_support::ScriptedDialogs dialogs;
    dialogs.expectBoxStarting(QStringLiteral("Error # "), QStringLiteral("Error"), ui::vbOKOnly);
    openAndLoad();
    EXPECT_FALSE(TabParts(tab_).Kn1Data[1]->isEnabled());
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("SAVE")));
    EXPECT_TRUE(dialogs.allAnswered());
    // A save asked for all the same (another window settling edits, say) stores nothing over it.
    const QString stored = testing_support::DumpRegistrationTables(*conn_);
    dialogs.expectBoxStarting(QStringLiteral("该登记未能完整读取"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbExclamation);
    const shell::SaveCheck check = KCUTIL::ValidateRegistrationForm(*tab_, MAINBAS::SharedConnection());
    EXPECT_FALSE(check.passed && KCUTIL::SaveRegistration(*tab_, MAINBAS::SharedConnection()).saved);
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\"")).field(0).toText(), cut);
    EXPECT_EQ(testing_support::DumpRegistrationTables(*conn_).toStdString(), stored.toStdString());
}

} // namespace
