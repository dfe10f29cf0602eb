// Qt's own dialogs as a clerk meets them: in Chinese, starting in the folder used last for the kind
// of file, and message boxes wide enough for their title.
#include "qt_dialogs.h"
#include "test_support.h"
#include "ui_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QMap>
#include <QTimer>
#include <chrono>
#include <QTranslator>
#include <QTreeView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the modal dialog once it is open.
void WhenOpen(std::function<void(QWidget*)> act,
              std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + std::chrono::seconds(120))
{
    // Must be called before the call that opens the dialog, since that call blocks. The timer then
    // fires inside the dialog's own event loop, and as long as no modal widget is active it sets
    // itself again. `act` has to close the dialog, because the blocked call returns only then;
    // until it does, locals captured by reference stay alive.
    QTimer::singleShot(0, [act = std::move(act), until] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "no modal dialog opened within 120 s";
                return;
            }
            // Hands on the original deadline. The default argument would start a new 120 seconds
            // at each attempt, and the wait would never end.
            WhenOpen(act, until);
            return;
        }
        act(modal);
    });
}

class QtDialogsTest : public testing_support::ProgramFolderTest {
protected:
    void TearDown() override
    {
        // An installed translator would otherwise stay with the application and turn the dialogs
        // of later tests Chinese. The loop runs over a list returned by findChildren, so deleting
        // the children does not disturb it.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        ProgramFolderTest::TearDown();
    }
    ui::QtDialogs dialogs_;
};

TEST_F(QtDialogsTest, QtsOwnDialogsSpeakChinese)
{
    // The Chinese texts come from Qt's own translation file. Where that is not installed the test
    // is skipped, since its absence says nothing about the program.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    ASSERT_TRUE(ui::InstallQtTranslation());
    QFileDialog dialog(nullptr, QStringLiteral("打印到文件"), dir_.path(), QStringLiteral("PDF (*.pdf)"));
    // A native dialog is drawn by the platform and has no Qt button box to search, so Qt's own
    // version is asked for. It is opened with show(), which does not block, so the buttons can be
    // read directly.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QStringList texts;
    for (QAbstractButton* b : dialog.findChild<QDialogButtonBox*>()->buttons())
        texts << b->text();
    // The texts are searched and not compared whole, because a translated button may carry a
    // shortcut such as "(&S)" behind the word.
    const QString all = texts.join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("保存"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("取消"))) << all.toStdString();
    // The standard buttons of every other dialog.
    const QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(standard.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
}

TEST_F(QtDialogsTest, AFilePickerStartsInTheFolderLastUsedForItsKindElseInTheProgramFolder)
{
    const QString pdf = QStringLiteral("PDF 文件 (*.pdf)");
    const QString mdb = QStringLiteral("MS Access Files(*.mdb)");
    // The kind is the extension in the filter, with "file" when there is no filter. It is the key
    // under which the last folder is remembered.
    EXPECT_EQ(ui::FileKind(pdf), QStringLiteral("pdf"));
    EXPECT_EQ(ui::FileKind(mdb), QStringLiteral("mdb"));
    EXPECT_EQ(ui::FileKind(QString()), QStringLiteral("file"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("out")));
    const QString out = dir_.filePath(QStringLiteral("out"));

    // Nothing used yet: the program folder, with the proposed name.
    QString startedIn;
    WhenOpen([&](QWidget* w) {
        auto* picker = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(picker, nullptr);
        // Read before selectFile, which moves the picker to the folder of the path it is given.
        startedIn = picker->directory().absolutePath();
        picker->selectFile(out + QStringLiteral("/登记书.pdf"));
        // accept() is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(picker, "accept");
    });
    EXPECT_EQ(dialogs_.saveFile(QStringLiteral("打印到文件"), QStringLiteral("登记书.pdf"), pdf),
              out + QStringLiteral("/登记书.pdf"));
    EXPECT_EQ(startedIn, QDir(dir_.path()).absolutePath());

    // The next PDF starts where the last one went; another kind still in the program folder.
    EXPECT_EQ(ui::StartPath(QStringLiteral("pdf"), QStringLiteral("登记书.pdf")), out + QStringLiteral("/登记书.pdf"));
    // Asked after a PDF went to out, so it shows that the folders are remembered per kind.
    EXPECT_EQ(ui::StartPath(QStringLiteral("mdb"), QStringLiteral("Export.mdb")), dir_.filePath(QStringLiteral("Export.mdb")));
    WhenOpen([&](QWidget* w) {
        auto* picker = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(picker, nullptr);
        startedIn = picker->directory().absolutePath();
        picker->reject();
    });
    // A cancelled picker gives an empty path.
    EXPECT_EQ(dialogs_.saveFile(QStringLiteral("打印到文件"), QStringLiteral("登记书.pdf"), pdf), QString());
    EXPECT_EQ(startedIn, out);

    // A path given with its folder stays; a folder that is gone falls back to the program folder.
    EXPECT_EQ(ui::StartPath(QStringLiteral("pdf"), QStringLiteral("/elsewhere/a.pdf")), QStringLiteral("/elsewhere/a.pdf"));
    ASSERT_TRUE(QDir(out).removeRecursively());
    EXPECT_EQ(ui::StartPath(QStringLiteral("pdf"), QStringLiteral("登记书.pdf")), dir_.filePath(QStringLiteral("登记书.pdf")));
}

