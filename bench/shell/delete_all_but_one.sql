-- Deletion of the numbers the program is given (every 查明 number but the first, one a line in
-- numbers.txt of the working folder, written before the timing), as the program does it: the list
-- into a temporary table with a key, then each of the six registration tables' rows of its numbers,
-- one transaction.
BEGIN;
CREATE TEMP TABLE "QL_DELETE_NUMBERS" ("登记号" TEXT PRIMARY KEY);
.import --csv --schema temp numbers.txt QL_DELETE_NUMBERS
DELETE FROM "登记" WHERE "登记号" IN (SELECT "登记号" FROM temp."QL_DELETE_NUMBERS");
DELETE FROM "查明" WHERE "登记号" IN (SELECT "登记号" FROM temp."QL_DELETE_NUMBERS");
DELETE FROM "报告" WHERE "登记号" IN (SELECT "登记号" FROM temp."QL_DELETE_NUMBERS");
DELETE FROM "质量" WHERE "登记号" IN (SELECT "登记号" FROM temp."QL_DELETE_NUMBERS");
DELETE FROM "资源储量" WHERE "登记号" IN (SELECT "登记号" FROM temp."QL_DELETE_NUMBERS");
DELETE FROM "坐标" WHERE "登记号" IN (SELECT "登记号" FROM temp."QL_DELETE_NUMBERS");
DROP TABLE temp."QL_DELETE_NUMBERS";
COMMIT;
