-- Append import of a whole database with all four kinds (attached as src) into a template copy:
-- the kind tables, then kind by kind their child tables, one transaction.
ATTACH :source AS src;
BEGIN;
INSERT INTO main."查明" SELECT * FROM src."查明";
INSERT INTO main."占用" SELECT * FROM src."占用";
INSERT INTO main."停办" SELECT * FROM src."停办";
INSERT INTO main."压覆" SELECT * FROM src."压覆";
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM src."查明");
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM src."查明");
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM src."查明");
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM src."查明");
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM src."查明");
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM src."占用");
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM src."占用");
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM src."占用");
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM src."占用");
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM src."占用");
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM src."停办");
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM src."停办");
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM src."停办");
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM src."停办");
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM src."停办");
INSERT INTO main."登记" SELECT * FROM src."登记" WHERE "登记号" IN (SELECT "登记号" FROM src."压覆");
INSERT INTO main."报告" SELECT * FROM src."报告" WHERE "登记号" IN (SELECT "登记号" FROM src."压覆");
INSERT INTO main."质量" SELECT * FROM src."质量" WHERE "登记号" IN (SELECT "登记号" FROM src."压覆");
INSERT INTO main."资源储量" SELECT * FROM src."资源储量" WHERE "登记号" IN (SELECT "登记号" FROM src."压覆");
INSERT INTO main."坐标" SELECT * FROM src."坐标" WHERE "登记号" IN (SELECT "登记号" FROM src."压覆");
COMMIT;
