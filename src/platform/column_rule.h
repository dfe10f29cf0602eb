#pragma once
// The one rule of what a column may hold, read from its declared type: no text where a number
// belongs, whole numbers within their type's range in LONG, SHORT, BYTE and BIT columns, no text
// longer than its TEXT(n), a date as a real date, and the imports' rule of doubtful years. The
// database layer (every save, copy, import and export) and the XML exchange library apply it.
// Qt Core only: the XML exchange library, which links nothing of the program, compiles this file.
#include <QString>
#include <QStringView>

namespace columnrule {

enum class Kind { Text, Number, Date, Binary };

struct Rule {
    Kind kind = Kind::Text;
    int typeCode = 202;    // the ADO type code the database layer reports for the column
    qsizetype width = 0;   // a sized text column (TEXT(n)): at most n characters; 0: no limit
    bool whole = false;    // whole numbers from `low` to `high` only (LONG, SHORT, BYTE, BIT)
    double low = 0;
    double high = 0;
    double magnitude = 0;  // a single's largest magnitude (SINGLE); 0: any finite number
};

// The ADO type code of a declared type ("TEXT(13)" 202, "MEMO" 203, "DOUBLE" 5, "LONG" 3…; a type
// the rule does not know holds text) and, through `width`, a sized text's width (else 0).
int TypeCodeOfDeclared(const QString& declaredType, qsizetype* width = nullptr);
// The rule of a column of this type code (and width, for a sized text).
Rule OfTypeCode(int typeCode, qsizetype width = 0);
// The rule of a declared type: "TEXT(20)" a text of at most 20 characters, "SHORT" whole numbers
// from -32768 to 32767, "MEMO" any text…
Rule OfDeclared(const QString& declaredType);

// Why a value breaks its column's rule.
enum class Breach { None, NotANumber, Fraction, OutOfRange, TooWide, NotADate };

// A number as its column holds it: finite, whole and within range in a whole-number column, within
// a single's range in a SINGLE column. A text or date column takes any finite number.
Breach CheckNumber(const Rule& rule, double value);
// A text as its column holds it: a text column within its width; never in a number or date column.
Breach CheckText(const Rule& rule, QStringView text);
// Characters as a column's width counts them: code points, as SQLite's length() counts them.
qsizetype Characters(QStringView text);

// The stored form of a date ("yyyy-MM-dd HH:mm:ss"): whether the text is one, of a real date.
bool IsStoredDate(QStringView text);

// The imports' date rule: a date whose year lies from 100 to 1000 is told and stored as Null.
bool IsDoubtfulYear(int year);

// For a scan in SQL: the condition under which the value `expr` (an SQL expression) is one the
// column holds exactly as it is stored: Null; for a whole-number column an integer within range; for
// another number column a number (a SINGLE: a whole number a single holds exactly); for a text
// column a text within its width, its characters counted as Characters() counts them (a NUL
// included); for a date column a date in its stored form. A blob passes only in a binary column. A value failing it
// either breaks the rule or needs converting, and takes the row by row copy.
QString HeldAsStoredSql(const Rule& rule, const QString& expr);

} // namespace columnrule
