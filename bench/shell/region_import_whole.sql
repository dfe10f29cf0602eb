-- Region import, no region, kind 查明, as the program does it: the registration database (a copy of
-- the generated one) backed up first (DATABASE_BAKUP.MDB in the working folder), then in one
-- transaction every 查明 registration and its rows deleted, the file's (attached as src) numbers
-- checked (each a text, none held any more in 登记 or a kind table, none listed twice), kept in a
-- temporary table with a key, and the rows copied back in stored order, the children by that table.
.backup main DATABASE_BAKUP.MDB
ATTACH :source AS src;
BEGIN;
DELETE FROM main."登记" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."报告" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."质量" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."坐标" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."查明";
SELECT count(*) FROM src."查明" s
    WHERE typeof(s."登记号") <> 'text'
       OR EXISTS (SELECT 1 FROM main."登记" WHERE "登记号" = s."登记号")
       OR EXISTS (SELECT 1 FROM main."查明" WHERE "登记号" = s."登记号")
       OR EXISTS (SELECT 1 FROM main."占用" WHERE "登记号" = s."登记号")
       OR EXISTS (SELECT 1 FROM main."停办" WHERE "登记号" = s."登记号")
       OR EXISTS (SELECT 1 FROM main."压覆" WHERE "登记号" = s."登记号");
SELECT count(*) - count(DISTINCT "登记号") FROM src."查明";
CREATE TEMP TABLE chosen ("登记号" TEXT PRIMARY KEY);
INSERT OR IGNORE INTO temp.chosen SELECT "登记号" FROM src."查明";
SELECT count(*) FROM src."登记" s
    WHERE "登记号" IN (SELECT "登记号" FROM temp.chosen)
      AND (typeof(s."登记号") <> 'text' OR EXISTS (SELECT 1 FROM main."登记" WHERE "登记号" = s."登记号"));
INSERT INTO main."查明" SELECT * FROM src."查明" ORDER BY rowid;
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM temp.chosen) ORDER BY rowid;
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM temp.chosen) ORDER BY rowid;
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM temp.chosen) ORDER BY rowid;
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM temp.chosen) ORDER BY rowid;
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM temp.chosen) ORDER BY rowid;
DROP TABLE temp.chosen;
COMMIT;
