-- Import by number of every 查明 number of a file (attached as src) into a template copy, in stored
-- order, one transaction.
ATTACH :source AS src;
BEGIN;
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE substr("登记号",1,1)='1' ORDER BY rowid;
INSERT INTO main."查明" SELECT * FROM src."查明" WHERE substr("登记号",1,1)='1' ORDER BY rowid;
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE substr("登记号",1,1)='1' ORDER BY rowid;
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE substr("登记号",1,1)='1' ORDER BY rowid;
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE substr("登记号",1,1)='1' ORDER BY rowid;
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE substr("登记号",1,1)='1' ORDER BY rowid;
COMMIT;
