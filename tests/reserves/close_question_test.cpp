// Every way of closing a reserve window that holds unsaved input asks the window's own question:
// Esc wherever the focus is (a button, a list, a box), the close box, reject() from code and the
// window's exit button. Cancel keeps the window and the input; OK closes without writing.
#include "frm_edit.h"
#include "frm_edit_over.h"
#include "frm_kszl.h"
#include "frm_zycl.h"
#include "reserve_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using reserves_testing::kTitle;
using reserves_testing::ReserveRow;
using reserves_testing::u;
using testing_support::ScriptedDialogs;

// One window: how it opens holding unsaved input, what it asks, what counts as its input, how its
// exit button is pressed, and the controls Esc is tried from ("" for a list the test opens first).
struct Window {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    QString question;
    std::function<QString(QDialog&)> input;
    std::function<void(QDialog&)> exitButton;
    // Esc from these controls, by object name; each entry says how it gets the focus.
    std::vector<std::pair<const char*, std::function<QWidget*(QDialog&)>>> escFrom;
};

QWidget* child(QDialog& d, const char* name) { return d.findChild<QWidget*>(QString::fromUtf8(name)); }

template <class W>
W& as(QDialog& d)
{
    return static_cast<W&>(d);
}

// The row the quality and reserve dialogs open over.
reserves::ReserveContext rowContext()
{
    reserves::ReserveContext context;
    context.CurrentRegNumber = QString::fromUtf8(reserves_testing::kReg);
    context.EditRowMineralCode = 13001;
    context.EditRowOreType = 13101;
    context.EditRowOreGrade = 1;
    context.EditRowOrderBase = 200;
    return context;
}

// A mineral chosen for row 2 but no quality or reserves yet: input that exists only in the grid.
template <class W>
std::unique_ptr<QDialog> withRowWithoutData()
{
    auto w = std::make_unique<W>();
    w->grid.setText(2, 1, u("铁矿"));
    w->grid.setCode(2, 1, 12001);
    w->PaintGrid();
    return w;
}

template <class W>
QString rowTwo(QDialog& d)
{
    return as<W>(d).grid.text(2, 1);
}

const std::vector<Window>& Windows()
{
    static const std::vector<Window> windows = {
        {"FrmKszl",
         [] {
             auto w = std::make_unique<FrmKszl>(rowContext());
             w->setBoxText(2, u("Cu"));
             return std::unique_ptr<QDialog>(std::move(w));
         },
         u("矿石质量信息已经修改，将不保存，确定要退出吗？"),
         [](QDialog& d) { return as<FrmKszl>(d).boxText(2); },
         [](QDialog& d) { as<FrmKszl>(d).Command1[2]->click(); },
         {{"Command1_0", [](QDialog& d) { return child(d, "Command1_0"); }},
          {"Check1", [](QDialog& d) { return child(d, "Check1"); }},
          {"Kn4Data_2", [](QDialog& d) { return child(d, "Kn4Data_2"); }},
          {"List1_0",
           [](QDialog& d) {
               auto& f = as<FrmKszl>(d);
               f.Kn4Data_Click(2);
               f.Command2_Click();
               return static_cast<QWidget*>(f.List1[0]);
           }}}},
        {"FrmZycl",
         [] {
             auto w = std::make_unique<FrmZycl>(rowContext());
             w->Kn5Data[1]->setText(u("12.5"));
             return std::unique_ptr<QDialog>(std::move(w));
         },
         u("资源储量信息已经修改，将不保存，确定要退出吗？"),
         [](QDialog& d) { return as<FrmZycl>(d).Kn5Data[1]->text(); },
         [](QDialog& d) { as<FrmZycl>(d).Command1[2]->click(); },
         // Entering a code box hands the focus to its drop button: the state the dialog is mostly in.
         {{"Command5 (entered Kn5Data_0)", [](QDialog& d) { return child(d, "Kn5Data_0"); }},
          {"Kn5Data_1", [](QDialog& d) { return child(d, "Kn5Data_1"); }},
          {"List2_0",
           [](QDialog& d) {
               auto& f = as<FrmZycl>(d);
               f.Kn5Data[0]->setFocus();
               f.Command5_Click();
               return static_cast<QWidget*>(f.List2[0]);
           }}}},
        {"FrmEdit", [] { return withRowWithoutData<FrmEdit>(); },
         u("以下数据无矿石质量/资源储量数据，将不保存：\n铁矿"), rowTwo<FrmEdit>,
         [](QDialog& d) { as<FrmEdit>(d).Command2[1]->click(); },
         {{"Command2_1", [](QDialog& d) { return child(d, "Command2_1"); }},
          {"MSFlexGrid1", [](QDialog& d) { return child(d, "MSFlexGrid1"); }},
          {"TreeView1",
           [](QDialog& d) {
               auto& f = as<FrmEdit>(d);
               f.setCurrentCell(3, 1);
               f.MSFlexGrid1_Click();
               f.Command1_Click();
               return static_cast<QWidget*>(f.TreeView1);
           }}}},
        {"FrmEditOver", [] { return withRowWithoutData<FrmEditOver>(); },
         u("以下数据无资源储量数据，将不保存：\n铁矿"), rowTwo<FrmEditOver>,
         [](QDialog& d) { as<FrmEditOver>(d).Command2[1]->click(); },
         {{"Command2_0", [](QDialog& d) { return child(d, "Command2_0"); }},
          {"List2", [](QDialog& d) { return child(d, "List2"); }},
          {"Text1", [](QDialog& d) { return child(d, "Text1"); }},
          {"Combo1", [](QDialog& d) { return child(d, "Combo1"); }}}},
    };
    return windows;
}

