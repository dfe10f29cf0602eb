/*
 * Checks the program's help from two sides: the HTML pages on disk must link to pages and anchors
 * that exist, and F1 or help::Open must lead to the expected page. The first test reads the pages
 * in the folder QL_HELP_DIR as plain text and needs no window. The other two install the help
 * window and work through an opener that the help namespace keeps between tests, so both hand back
 * an empty one at their end.
 */
#include "help.h"
#include "help_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kHelpDir = QStringLiteral(QL_HELP_DIR);

QString Read(const QString& path)
{
    // A file that cannot be opened reads as an empty string, which holds no links and no anchors.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(HelpFileTest, EveryLinkLeadsToAPageAndAnchorThatExist)
{
    const QStringList pages = QDir(kHelpDir).entryList({QStringLiteral("*.html")}, QDir::Files);
    // A wrong folder stops the test here with its path in the message, before any link is looked
    // at.
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html"))) << kHelpDir.toStdString();
    const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    int links = 0;
    QSet<QString> reached;
    for (const QString& page : pages) {
        const QString text = Read(QDir(kHelpDir).filePath(page));
        for (auto m = href.globalMatch(text); m.hasNext();) {
            const QString link = m.next().captured(1);
            const QString file = link.section(QLatin1Char('#'), 0, 0);
            const QString anchor = link.section(QLatin1Char('#'), 1);
            // "checks.html#modify" gives the file checks.html and the anchor modify; a bare
            // "#modify" has an empty file part and points into the page that holds it.
            const QString target = file.isEmpty() ? page : file;
            ASSERT_TRUE(QFile::exists(QDir(kHelpDir).filePath(target))) << page.toStdString() << " -> " << link.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(Read(QDir(kHelpDir).filePath(target)).contains(QStringLiteral("id=\"%1\"").arg(anchor)))
                    << page.toStdString() << " -> " << link.toStdString();
            }
            reached.insert(target);
            ++links;
        }
    }
    // Were the pattern to stop matching, the checks inside the loop would have nothing to fail on;
    // the count shows that.
    EXPECT_GT(links, 20);
    // Every page can be reached from some other page.
    for (const QString& page : pages)
        EXPECT_TRUE(reached.contains(page)) << page.toStdString();
}

// Each window's F1 opens the page that explains it; a window without a page of its own opens the
// contents; the editor's dialogs find their page through their own name, nested widgets through
// their window's.
TEST(HelpFileTest, F1OpensTheSectionOfTheWindowItWasPressedIn)
{
    help::InstallHelpWindow();
    QStringList opened;
    // The lambda refers to the local list, so the opener has to be taken back before the test
    // returns.
    help::SetOpener([&](const QString& p) { opened << p; });
    const QString index = QDir(kHelpDir).filePath(QStringLiteral("index.html"));
    help::SetApplicationHelpFile(index);

    struct Case {
        const char* window;
        QString expected;
    };
    const Case cases[] = {
        {"DataImportAll", QDir(kHelpDir).filePath(QStringLiteral("exchange.html#append"))},
        {"FrmZycl", QDir(kHelpDir).filePath(QStringLiteral("daily.html#reserves"))},
        {"Frm_Main", QDir(kHelpDir).filePath(QStringLiteral("upgrade.html"))},
        {"SomeWindowWithoutAPage", index},
    };
    for (const Case& c : cases) {
        opened.clear();
        QDialog dialog;
        dialog.setObjectName(QString::fromUtf8(c.window));
        // The key goes to a nested widget without a name of its own, so only the dialog's name can
        // lead to the page.
        auto* box = new QLineEdit(&dialog);
        dialog.show();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F1);
        EXPECT_EQ(opened, QStringList{c.expected}) << c.window;
        EXPECT_TRUE(box->text().isEmpty());
    }
    help::SetOpener({});
    help::SetApplicationHelpFile({});
}

TEST(HelpFileTest, TheHelpWindowShowsTheContentsBesideThePageAndFollowsItsLinks)
{
    help::InstallHelpWindow();
    const QString index = QDir(kHelpDir).filePath(QStringLiteral("index.html"));
    help::Open(index, QStringLiteral("checks.html#modify"));
    help::HelpWindow* w = help::OpenHelpWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->contents()->source().fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(w->page()->source().fileName(), QStringLiteral("checks.html"));
    EXPECT_EQ(w->page()->source().fragment(), QStringLiteral("modify"));
    EXPECT_TRUE(w->page()->toPlainText().contains(QStringLiteral("数据修改")));

    // A link of the contents shows its page on the right, the contents stay.
    Q_EMIT w->contents()->anchorClicked(QUrl::fromLocalFile(QDir(kHelpDir).filePath(QStringLiteral("upgrade.html"))));
    EXPECT_EQ(w->page()->source().fileName(), QStringLiteral("upgrade.html"));
    EXPECT_EQ(w->contents()->source().fileName(), QStringLiteral("index.html"));

    // One window: opening again reuses it; closing the program's help closes it.
    help::Open(index);
    EXPECT_EQ(help::OpenHelpWindow(), w);
    EXPECT_EQ(w->page()->source().fileName(), QStringLiteral("index.html"));
    help::Close();
    // Deferred deletions wait for an event loop, which a test body does not return to; sending
    // them by hand completes such a deletion before the pointer is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(help::OpenHelpWindow(), nullptr);
    help::SetOpener({});
}

} // namespace
