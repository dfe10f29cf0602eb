#include "listed_numbers.h"

namespace exchange {

QStringList ListedRegistrationNumbers(const db::Connection& conn)
{
    QStringList numbers;
    db::Statement st =
        conn.prepare(QStringLiteral(R"(SELECT "登记号" FROM "登记" WHERE substr("登记号", 1, 1) = '1' ORDER BY "登记号")"));
    while (st.next())
        numbers << st.value(0).toText();
    return numbers;
}

} // namespace exchange
