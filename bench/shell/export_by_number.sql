-- Export by number of every 查明 registration, as the program does it: the six tables of the
-- registration database (attached as src) into a template copy that commits without waiting for the
-- disk (the work file is a scratch file), ordered by number, the province code written into
-- 参数表, one transaction.
PRAGMA synchronous = OFF;
ATTACH :source AS src;
BEGIN;
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."查明" SELECT * FROM src."查明" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."参数表" ("省代码") SELECT 110000 WHERE NOT EXISTS (SELECT 1 FROM main."参数表");
UPDATE main."参数表" SET "省代码" = 110000 WHERE rowid = (SELECT min(rowid) FROM main."参数表");
COMMIT;
