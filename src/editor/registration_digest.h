#pragma once
// Whether a registration is still as this desk read it: a digest of its rows, taken when it is
// loaded and compared inside the transaction of each write, tells a change made at another desk
// meanwhile (an import by region, another clerk's save) from this desk's own.
#include "db.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

namespace editor {

// A digest of every row the number holds in 登记, 查明, 报告, 质量, 资源储量 and 坐标: each row's
// rowid and every value with its kind, so a row replaced by an equal one counts as changed too.
QByteArray RegistrationDigest(const db::Connection& conn, const QString& number);

// The registration's rows are not those the desk read: nothing was written. `seen` is the digest
// found, the one to expect when the clerk chooses to write over them.
class RegistrationChanged : public std::runtime_error {
public:
    explicit RegistrationChanged(QByteArray seenDigest) : std::runtime_error("registration changed"), seen(std::move(seenDigest)) {}
    QByteArray seen;
};

// Inside the caller's transaction: throws RegistrationChanged unless the number's rows still have
// the digest `expected`. An empty `expected` (nothing was read) is not compared.
void CheckUnchanged(const db::Connection& conn, const QString& number, const QByteArray& expected);

// In one transaction: checks the rows against `expected`, runs `write`, and sets `expected` to the
// digest of the rows it left (an empty `expected`, nothing read, stays empty). A change found
// throws RegistrationChanged with nothing written and the transaction released, so the clerk can
// be asked.
void WriteIfUnchanged(db::Connection& conn, const QString& number, QByteArray& expected, const std::function<void()>& write);

// The question when a write found the registration changed at another desk (Yes, No, Cancel).
inline constexpr const char* kChangedElsewhere =
    "该登记已被其他用户修改。是：用本机内容覆盖；否：放弃本机修改并重新读取；取消：返回继续编辑。";

} // namespace editor

namespace KCUTIL {

// A write found the registration changed at another desk since it was read: asks the clerk
// (editor::kChangedElsewhere) and answers the button, ui::vbYes, ui::vbNo or ui::vbCancel.
int AskChangedElsewhere();

} // namespace KCUTIL
