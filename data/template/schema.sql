-- Template registration database (djk.sys): every table, in the column order
-- that exports and imports rely on (they match columns by position), with
-- Access-like declared types from which the database layer derives each
-- field's type code.
--
-- Types: TEXT(n) text, LONGTEXT memo (not MEMO: SQLite would give a column
-- declared MEMO numeric affinity and turn a remark such as "007" into 7),
-- DOUBLE, LONG, SHORT, BIT.  Dates of the form are text ("2005年3月1日").
--
-- No primary keys and no UNIQUE constraints: imports append rows table by
-- table and the reserve and quality tables hold many rows per registration;
-- lookups go through the plain indexes at the end.

-- Registration kind 1: the mining area of an identified-reserves registration
-- (first page of the form, the main ore body and beneficiation of the second
-- page, the remarks, and the longitude/latitude extent of the boundary).
CREATE TABLE "查明" (
    "登记号"         TEXT(13),
    "探矿权人"       TEXT(100),
    "矿区名称"       TEXT(100),
    "矿区编号"       TEXT(9),
    "行政区代码"     LONG,
    "许可证号"       TEXT(20),
    "通讯地址"       TEXT(100),
    "邮政编码"       TEXT(6),
    "电话号码"       TEXT(20),
    "电子邮箱"       TEXT(50),
    "中心点Y坐标"    DOUBLE,
    "中心点X坐标"    DOUBLE,
    "有效期止"       TEXT(20),
    "勘查投资"       DOUBLE,
    "县城名"         TEXT(50),
    "方位"           DOUBLE,
    "至县直距"       DOUBLE,
    "交通线名称"     TEXT(50),
    "车站名称"       TEXT(50),
    "运距"           DOUBLE,
    "直距"           DOUBLE,
    "交通类别"       TEXT(50),
    "水源地名称"     TEXT(50),
    "水源地距离"     DOUBLE,
    "供水满足程度"   TEXT(20),
    "距电网距离"     DOUBLE,
    "供电满足程度"   TEXT(20),
    "矿床名称"       TEXT(100),
    "矿床类型"       TEXT(100),
    "矿床类型代码"   LONG,
    "含矿层位"       TEXT(50),
    "矿体总数"       LONG,
    "总厚度"         DOUBLE,
    "有益有害指标"   TEXT(255),
    "矿体最小垂深"   DOUBLE,
    "矿体最大垂深"   DOUBLE,
    "构造复杂程度"   TEXT(20),
    "煤层稳定程度"   TEXT(20),
    "沼气等级"       TEXT(20),
    "煤尘"           TEXT(20),
    "矿区远景评价"   TEXT(20),
    "水文地质条件"   TEXT(20),
    "最大涌水量"     DOUBLE,
    "正常涌水量"     DOUBLE,
    "有利不利条件"   TEXT(255),
    "开采方式"       TEXT(20),
    "剥离系数"       DOUBLE,
    "资源储量规模码" LONG,
    "资源储量规模"   TEXT(50),
    "主矿体名称"     TEXT(50),
    "主矿体形态"     TEXT(50),
    "主矿体长度"     TEXT(20),
    "主矿体宽度"     TEXT(20),
    "主矿体厚度"     TEXT(20),
    "主矿体倾向"     TEXT(20),
    "主矿体倾角"     TEXT(20),
    "矿体最小埋深"   DOUBLE,
    "矿体最大埋深"   DOUBLE,
    "占全矿区比例"   DOUBLE,
    "选矿方法"       TEXT(50),
    "选矿试验程度"   TEXT(20),
    "选矿难易程度"   TEXT(20),
    "入选矿石名称"   TEXT(100),
    "精矿名称1"      TEXT(50),
    "组分名1"        TEXT(30),
    "入选品位1"      DOUBLE,
    "精矿品位1"      DOUBLE,
    "尾矿品位1"      DOUBLE,
    "选矿成本1"      DOUBLE,
    "精矿成本1"      DOUBLE,
    "选矿回收率1"    DOUBLE,
    "精矿名称2"      TEXT(50),
    "组分名2"        TEXT(30),
    "入选品位2"      DOUBLE,
    "精矿品位2"      DOUBLE,
    "尾矿品位2"      DOUBLE,
    "选矿成本2"      DOUBLE,
    "精矿成本2"      DOUBLE,
    "选矿回收率2"    DOUBLE,
    "精矿名称3"      TEXT(50),
    "组分名3"        TEXT(30),
    "入选品位3"      DOUBLE,
    "精矿品位3"      DOUBLE,
    "尾矿品位3"      DOUBLE,
    "选矿成本3"      DOUBLE,
    "精矿成本3"      DOUBLE,
    "选矿回收率3"    DOUBLE,
    "品位单位1"      TEXT(20),
    "品位单位2"      TEXT(20),
    "品位单位3"      TEXT(20),
    "备注"           LONGTEXT,
    "东经起"         DOUBLE,
    "东经止"         DOUBLE,
    "北纬起"         DOUBLE,
    "北纬止"         DOUBLE
);

