-- Deletion of every 查明 number but the first from the six registration tables, one transaction.
BEGIN;
DELETE FROM "登记" WHERE "登记号" > (SELECT min("登记号") FROM "登记" WHERE substr("登记号",1,1)='1') AND substr("登记号",1,1)='1';
DELETE FROM "查明" WHERE "登记号" > (SELECT min("登记号") FROM "登记" WHERE substr("登记号",1,1)='1') AND substr("登记号",1,1)='1';
DELETE FROM "报告" WHERE "登记号" > (SELECT min("登记号") FROM "登记" WHERE substr("登记号",1,1)='1') AND substr("登记号",1,1)='1';
DELETE FROM "质量" WHERE "登记号" > (SELECT min("登记号") FROM "登记" WHERE substr("登记号",1,1)='1') AND substr("登记号",1,1)='1';
DELETE FROM "资源储量" WHERE "登记号" > (SELECT min("登记号") FROM "登记" WHERE substr("登记号",1,1)='1') AND substr("登记号",1,1)='1';
DELETE FROM "坐标" WHERE "登记号" > (SELECT min("登记号") FROM "登记" WHERE substr("登记号",1,1)='1') AND substr("登记号",1,1)='1';
COMMIT;
