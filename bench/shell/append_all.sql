-- Append import of a whole database with all four kinds (attached as src) into a template copy, as
-- the program does it: the registration database backed up first (DATABASE_BAKUP.MDB in the working
-- folder), a page cache of 32 MB, then in one transaction each kind table's rows whose number neither
-- 登记 nor a kind table holds yet, the numbers appended kept with their kind in a temporary table with
-- a key, then kind by kind the child tables' rows of the numbers appended from that kind.
.backup main DATABASE_BAKUP.MDB
PRAGMA cache_size = -32768;
ATTACH :source AS src;
BEGIN;
CREATE TEMP TABLE appended ("登记号" TEXT PRIMARY KEY, kind INTEGER);
INSERT OR IGNORE INTO temp.appended SELECT s."登记号", 0 FROM src."查明" s
    WHERE NOT EXISTS (SELECT 1 FROM main."登记" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."查明" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."占用" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."停办" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."压覆" m WHERE m."登记号" = s."登记号");
INSERT INTO main."查明" SELECT * FROM src."查明" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 0);
INSERT OR IGNORE INTO temp.appended SELECT s."登记号", 1 FROM src."占用" s
    WHERE NOT EXISTS (SELECT 1 FROM main."登记" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."查明" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."占用" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."停办" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."压覆" m WHERE m."登记号" = s."登记号");
INSERT INTO main."占用" SELECT * FROM src."占用" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 1);
INSERT OR IGNORE INTO temp.appended SELECT s."登记号", 2 FROM src."停办" s
    WHERE NOT EXISTS (SELECT 1 FROM main."登记" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."查明" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."占用" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."停办" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."压覆" m WHERE m."登记号" = s."登记号");
INSERT INTO main."停办" SELECT * FROM src."停办" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 2);
INSERT OR IGNORE INTO temp.appended SELECT s."登记号", 3 FROM src."压覆" s
    WHERE NOT EXISTS (SELECT 1 FROM main."登记" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."查明" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."占用" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."停办" m WHERE m."登记号" = s."登记号") AND NOT EXISTS (SELECT 1 FROM main."压覆" m WHERE m."登记号" = s."登记号");
INSERT INTO main."压覆" SELECT * FROM src."压覆" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 3);
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 0);
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 0);
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 0);
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 0);
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 0);
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 1);
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 1);
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 1);
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 1);
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 1);
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 2);
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 2);
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 2);
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 2);
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 2);
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 3);
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 3);
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 3);
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 3);
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM temp.appended WHERE kind = 3);
DROP TABLE temp.appended;
COMMIT;