-- Cover page and the three review opinions of the coordinates page.
CREATE TABLE "登记" (
    "登记号"     TEXT(13),
    "填表人"     TEXT(20),
    "填表负责人" TEXT(20),
    "填表日期"   TEXT(20),
    "填报单位"   TEXT(100),
    "核实意见"   LONGTEXT,
    "核实负责人" TEXT(50),
    "核实单位"   TEXT(100),
    "核实日期"   TEXT(20),
    "初审意见"   LONGTEXT,
    "初审负责人" TEXT(50),
    "初审单位"   TEXT(100),
    "初审日期"   TEXT(20),
    "审定意见"   LONGTEXT,
    "审定负责人" TEXT(50),
    "审定单位"   TEXT(100),
    "审定日期"   TEXT(20)
);

-- The geological report, its review, filing and feasibility study.
-- The code columns hold the entry code of their vocabulary as a number;
-- the reasons for non-use are text (older databases hold "11000" there).
CREATE TABLE "报告" (
    "登记号"         TEXT(13),
    "探矿权人"       TEXT(100),
    "报告名称"       TEXT(100),
    "野外完成日期"   TEXT(20),
    "报告提交日期"   TEXT(20),
    "汇交证书号"     TEXT(30),
    "提交评审原因"   TEXT(50),
    "勘查单位"       TEXT(100),
    "勘查阶段码"     LONG,
    "勘查阶段"       TEXT(50),
    "可利用情况码"   LONG,
    "可利用情况"     TEXT(50),
    "未用原因1码"    TEXT(10),
    "未用原因2码"    TEXT(10),
    "未用原因3码"    TEXT(10),
    "评审机构"       TEXT(100),
    "评审日期"       TEXT(20),
    "评审文号"       TEXT(100),
    "评审结论"       TEXT(100),
    "评估师"         TEXT(50),
    "备案机关"       TEXT(100),
    "备案日期"       TEXT(20),
    "备案文号"       TEXT(100),
    "可行性报告名"   TEXT(100),
    "可行性完成单位" TEXT(100),
    "可行性完成日期" TEXT(20),
    "可行性阶段码"   LONG,
    "可行性阶段"     TEXT(50),
    "可行性结论"     TEXT(100),
    "规划状况"       LONGTEXT
);

-- Coordinates page: each range's boundary string next to its area and
-- elevations, then the main exploration work.
CREATE TABLE "坐标" (
    "登记号"       TEXT(13),
    "矿权坐标"     LONGTEXT,
    "矿权面积"     DOUBLE,
    "矿权最低标高" DOUBLE,
    "矿权最高标高" DOUBLE,
    "计算坐标"     LONGTEXT,
    "计算面积"     DOUBLE,
    "计算最低标高" DOUBLE,
    "计算最高标高" DOUBLE,
    "钻孔"         LONG,
    "总进尺"       DOUBLE,
    "坑道掘进"     DOUBLE
);

