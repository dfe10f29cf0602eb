#pragma once
// A registration database made from the template, on the shared connection, with helpers that add
// quality rows and reserve lines the way the reserve dialogs store them.
#include "db.h"
#include "errors.h"
#include "fake_editor.h"
#include "program_state.h"
#include "reserve_context.h"
#include "reserve_table.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace reserves_testing {

inline const char* kReg = "1110101242001";
inline QString u(const char* text) { return QString::fromUtf8(text); }
inline const QString kTitle = QStringLiteral("提示");
inline const char* kOtherReg = "1110101242002";

// One 质量 row; Null where a test leaves a value out.
struct QualityRow {
    int order = 0;
    db::Value mineral = 13001;
    db::Value statObject = 0;
    db::Value oreType{};
    db::Value oreGrade{};
    db::Value name{};
    db::Value value{};
    db::Value unit{};
    bool average = false;
    const char* reg = kReg;
};

// One 资源储量 row: the three class codes with their metal and ore quantities.
struct ReserveRow {
    int order = 0;
    int mineral = 13001;
    int statObject = 0;
    int oreType = 13101;
    int oreGrade = 1;
    db::Value code1{}, metal1{}, ore1{};
    db::Value code2{}, metal2{}, ore2{};
    db::Value code3{}, metal3{}, ore3{};
    db::Value combination{};
    db::Value deductArea{}; // set: the reserves of an overlapped earlier area
    const char* reg = kReg;
    db::Value deductClass{}; // with deductArea: "1000" unless given
    db::Value combinationCode{};
};

class ReserveDbTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("djk.mdb"))));
        // The reserve dialogs work on the registration the editor shows.
        shownEditor.CurrentRegNumber = QString::fromUtf8(kReg);
        shell::SetEditor(&shownEditor);
        context = {};
        context.CurrentRegNumber = QString::fromUtf8(kReg);
    }
    void TearDown() override
    {
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }

    testing_support::FakeEditor shownEditor;
    // What the editor hands to the dialogs it opens over a row.
    reserves::ReserveContext context;

    db::Connection& conn() { return *MAINBAS::vars.AdoConn; }

    void add(const QualityRow& q)
    {
        conn().insertRow(QStringLiteral("质量"), {{QStringLiteral("登记号"), q.reg},
                                                  {QStringLiteral("矿产代码"), q.mineral},
                                                  {QStringLiteral("统计对象"), q.statObject},
                                                  {QStringLiteral("矿石类型"), q.oreType},
                                                  {QStringLiteral("矿石品级"), q.oreGrade},
                                                  {QStringLiteral("组分名"), q.name},
                                                  {QStringLiteral("组分值"), q.value},
                                                  {QStringLiteral("组分单位"), q.unit},
                                                  {QStringLiteral("均值标识"), q.average},
                                                  {QStringLiteral("显示序号"), q.order}});
    }

    void add(const ReserveRow& r)
    {
        conn().insertRow(QStringLiteral("资源储量"), {{QStringLiteral("登记号"), r.reg},
                                                      {QStringLiteral("矿产代码"), r.mineral},
                                                      {QStringLiteral("统计对象"), r.statObject},
                                                      {QStringLiteral("矿石类型"), r.oreType},
                                                      {QStringLiteral("矿石品级"), r.oreGrade},
                                                      {QStringLiteral("储量类型"), r.code1},
                                                      {QStringLiteral("金属量1"), r.metal1},
                                                      {QStringLiteral("矿石量1"), r.ore1},
                                                      {QStringLiteral("基础储量类型"), r.code2},
                                                      {QStringLiteral("金属量2"), r.metal2},
                                                      {QStringLiteral("矿石量2"), r.ore2},
                                                      {QStringLiteral("资源量类型"), r.code3},
                                                      {QStringLiteral("金属量3"), r.metal3},
                                                      {QStringLiteral("矿石量3"), r.ore3},
                                                      {QStringLiteral("矿产组合"), r.combination},
                                                      {QStringLiteral("显示序号"), r.order},
                                                      {QStringLiteral("扣矿区编号"), r.deductArea},
                                                      {QStringLiteral("矿产组合码"), r.combinationCode},
                                                      {QStringLiteral("扣登记分类编号"), !r.deductClass.isNull() ? r.deductClass
                                                                                          : r.deductArea.isNull() ? db::Value()
                                                                                                                  : db::Value("1000")}});
    }

    void add(const std::vector<QualityRow>& rows)
    {
        for (const auto& q : rows)
            add(q);
    }
    void add(const std::vector<ReserveRow>& rows)
    {
        for (const auto& r : rows)
            add(r);
    }

    // The rows of a table as "column=value" texts in 显示序号 order, for exact comparisons.
    QStringList dump(const char* table, const char* columns, const char* where = "1")
    {
        const auto rs = conn().query(QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3 ORDER BY \"显示序号\", rowid")
                                         .arg(QString::fromUtf8(columns), QString::fromUtf8(table), QString::fromUtf8(where)));
        QStringList out;
        for (size_t r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (const auto& v : rs.row(r))
                cells << (v.isNull() ? QStringLiteral("Null") : v.toText());
            out << cells.join(u'|');
        }
        return out;
    }

    void clearRows()
    {
        conn().execute(QStringLiteral("DELETE FROM \"质量\""));
        conn().execute(QStringLiteral("DELETE FROM \"资源储量\""));
    }

    // The worked example: an average-content copper group over reserve lines of several ore types and
    // grades: reserve codes 111b, 121b (two lines summed) and 122b, one basic-reserve code, two
    // resource codes; lines of an overlapped area, of another mineral and of another registration,
    // and a line without any code, stay out of the sums.
    void addAverageExample()
    {
        add(std::vector<ReserveRow>{
            {.order = 101, .oreType = 13101, .oreGrade = 1, .code1 = "111", .metal1 = 999.0, .ore1 = 999.0,
             .combination = "共生", .deductArea = "410102001"},
            {.order = 102, .oreType = 13101, .oreGrade = 1, .code1 = "121b", .metal1 = 100.0, .ore1 = 2000.0,
             .code2 = "122b", .metal2 = 50.0, .ore2 = 1000.0, .code3 = "331", .metal3 = 10.0, .ore3 = 300.0,
             .combination = "单一"},
            {.order = 103, .oreType = 13102, .oreGrade = 2, .code1 = "111b", .metal1 = 20.5, .ore1 = 400.0,
             .code3 = "333", .metal3 = db::Value(), .ore3 = 0.0},
            {.order = 104, .oreType = 13103, .oreGrade = 500, .code1 = "121b", .metal1 = 1.5, .ore1 = 30.0, .code2 = "",
             .code3 = ""},
            {.order = 105, .oreType = 13101, .oreGrade = 2, .code1 = "122b", .metal1 = db::Value(), .ore1 = 5.0},
            {.order = 106, .oreType = 13101, .oreGrade = 1, .metal1 = 7.0, .ore1 = 7.0, .metal3 = 7.0, .ore3 = 7.0},
            {.order = 107, .mineral = 12001, .oreType = 12101, .code1 = "111b", .metal1 = 1.0, .ore1 = 1.0},
            {.order = 108, .code1 = "111b", .metal1 = 1.0, .ore1 = 1.0, .reg = kOtherReg},
        });
    }
};

} // namespace reserves_testing
