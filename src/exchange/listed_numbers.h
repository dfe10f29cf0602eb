#pragma once
// The registration numbers the number choosers offer: every 登记号 of 登记 that begins with "1",
// ascending, read through one cursor.
#include "db.h"

#include <QStringList>

namespace exchange {

QStringList ListedRegistrationNumbers(const db::Connection& conn);

} // namespace exchange