struct Way {
    size_t window;
    int esc; // index into escFrom; -1 for the ways below
    enum Kind { Esc, CloseBox, Reject, ExitButton } kind;
};

std::vector<Way> AllWays()
{
    std::vector<Way> ways;
    for (size_t w = 0; w < Windows().size(); ++w) {
        for (size_t e = 0; e < Windows()[w].escFrom.size(); ++e)
            ways.push_back({w, static_cast<int>(e), Way::Esc});
        for (Way::Kind k : {Way::CloseBox, Way::Reject, Way::ExitButton})
            ways.push_back({w, -1, k});
    }
    return ways;
}

std::string WayName(const testing::TestParamInfo<Way>& info)
{
    const Window& w = Windows()[info.param.window];
    std::string how;
    switch (info.param.kind) {
    case Way::Esc:
        how = "EscFrom" + std::string(w.escFrom[static_cast<size_t>(info.param.esc)].first);
        how = how.substr(0, how.find(' '));
        break;
    case Way::CloseBox:
        how = "CloseBox";
        break;
    case Way::Reject:
        how = "Reject";
        break;
    case Way::ExitButton:
        how = "ExitButton";
        break;
    }
    return std::string(w.name) + "_" + how;
}

class CloseFixture : public reserves_testing::ReserveDbTest {
protected:
    void SetUp() override
    {
        ReserveDbTest::SetUp();
        // A key for the overlap editor.
        add(ReserveRow{.order = 101, .code1 = "331", .metal1 = 1.0, .combination = "单一矿产",
                       .deductArea = "410102001", .combinationCode = 1});
    }

    // Closes the window the way of the case; answers whether it closed.
    bool closeOnce(QDialog& d, const Window& w, const Way& way)
    {
        switch (way.kind) {
        case Way::Esc: {
            QWidget* target = w.escFrom[static_cast<size_t>(way.esc)].second(d);
            target->setFocus();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && d.isAncestorOf(focus) ? focus : target, Qt::Key_Escape);
            break;
        }
        case Way::CloseBox:
            d.close();
            break;
        case Way::Reject:
            d.reject();
            break;
        case Way::ExitButton:
            w.exitButton(d);
            break;
        }
        return !d.isVisible();
    }
};

class CloseQuestionTest : public CloseFixture, public testing::WithParamInterface<Way> {};

TEST_P(CloseQuestionTest, AsksAndCancelKeepsTheWindowAndItsInput)
{
    const Way way = GetParam();
    const Window& w = Windows()[way.window];
    const QString before = testing_support::DumpRegistrationTables(conn());
    std::unique_ptr<QDialog> d = w.open();
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    const QString typed = w.input(*d);

    ScriptedDialogs dialogs;
    dialogs.expectBox(w.question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbCancel);
    EXPECT_FALSE(closeOnce(*d, w, way)) << "Cancel keeps the window";
    EXPECT_TRUE(dialogs.allAnswered()) << "the window's question was asked";
    EXPECT_EQ(w.input(*d), typed) << "and the input";

    dialogs.expectBox(w.question, kTitle, ui::vbInformation | ui::vbOKCancel, ui::vbOK);
    EXPECT_TRUE(closeOnce(*d, w, way)) << "OK closes";
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before) << "without writing";
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfEveryWindow, CloseQuestionTest, testing::ValuesIn(AllWays()), WayName);

// Without unsaved input the same ways close at once, asking nothing.
TEST_F(CloseFixture, WithNothingTypedEscClosesWithoutAQuestion)
{
    ScriptedDialogs dialogs;
    FrmKszl kszl(rowContext());
    FrmZycl zycl(rowContext());
    FrmEdit edit;
    FrmEditOver over;
    for (QDialog* d : std::initializer_list<QDialog*>{&kszl, &zycl, &edit, &over}) {
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(d->findChildren<QPushButton*>().front(), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << d->objectName().toStdString();
    }
}

} // namespace
