-- Import by number of every 查明 number of a file (attached as src) into a template copy, as the
-- program does it: the registration database backed up first (DATABASE_BAKUP.MDB in the working
-- folder), then in one transaction the 登记 rows of 13-character numbers, each looked up in the
-- registration database first (one held there would be renumbered: the generated numbers are all
-- new), the numbers stored kept as the map the other tables' rows are chosen by, and the other five
-- tables' rows of mapped numbers, in stored order.
.backup main DATABASE_BAKUP.MDB
ATTACH :source AS src;
BEGIN;
CREATE TEMP TABLE imported ("登记号" TEXT PRIMARY KEY);
INSERT OR IGNORE INTO temp.imported
    SELECT s."登记号" FROM src."登记" s
    WHERE substr(s."登记号",1,1)='1' AND length(s."登记号")=13
      AND NOT EXISTS (SELECT 1 FROM main."登记" m WHERE m."登记号"=s."登记号")
    ORDER BY s.rowid;
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE substr("登记号",1,1)='1' AND "登记号" IN (SELECT "登记号" FROM temp.imported) ORDER BY rowid;
INSERT INTO main."查明" SELECT * FROM src."查明" WHERE substr("登记号",1,1)='1' AND "登记号" IN (SELECT "登记号" FROM temp.imported) ORDER BY rowid;
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE substr("登记号",1,1)='1' AND "登记号" IN (SELECT "登记号" FROM temp.imported) ORDER BY rowid;
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE substr("登记号",1,1)='1' AND "登记号" IN (SELECT "登记号" FROM temp.imported) ORDER BY rowid;
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE substr("登记号",1,1)='1' AND "登记号" IN (SELECT "登记号" FROM temp.imported) ORDER BY rowid;
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE substr("登记号",1,1)='1' AND "登记号" IN (SELECT "登记号" FROM temp.imported) ORDER BY rowid;
DROP TABLE temp.imported;
COMMIT;
