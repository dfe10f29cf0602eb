#pragma once
// The registration editor open in a fake main window on a copy of the template, with the coordinate
// functions installed: the fixture of the tests that work on the coordinates page.
#include "area_grid.h"
#include "coords_services.h"
#include "db.h"
#include "fake_main_window.h"
#include "new_tab.h"
#include "page_services.h"
#include "program_state.h"
#include "sketch_map.h"
#include "test_support.h"

#include <QTableWidget>
#include <memory>

namespace coords_testing {

class EditorPageTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path("djk.mdb")));
        myvbs::vars.MapOptions.Fill = true; // as the start-up sets them
        myvbs::vars.MapOptions.ShowAll = true;
        coords::RegisterServices();
        main_ = std::make_unique<testing_support::FakeMainWindow>();
        main_->show();
        NewTab::Open();
        tab_ = NewTab::instance();
        ASSERT_NE(tab_, nullptr);
    }
    void TearDown() override
    {
        main_.reset();
        editor::Services() = editor::PageServices{};
        ProgramFolderTest::TearDown();
    }

    QTableWidget& grid(int i) { return *tab_->coordGrid(i); }
    // Loads a stored string into a grid the way the editor's load does.
    void load(int i, const char* stored)
    {
        editor::Services().InitAreaGrid(*tab_, i, editor::Services().CoordStringToRingText(QString::fromUtf8(stored)));
    }

    std::unique_ptr<testing_support::FakeMainWindow> main_;
    NewTab* tab_ = nullptr;
};

} // namespace coords_testing
