-- Region import, no region, kind 查明: every 查明 registration and its rows deleted from a copy of the
-- registration database, then copied back from the file (attached as src), one transaction.
ATTACH :source AS src;
BEGIN;
DELETE FROM main."登记" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."报告" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."质量" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."坐标" WHERE "登记号" IN (SELECT "登记号" FROM main."查明");
DELETE FROM main."查明";
INSERT INTO main."查明" SELECT * FROM src."查明" ORDER BY rowid;
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM src."查明") ORDER BY rowid;
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM src."查明") ORDER BY rowid;
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM src."查明") ORDER BY rowid;
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM src."查明") ORDER BY rowid;
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM src."查明") ORDER BY rowid;
COMMIT;