-- Ore quality: type and grade are text here, because average-content rows
-- (均值标识 set) keep free descriptions in them.
CREATE TABLE "质量" (
    "登记号"   TEXT(13),
    "矿产代码" LONG,
    "统计对象" SHORT,
    "矿石类型" TEXT(255),
    "矿石品级" TEXT(255),
    "组分名"   TEXT(50),
    "组分值"   DOUBLE,
    "组分单位" TEXT(20),
    "均值标识" BIT DEFAULT 0,
    "显示序号" LONG
);

-- Reserve lines: up to three class-code triples per row.  A row with a
-- deduction key (扣矿区编号, 扣登记分类编号) or, in older data, an 原登记号
-- holds reserves of an overlapped earlier area.
CREATE TABLE "资源储量" (
    "登记号"         TEXT(13),
    "矿产代码"       LONG,
    "统计对象"       SHORT,
    "矿石类型"       LONG,
    "矿石品级"       LONG,
    "储量类型"       TEXT(10),
    "金属量1"        DOUBLE,
    "矿石量1"        DOUBLE,
    "基础储量类型"   TEXT(10),
    "金属量2"        DOUBLE,
    "矿石量2"        DOUBLE,
    "资源量类型"     TEXT(10),
    "金属量3"        DOUBLE,
    "矿石量3"        DOUBLE,
    "矿产组合码"     SHORT,
    "矿产组合"       TEXT(50),
    "原登记号"       TEXT(13),
    "显示序号"       LONG,
    "扣矿区编号"     TEXT(9),
    "扣登记分类编号" TEXT(4)
);

-- Registration kinds 2 (occupied), 3 (suspended) and 4 (covered by
-- construction): not edited here, carried along by exchange and upgrade.
CREATE TABLE "占用" (
    "登记号"       TEXT(13),
    "采矿权人"     TEXT(100),
    "矿区编号"     TEXT(9),
    "所属矿山编号" LONG,
    "矿区名称"     TEXT(100),
    "行政区代码"   LONG
);

CREATE TABLE "停办" (
    "登记号"       TEXT(13),
    "采矿权人"     TEXT(100),
    "矿区编号"     TEXT(9),
    "所属矿山编号" LONG,
    "矿区名称"     TEXT(100),
    "行政区代码"   LONG
);

CREATE TABLE "压覆" (
    "登记号"       TEXT(13),
    "建设单位"     TEXT(100),
    "矿区编号"     TEXT(9),
    "所属矿山编号" LONG,
    "矿区名称"     TEXT(100),
    "行政区代码"   LONG
);

-- One row: the office's province code (a number; read by its leading number).
CREATE TABLE "参数表" (
    "省代码" DOUBLE,
    "年度"   SHORT
);

-- One row: the schema and code version that upgrades compare.
CREATE TABLE "数据库参数" (
    "版本号" TEXT(20)
);

-- General vocabularies: one list per 表号; 代码 is 表号 * 1000 + 表内码, and
-- the row with 表内码 0 is the list's title.
CREATE TABLE "cb01" (
    "表号"   SHORT,
    "表内码" LONG,
    "代码"   LONG,
    "名称"   TEXT(100)
);

-- Ore types per mineral.
CREATE TABLE "cb02" (
    "矿产代码"     LONG,
    "矿石类型"     LONG,
    "矿石类型名称" TEXT(50)
);

-- Ore grades per mineral (coal: the older brands 1-13 and the newer 14-30).
CREATE TABLE "cb03" (
    "矿产代码"     LONG,
    "矿石品级"     LONG,
    "矿石品级名称" TEXT(50)
);

-- Quality components per mineral: symbol, full name and a unit.
CREATE TABLE "cb04" (
    "矿产代码"   LONG,
    "品质"       TEXT(20),
    "品质名"     TEXT(50),
    "品质单位名" TEXT(20)
);

-- Deposit types.
CREATE TABLE "cb05" (
    "代码" LONG,
    "名称" TEXT(100)
);

