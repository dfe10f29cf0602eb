-- Export by number of every 查明 registration, as the sqlite3 shell does it: the six tables of the
-- registration database (attached as src) into a template copy, ordered by number, one transaction.
ATTACH :source AS src;
BEGIN;
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."查明" SELECT * FROM src."查明" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE substr("登记号",1,1)='1' ORDER BY "登记号";
COMMIT;
