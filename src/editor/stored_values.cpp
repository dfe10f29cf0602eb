/*
 * Turns texts as the database holds them into what the editor's boxes show, and picks the text
 * that goes back. A date is split for display, and the same split later tells whether its boxes
 * were changed. Grades are rounded on their written digits, not in binary. LoadSteps holds back
 * the names of missing fields until it is destroyed and shows other errors at once.
 */
#include "stored_values.h"

#include "errors.h"
#include "form_table.h"
#include "messages.h"
#include "text_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace editor {

PhoneParts SplitPhone(const QString& stored)
{
    const qsizetype dash = stored.indexOf(u'-');
    if (dash < 0)
        return {QString(), stored};
    return {stored.left(dash), stored.mid(dash + 1)};
}

namespace {

// Adds one unit in the last place of a string of decimal digits; answers whether it carried over.
bool IncrementDigits(QString& digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
        // A 9 becomes 0 and the carry moves left: "129" ends as "130", while "999" ends as "000"
        // with true, and the caller must put the 1 in front.
        digits[i] = u'0';
    }
    return true;
}

} // namespace

QString RoundGradeText(const QString& text)
{
    const std::optional<double> value = textrules::StrictNumber(text);
    if (text.isEmpty() || !value)
        return text;
    QString t = text.trimmed();
    if (t.contains(u'e', Qt::CaseInsensitive)) {
        // An exponent shifts the point, so the written digits can't be cut at four places;
        // nearbyint takes a half to even under the default rounding mode.
        const double r = std::nearbyint(*value * 10000.0) / 10000.0;
        return textrules::GeneralNumber(r);
    }
    // Rounded on the decimal digits as written, so that a half is a half.
    QString sign;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        sign = t.left(1);
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    if (fraction.size() > 4) {
        const QString rest = fraction.mid(4);
        fraction.truncate(4);
        bool up = rest[0] > u'5';
        // An exact half goes to the even digit: 1.00005 keeps "0000", 1.00015 goes up to "0002",
        // and 1.000051 is past the half and goes up.
        if (rest[0] == u'5') {
            const bool beyondHalf = std::any_of(rest.begin() + 1, rest.end(), [](QChar c) { return c != u'0'; });
            up = beyondHalf || fraction.back().digitValue() % 2 == 1;
        }
        if (up) {
            // Joined so that a carry can cross the point: 9.99996 gives "99999", then "00000" with
            // a carry, then "100000", which is cut again into "10" and "0000".
            QString digits = whole + fraction;
            if (IncrementDigits(digits))
                digits.prepend(u'1');
            whole = digits.left(digits.size() - 4);
            fraction = digits.right(4);
        }
    }
    const QString rounded = sign + (whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' + fraction;
    return textrules::GeneralNumber(rounded.toDouble());
}

DateParts SplitStoredDate(const QString& stored)
{
    const QString y = QStringLiteral("年"), m = QStringLiteral("月"), d = QStringLiteral("日");
    DateParts parts{KCUTIL::DatePartFromText(stored, y), KCUTIL::DatePartFromText(stored, m),
                    KCUTIL::DatePartFromText(stored, d)};
    if (KCUTIL::JoinDateParts(parts.year, parts.month, parts.day) == stored)
        return parts;
    return {stored, QString(), QString()};
}

QString DateTextToStore(const QString& stored, const DateParts& boxes)
{
    if (!stored.isEmpty() && SplitStoredDate(stored) == boxes)
        return stored;
    return KCUTIL::JoinDateParts(boxes.year, boxes.month, boxes.day);
}

QString LostBoundaryProblem(const QString& column, const QString& stored, const QString& ringText)
{
    // A grid's row count is a 16-bit number: 32767 data rows.
    constexpr double kGridRows = 32767;
    if (stored.trimmed().isEmpty())
        return {};
    if (ringText.isEmpty())
        return QStringLiteral("【") + column + QStringLiteral("】中存储的坐标串无法读取。");
    // The count is read from the first line; without a line break indexOf gives -1 and left()
    // takes the whole text. 32767 still passes, 32768 does not.
    if (textrules::Val(ringText.left(ringText.indexOf(u'\n'))) > kGridRows)
        return QStringLiteral("【") + column + QStringLiteral("】中存储的拐点多于坐标表格能显示的行数。");
    return {};
}

db::Recordset ReadRegistrationRow(db::Connection& conn, const QString& table, const QString& number)
{
    // An identifier can't be bound as a parameter, so the table name is quoted into the SQL while
    // the number is bound. Should a number stand twice, the lowest rowid wins.
    db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM ") + db::QuoteIdentifier(table) +
                                      QStringLiteral(" WHERE \"登记号\"=? ORDER BY rowid LIMIT 1"),
                                  {db::Value(number)});
    rs.moveFirst();
    return rs;
}

LoadSteps::~LoadSteps()
{
    if (!missing_.isEmpty())
        show_(platform::AppError(platform::err::kItemNotFound, missingSource_,
                                 platform::msg::ItemNotFound({}) + missing_.join(QStringLiteral(", "))));
}

void LoadSteps::failedWith(const std::exception& e)
{
    failed_ = true;
    const QString noSuchField = platform::msg::ItemNotFound({});
    // The missing field's name is whatever follows the message built for an empty name, so this
    // holds only while that message ends with the name.
    if (const auto* app = dynamic_cast<const platform::AppError*>(&e);
        app && app->number() == platform::err::kItemNotFound && app->description().startsWith(noSuchField)) {
        missingSource_ = app->source();
        if (const QString name = app->description().mid(noSuchField.size()); !missing_.contains(name))
            missing_ << name;
        return;
    }
    show_(e);
}

QString RecordCountText(int registrations)
{
    return QStringLiteral("共有") + QString::number(registrations) + QStringLiteral("个项目");
}

} // namespace editor