-- Minerals, one row per statistic object (0 for a mineral with a single
-- one); 矿产类别 is a cb01 代码.  计算单位标识 0: counted in ore only.
CREATE TABLE "cb06" (
    "矿产类别"     LONG,
    "矿产代码"     LONG,
    "矿产名称"     TEXT(50),
    "统计对象"     SHORT,
    "计算对象名称" TEXT(50),
    "金属量单位"   TEXT(20),
    "矿石量单位"   TEXT(20),
    "计算单位标识" SHORT
);

-- Administrative regions; DM is compared with 行政区代码 as a number.
CREATE TABLE "cb08" (
    "DM" LONG,
    "MC" TEXT(50)
);

-- Ore-bearing horizons: the value itself is what 含矿层位 stores.
CREATE TABLE "cb09" (
    "DM" TEXT(50)
);

-- Reserve class codes with the kind of quantity each one classes.
CREATE TABLE "cb13" (
    "DM" TEXT(10),
    "MC" TEXT(50),
    "类别" TEXT(10)
);

CREATE INDEX "ix_查明_登记号" ON "查明" ("登记号");
CREATE INDEX "ix_查明_行政区代码" ON "查明" ("行政区代码");
CREATE INDEX "ix_查明_矿区编号" ON "查明" ("矿区编号");
-- The order of the mining-area navigation (area, the year digits of the number, the number),
-- with the area name, so that the tree is read from the index without a sort. The expression
-- must stay word for word as the navigation writes it. Databases made before this index get it
-- when they are opened (see MAINBAS::EnsureAddedIndexes).
CREATE INDEX "ix_查明_矿区年份" ON "查明" ("矿区编号", substr("登记号", max(length("登记号")-5, 1), 2), "登记号", "矿区名称");
CREATE INDEX "ix_登记_登记号" ON "登记" ("登记号");
CREATE INDEX "ix_报告_登记号" ON "报告" ("登记号");
CREATE INDEX "ix_坐标_登记号" ON "坐标" ("登记号");
CREATE INDEX "ix_质量_登记号" ON "质量" ("登记号", "显示序号");
CREATE INDEX "ix_资源储量_登记号" ON "资源储量" ("登记号", "显示序号");
CREATE INDEX "ix_资源储量_矿产代码" ON "资源储量" ("矿产代码");
-- A registration's rows of one mineral (the reserve editors' statements). Without it the planner
-- takes the mineral index and reads every row of that mineral in the database. Databases made
-- before it get it when they are opened (see MAINBAS::EnsureAddedIndexes).
CREATE INDEX "ix_资源储量_登记号_矿产代码" ON "资源储量" ("登记号", "矿产代码");
CREATE INDEX "ix_资源储量_原登记号" ON "资源储量" ("原登记号");
CREATE INDEX "ix_占用_登记号" ON "占用" ("登记号");
CREATE INDEX "ix_占用_行政区代码" ON "占用" ("行政区代码");
CREATE INDEX "ix_停办_登记号" ON "停办" ("登记号");
CREATE INDEX "ix_停办_行政区代码" ON "停办" ("行政区代码");
CREATE INDEX "ix_压覆_登记号" ON "压覆" ("登记号");
CREATE INDEX "ix_压覆_行政区代码" ON "压覆" ("行政区代码");

CREATE INDEX "ix_cb01_表号" ON "cb01" ("表号", "表内码");
CREATE INDEX "ix_cb01_代码" ON "cb01" ("代码");
CREATE INDEX "ix_cb02_矿产代码" ON "cb02" ("矿产代码");
CREATE INDEX "ix_cb03_矿产代码" ON "cb03" ("矿产代码");
CREATE INDEX "ix_cb04_矿产代码" ON "cb04" ("矿产代码");
CREATE INDEX "ix_cb06_矿产代码" ON "cb06" ("矿产代码", "统计对象");
CREATE INDEX "ix_cb06_矿产类别" ON "cb06" ("矿产类别");
CREATE INDEX "ix_cb08_DM" ON "cb08" ("DM");
