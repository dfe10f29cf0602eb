#pragma once
// The registration editor open in a test main window on a registration database of the template,
// with every message box scripted and the subsystems above the editor replaced by recorders.
#include "db.h"
#include "fake_main_window.h"
#include "form_widgets.h"
#include "input_rules.h"
#include "nav_tree.h"
#include "nav_tree_view.h"
#include "navigate.h"
#include "new_tab.h"
#include "record_state.h"
#include "page_services.h"
#include "program_state.h"
#include "query_conditions.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <memory>

namespace editor_testing {

class EditorTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        editor::ProcessQueryState() = {};
        editor::QueryDialog() = {};
        editor::Services() = {};
        auto& s = editor::Services();
        s.CoordStringToRingText = [](const QString& stored) { return QStringLiteral("ring:") + stored; };
        s.InitAreaGrid = [this](editor::PagesView&, int grid, const QString& ringText) {
            grids << QString::number(grid) + u'=' + ringText;
        };
        s.LoadReserveTable = [this](editor::PagesView&, const QString& number) { reserveTables << number; };
        s.PaintSketchMap = [this](editor::PagesView&, int page) { paints << page; };
        conn = db::Connection::Open(copyTemplate(path("djk.mdb")));
        MAINBAS::vars.AdoConn = conn;
        main = std::make_unique<testing_support::FakeMainWindow>();
        main->show();
        for (const char* name : {"FrmPrintSelect", "FrmPrintMany"})
            shell::Windows().add(QString::fromUtf8(name), [] {});
        dialogs = std::make_unique<testing_support::ScriptedDialogs>();
    }
    void TearDown() override
    {
        dialogs.reset();
        shell::Windows().clear();
        main.reset();
        editor::Services() = {};
        editor::QueryDialog() = {};
        editor::ProcessQueryState() = {};
        ProgramFolderTest::TearDown();
    }

    NewTab* open()
    {
        // As the main window has it before any registration is shown.
        main->setButtonEnabled(QStringLiteral("SAVE"), false);
        NewTab::Open();
        tab = NewTab::instance();
        EXPECT_NE(tab, nullptr);
        return tab;
    }
    void activate()
    {
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    void exec(const QString& sql, const db::Params& params = {}) { conn->execute(sql, params); }
    // A row of a registration table with the given columns.
    void row(const char* table, const QString& number, const std::vector<std::pair<QString, db::Value>>& values = {})
    {
        std::vector<std::pair<QString, db::Value>> all{{QStringLiteral("登记号"), db::Value(number)}};
        all.insert(all.end(), values.begin(), values.end());
        conn->insertRow(QString::fromUtf8(table), all);
    }

    const editor::NavTree& list() const { return tab->navigation().listTree().tree(); }
    int listNode(const QString& text) const
    {
        for (int i = 1; i <= list().count(); ++i)
            if (list().node(i).text() == text)
                return i;
        return 0;
    }
    QStringList listTexts() const
    {
        QStringList out;
        for (int i = 1; i <= list().count(); ++i)
            out << list().node(i).text();
        return out;
    }
    // A click of the clerk on a node of a tree view.
    void clickNode(editor::NavTreeView* view, int node)
    {
        const QModelIndex index = view->navModel()->indexOf(node);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    }
    void clickListNode(const QString& text)
    {
        const int node = listNode(text);
        ASSERT_NE(node, 0) << text.toStdString();
        clickNode(tab->navigation().TvmDataList, node);
    }
    // Picks a mode of the combo as the clerk does.
    void pickMode(int mode)
    {
        tab->navigation().cobNavigate->setCurrentIndex(mode);
        Q_EMIT tab->navigation().cobNavigate->activated(mode);
    }
    // What holds the focus, by name, so that a failure says where the keys went.
    static std::string focusName()
    {
        const QWidget* w = QApplication::focusWidget();
        if (!w)
            return "nothing";
        return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
    }
    // A key as the keyboard sends it: to whatever holds the focus, handled before the next one.
    void press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget takes the key";
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
    QString text(const char* objectName) const
    {
        return editor::BoxText(tab->findChild<QWidget*>(QString::fromUtf8(objectName)));
    }
    bool saveEnabled() const { return main->buttonEnabled(QStringLiteral("SAVE")); }

    db::ConnectionPtr conn;
    std::unique_ptr<testing_support::FakeMainWindow> main;
    std::unique_ptr<testing_support::ScriptedDialogs> dialogs;
    NewTab* tab = nullptr;
    QStringList grids;
    QStringList reserveTables;
    QList<int> paints;
};

inline const char* kQuestion = "[查明矿产资源储量登记书]已经发生改变,保存吗?";

} // namespace editor_testing
