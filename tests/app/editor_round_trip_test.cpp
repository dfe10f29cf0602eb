// A registration loaded and saved back through the editor, with the real coordinate and reserves
// services installed, comes back as it was stored.
#include "coords_services.h"
#include "db.h"
#include "fake_main_window.h"
#include "form_widgets.h"
#include "new_tab.h"
#include "nav_tree.h"
#include "page_services.h"
#include "program_state.h"
#include "registration_commands.h"
#include "reserve_grids.h"
#include "sketch_map.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kN = QStringLiteral("1130102242001");
const QString kBoundary = QStringLiteral(
    "1,4,1,3850000,38500000,2,3850000,38510000,3,3860000,38510000,4,3860000,38500000,960,700,K1,1,");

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
        SIMPLEMAP::vars.reset();
        ProgramFolderTest::TearDown();
    }
    void store(const QString& rights)
    {
        const auto row = [&](const char* table, std::vector<std::pair<QString, db::Value>> values) {
            values.insert(values.begin(), {QStringLiteral("登记号"), db::Value(kN)});
            conn_->insertRow(QString::fromUtf8(table), values);
        };
        row("登记", {{QStringLiteral("填表人"), db::Value(QStringLiteral("张三"))},
                    {QStringLiteral("填表日期"), db::Value(QStringLiteral("2005年3月"))}});
        row("查明", {{QStringLiteral("矿区名称"), db::Value(QStringLiteral("甲矿区"))},
                    {QStringLiteral("矿区编号"), db::Value(QStringLiteral("130102001"))},
                    {QStringLiteral("行政区代码"), db::Value(int64_t{130102})},
                    {QStringLiteral("电话号码"), db::Value(QStringLiteral("0311-1234567"))}});
        row("报告", {{QStringLiteral("报告名称"), db::Value(QStringLiteral("勘探报告"))}});
        row("坐标", {{QStringLiteral("矿权坐标"), db::Value(rights)}, {QStringLiteral("计算坐标"), db::Value(QString())}});
        row("质量", {{QStringLiteral("显示序号"), db::Value(int64_t{1})}});
        row("资源储量", {{QStringLiteral("显示序号"), db::Value(int64_t{1})}});
    }
    void openAndLoad()
    {
        main_->setButtonEnabled(QStringLiteral("SAVE"), false); // nothing shown yet
        NewTab::Open();
        tab_ = NewTab::instance();
        ASSERT_NE(tab_, nullptr);
        const int node = tab_->listTree().tree().find(kN);
        ASSERT_NE(node, 0);
        tab_->listTree().select(node);
        tab_->TvmDataList_NodeClick();
    }

    db::ConnectionPtr conn_;
    std::unique_ptr<testing_support::FakeMainWindow> main_;
    NewTab* tab_ = nullptr;
};

// The first save writes the registration as the form holds it (plane corners with two decimals, the
// extent worked out from the corners); from then on a load and a save change nothing.
TEST_F(EditorRoundTripTest, ALoadedRegistrationSavesBackUnchanged)
{
    store(kBoundary);
    testing_support::ScriptedDialogs dialogs;
    openAndLoad();
    ASSERT_TRUE(tab_->Kn1Data[1]->isEnabled()) << "loaded whole";
    ASSERT_TRUE(KCUTIL::ValidateRegistrationForm());
    KCUTIL::SaveRegistration();
    ASSERT_FALSE(myvbs::vars.SaveCheckFailed);
    const QString once = testing_support::DumpRegistrationTables(*conn_);
    EXPECT_TRUE(once.contains(QStringLiteral("1,4,1,3850000.00,38500000.00,2,3850000.00,38510000.00,3,3860000.00,"
                                             "38510000.00,4,3860000.00,38500000.00,960,700,K1,1,")));
    for (int round = 0; round < 2; ++round) {
        tab_->TvmDataList_NodeClick();
        ASSERT_TRUE(KCUTIL::ValidateRegistrationForm());
        KCUTIL::SaveRegistration();
        ASSERT_FALSE(myvbs::vars.SaveCheckFailed);
        EXPECT_EQ(testing_support::DumpRegistrationTables(*conn_).toStdString(), once.toStdString()) << round;
    }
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
    EXPECT_FALSE(tab_->Kn1Data[1]->isEnabled());
    EXPECT_FALSE(main_->buttonEnabled(QStringLiteral("SAVE")));
    EXPECT_EQ(conn_->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\"")).field(0).toText(), cut);
}

} // namespace