// The program's file pickers list folders and files in Chinese whatever the environment's locale
// (the tests run under LANG=C.UTF-8, as service accounts and build machines do), each column wide
// enough for its texts.
TEST_F(QtDialogsTest, AFilePickersListIsInChineseWithWholeColumnsWhateverTheLocale)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("导出数据")));
    // 3000 bytes are 2.93 times 1024, which the list shows as "3 KB".
    writeFile(QStringLiteral("2024年3月5日.mdb"), QByteArray(3000, 'x'));
    {
        // Qt can set a file's time only while it is open, and the block closes it again before the
        // picker lists it. The single-digit month, day and hour show that the date is written
        // without leading zeros: "2024/3/5 9:07".
        QFile f(path(QStringLiteral("2024年3月5日.mdb")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7)), QFileDevice::FileModificationTime));
    }
    QStringList captions;
    QMap<QString, QStringList> rows; // name: size, type, date
    QStringList cut;
    WhenOpen([&](QWidget* w) {
        auto* picker = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(picker, nullptr);
        // This is the object name Qt gives the detailed list inside its own file dialog, so the
        // test depends on Qt's internals here and stops if the name is not found.
        auto* list = picker->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible()) << "the picker shows the detailed list";
        QAbstractItemModel* model = list->model();
        const QModelIndex root = list->rootIndex();
        // Qt reads the folder in a background thread, so the rows may arrive after the dialog
        // opens. Two are expected, the folder and the file.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= 2; }, 5000))
            << "the picker lists the folder's entries";
        for (int c = 0; c < model->columnCount(root); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
        const QFontMetrics fm(list->font());
        for (int r = 0; r < model->rowCount(root); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(root); ++c) {
                const QString text = model->index(r, c, root).data().toString();
                cells << text;
                // The name column is left out of this check. For the others the text needs 8
                // pixels to spare, as room for the cell's margins; a text that does not fit is
                // collected and reported at the end.
                if (c > 0 && fm.horizontalAdvance(text) + 8 > list->columnWidth(c))
                    cut << text;
            }
            // takeFirst removes the name before the assignment copies the list, so the stored row
            // holds size, type and date only.
            rows[cells.takeFirst()] = cells;
        }
        picker->reject();
    });
    EXPECT_EQ(dialogs_.openFile(QStringLiteral("选择导入文件"), dir_.path(), QStringLiteral("MS Access Files(*.mdb)"), true),
              QString());
    EXPECT_EQ(captions, (QStringList{"名称", "大小", "类型", "修改日期"}));
    ASSERT_TRUE(rows.contains(QStringLiteral("导出数据")));
    // The folder's date is the moment the test ran, so only its empty size and its type are
    // compared.
    EXPECT_EQ(rows[QStringLiteral("导出数据")].mid(0, 2), (QStringList{QString(), QStringLiteral("文件夹")}));
    EXPECT_EQ(rows[QStringLiteral("2024年3月5日.mdb")], (QStringList{"3 KB", "MDB 文件", "2024/3/5 9:07"}));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
}

TEST_F(QtDialogsTest, AMessageBoxIsWideEnoughForItsTitle)
{
    // MsgBox goes through the installed dialogs. The previous ones are put back at the end,
    // because dialogs_ is destroyed with the fixture and must not stay installed.
    const ui::Dialogs* before = ui::SetDialogs(&dialogs_);
    // The message is far shorter than the long title, so a box sized by its message alone would
    // cut that title off. The empty title checks the fixed text shown in its place.
    for (const QString& title : {QStringLiteral("矿产资源储量登记数据库数据检查结果提示信息"), QString()}) {
        QString shownTitle;
        int width = 0;
        QFont font;
        WhenOpen([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            shownTitle = box->windowTitle();
            // Width and font are taken while the box is open; the click below closes it and lets
            // MsgBox return.
            width = box->width();
            font = box->font();
            box->buttons().constFirst()->click();
        });
        ui::MsgBox(QStringLiteral("完成"), ui::vbOKOnly, title);
        const QString expected = title.isEmpty() ? QStringLiteral("Quenlow") : title;
        EXPECT_EQ(shownTitle, expected);
        // The title bar may be drawn in a heavier font than the box's own, so the title is
        // measured in bold, which is normally wider.
        font.setBold(true);
        EXPECT_GT(width, QFontMetrics(font).horizontalAdvance(expected)) << expected.toStdString();
    }
    ui::SetDialogs(const_cast<ui::Dialogs*>(before));
}

} // namespace
