// The editor's controls and window state are its own: production code outside src/editor never
// includes the editor's inside view, so it reaches the editor only through its port and page services.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The files among `files` (path relative to the root, text) that include the editor's inside view
// without being the editor's own.
QStringList OutsidersIncludingInside(const std::vector<std::pair<QString, QString>>& files)
{
    static const QRegularExpression include(
        QStringLiteral(R"(^\s*#\s*include\s*["<](?:[^">]*/)?new_tab_inside\.h[">])"),
        QRegularExpression::MultilineOption);
    QStringList out;
    for (const auto& [path, text] : files)
        if (!path.startsWith(QStringLiteral("src/editor/")) && include.match(text).hasMatch())
            out << path;
    return out;
}

TEST(EditorInside, OnlyTheEditorsFilesIncludeItsInsideView)
{
    struct Case {
        const char* path;
        const char* text;
        bool outsider;
    };
    const Case cases[] = {
        {"src/editor/record_state.cpp", "#include \"new_tab_inside.h\"\n", false},
        {"src/app/tab_main.cpp", "#include \"new_tab.h\"\n", false},
        {"src/app/tab_main.cpp", "#include \"new_tab_inside.h\"\n", true},
        {"src/reserves/row_editor.cpp", "#include <QWidget>\n  #  include \"../editor/new_tab_inside.h\"\n", true},
        {"src/printing/print_form.cpp", "// new_tab_inside.h is not for this file\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsidersIncludingInside({{QString::fromUtf8(c.path), QString::fromUtf8(c.text)}}).size(),
                  c.outsider ? 1 : 0)
            << c.path << ": " << c.text;

    const QString root = QStringLiteral(QL_SOURCE_ROOT);
    std::vector<std::pair<QString, QString>> files;
    for (const QString& folder : {QStringLiteral("src"), QStringLiteral("plugins")}) {
        QDirIterator it(root + u'/' + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            files.emplace_back(QDir(root).relativeFilePath(path), QString::fromUtf8(f.readAll()));
        }
    }
    ASSERT_GT(files.size(), 100u) << "the source tree was not found at " << root.toStdString();
    EXPECT_EQ(OutsidersIncludingInside(files).join(QStringLiteral(", ")).toStdString(), "");
}

} // namespace
