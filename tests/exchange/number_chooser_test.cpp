#include "number_chooser.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using exchange::ChooserVariant;
using Model = exchange::RegistrationNumberChooserModel;

QString flags(const Model& m)
{
    QString s;
    for (int i = 0; i < 4; ++i)
        s += m.enabled(i) ? u'1' : u'0';
    return s;
}

// Each step: an event and the flags of "→", "←", "全选", "全不选" after it.
struct Step {
    const char* event; // load, open, click0, click1, add, remove, all, none, dbl0
    const char* flags;
    const char* chosen = nullptr; // the chosen list afterwards, joined by ",", when checked
};

void run(ChooserVariant variant, const QStringList& numbers, const std::vector<Step>& steps)
{
    Model m(variant);
    for (const Step& s : steps) {
        const QString e = QString::fromUtf8(s.event);
        const std::vector<int> firstTwo = {0, 1};
        if (e == QLatin1String("load"))
            m.load(numbers);
        else if (e == QLatin1String("open"))
            m.opened();
        else if (e == QLatin1String("click0"))
            m.listClick(0);
        else if (e == QLatin1String("click1"))
            m.listClick(1);
        else if (e == QLatin1String("add"))
            m.command(Model::Add, firstTwo, {});
        else if (e == QLatin1String("add2"))
            m.command(Model::Add, {2, 0}, {});
        else if (e == QLatin1String("remove"))
            m.command(Model::Remove, {}, {0});
        else if (e == QLatin1String("all"))
            m.command(Model::All, {}, {});
        else if (e == QLatin1String("none"))
            m.command(Model::None, {}, {});
        else if (e == QLatin1String("dbl0"))
            m.listDoubleClick(0, {1}, {});
        EXPECT_EQ(flags(m), QString::fromUtf8(s.flags)) << s.event;
        if (s.chosen)
            EXPECT_EQ(m.chosen().join(u','), QString::fromUtf8(s.chosen)) << s.event;
    }
}

const QStringList kNumbers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

TEST(NumberChooser, ExportVariant)
{
    run(ChooserVariant::Export, kNumbers,
        {{"load", "0000"},
         {"open", "0010"},
         {"click0", "1010"},
         {"add", "1010", "a,b"},
         {"add", "1010", "a,b"},
         {"add2", "1010", "a,b,c"},
         {"click1", "0101"},
         {"remove", "0000", "b,c"},
         {"all", "0001", "a,b,c"},
         {"none", "0010", ""},
         {"dbl0", "0010", "b"},
         {"add", "0010", "b,a"},
         {"all", "0001", "a,b,c"}});
    run(ChooserVariant::Export, {}, {{"load", "0000"}, {"open", "0000"}, {"click0", "0000"}, {"click1", "0000"}});
}

TEST(NumberChooser, ImportVariantKeepsWhatWasChosen)
{
    run(ChooserVariant::Import, kNumbers,
        {{"open", "0000"},
         {"load", "0010"},
         {"click0", "1010"},
         {"add2", "1010", "c,a"},
         {"click1", "0101"},
         {"all", "0101", "c,a,b"},
         {"none", "0000", ""},
         {"click0", "1010"},
         {"none", "1010", ""}});
    run(ChooserVariant::Import, {}, {{"open", "0000"}, {"load", "0000"}});
}

TEST(NumberChooser, DeletionHasNoDoubleClickAndXmlHoldsOneNumber)
{
    run(ChooserVariant::Delete, kNumbers, {{"load", "0000"}, {"open", "0010"}, {"dbl0", "0010", ""}});
    run(ChooserVariant::XmlOne, kNumbers,
        {{"load", "0000"},
         {"open", "0000"},
         {"click0", "1000"},
         {"add", "1000", "a"},
         {"add", "1000", "a"},
         {"click1", "0100"},
         {"remove", "0000", ""},
         {"dbl0", "0000", ""}});
}

TEST(NumberChooser, ManyNumbersAreChosenOnce)
{
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("1%1").arg(i, 12, 10, QLatin1Char('0'));
    Model m(ChooserVariant::Import);
    m.load(many);
    std::vector<int> odd;
    for (int i = 1; i < many.size(); i += 2)
        odd.push_back(i);
    m.command(Model::Add, odd, {});
    m.command(Model::All, {}, {});
    EXPECT_EQ(m.chosen().size(), many.size());
    EXPECT_EQ(m.chosen().first(), many.at(1));
    EXPECT_TRUE(m.everyNumberChosen());
}

TEST(NumberChooser, KeyboardMovesActLikeClicks)
{
    QWidget parent;
    exchange::RegistrationNumberChooser chooser(ChooserVariant::Export, &parent, QStringLiteral("可选"), QStringLiteral("已选"));
    chooser.load(kNumbers);
    chooser.opened();
    ASSERT_FALSE(chooser.Command1[0]->isEnabled());
    QTest::keyClick(chooser.List1[0], Qt::Key_Down);
    EXPECT_TRUE(chooser.Command1[0]->isEnabled()) << "→ after a move in the available list";
    chooser.Command1_Click(0);
    QTest::keyClick(chooser.List1[1], Qt::Key_Down);
    EXPECT_TRUE(chooser.Command1[1]->isEnabled()) << "← after a move in the chosen list";
    EXPECT_FALSE(chooser.Command1[0]->isEnabled());
}

} // namespace
