/*
 * Decides whether the form may be saved, turns the save's exceptions into outcomes, and reads from
 * the navigation tree which registration a command is about. An empty stored number marks a new
 * registration throughout, both in the check and in the save. The check stops at the first
 * problem, number before dates. The save repeats the test for a taken number inside its
 * transaction, since another desk may have stored it in between.
 */
#include "registration_rules.h"

#include "nav_tree.h"
#include "registration_digest.h"
#include "registration_numbers.h"

namespace editor {

FormRefusal CheckRegistrationForm(const KCUTIL::CommandDb& conn, const FormToCheck& form)
{
    QString problem = RegNumberFormProblem(form.number, form.numberColumn);
    // A stored registration keeps its own number; a new one takes only a free one.
    if (problem.isEmpty() && !KCUTIL::IsRegNoFreeFor(conn(), form.number, form.storedNumber.isEmpty(), form.storedNumber))
        problem = QString::fromUtf8(kNumberTaken);
    if (!problem.isEmpty())
        return {problem, 1, QStringLiteral("Kn1Data"), 0};

    for (const DateBoxes& d : form.dates) {
        // Written back unchanged: a date stored in another form still saves.
        if (d.asLoaded)
            continue;
        // With yearIndex 10, a bad month (code 2) points the refusal at box 11.
        const int16_t code = KCUTIL::CheckDateParts(d.parts[0], d.parts[1], d.parts[2]);
        if (code == 0)
            continue;
        // 1 the year, 2 the month, 3 the day is at fault.
        return {QStringLiteral("【") + d.column + QStringLiteral("】应填写日期型数值！"), d.tab, d.array,
                d.yearIndex + code - 1};
    }
    return {};
}

StoreOutcome StoreRegistration(db::Connection& conn, const RegistrationWrite& w)
{
    StoreOutcome out;
    try {
        // The digest is filled only after the commit, so it stays empty in each refused outcome;
        // other exceptions pass through to the caller.
        out.added = SaveRegistrationRows(conn, w, &out.digest);
    } catch (const NumberTaken&) {
        out.kind = StoreOutcome::Kind::NumberTaken;
    } catch (const RegistrationGone&) {
        out.kind = StoreOutcome::Kind::Gone;
    } catch (const RegistrationChanged& changed) {
        out.kind = StoreOutcome::Kind::Changed;
        out.seen = changed.seen;
    }
    return out;
}

bool IsRegistrationNode(const NavTree& tree, int node)
{
    // Nodes count from 1, and the range must be tested before the tree is asked about the node.
    if (node < 1 || node > tree.count() || tree.hasChildren(node))
        return false;
    const QString key = tree.node(node).key();
    return !key.isEmpty() && !key.startsWith(u'A');
}

bool NewEntrySelected(const NavTree& tree)
{
    // 0 means nothing is selected, and there is no such node to read.
    return tree.selected() != 0 && tree.node(tree.selected()).textView() == u"...";
}

QString StoredRegNumber(const NavTree& tree, const QString& currentRegNumber)
{
    return NewEntrySelected(tree) ? QString() : currentRegNumber;
}

QString RegistrationToDelete(const NavTree& tree)
{
    const int node = tree.selected();
    // With no selection the node is 0, which IsRegistrationNode refuses, so the answer is empty.
    return IsRegistrationNode(tree, node) ? tree.node(node).text() : QString();
}

QString DeleteQuestion(const QString& number)
{
    return QStringLiteral("确定要删除该") + QStringLiteral("查明") + QStringLiteral("储量数据吗？") + u'\r' +
           QStringLiteral("登记号：") + number;
}

} // namespace editor
