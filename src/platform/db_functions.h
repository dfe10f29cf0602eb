#pragma once
// SQL functions the program's statements use beyond SQLite's own.
namespace db {

class Connection;

// VAL(x): the leading number of a text, as textrules::Val reads it ("12abc" -> 12, "abc" -> 0);
// a number stays that number and Null stays Null. Whole numbers come back as integers.
void RegisterTextFunctions(Connection& conn);

} // namespace db
