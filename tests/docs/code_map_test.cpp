// The code map (docs/code-map.md) stays true: every path and file it names exists, every namespace
// it lists is declared where it says, and every source file of the program and its components is
// named in it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kRoot = QStringLiteral(QL_SOURCE_ROOT);
const QStringList kSourceFolders = {QStringLiteral("src"), QStringLiteral("plugins")};
// Where a file the map names by its name alone may be.
const QStringList kNamedFolders = {QStringLiteral("src"),   QStringLiteral("plugins"), QStringLiteral("tests"),
                                   QStringLiteral("bench"), QStringLiteral("tools"),   QStringLiteral("cmake"),
                                   QStringLiteral("data")};

QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString Map() { return ReadText(kRoot + QStringLiteral("/docs/code-map.md")); }

// Every file under the folders, as paths relative to the root.
QStringList FilesUnder(const QStringList& folders, const QStringList& suffixes = {})
{
    QStringList out;
    for (const QString& folder : folders) {
        QDirIterator it(kRoot + u'/' + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(kRoot).relativeFilePath(it.next());
            if (path.contains(QStringLiteral("/.")) || path.startsWith(u'.'))
                continue;
            if (suffixes.isEmpty() || std::any_of(suffixes.begin(), suffixes.end(),
                                                  [&](const QString& s) { return path.endsWith(s); }))
                out << path;
        }
    }
    out.sort();
    return out;
}

// A name of the map with "*" for any characters of a file name, as a pattern over a whole path, or
// over the end of one (`engine/findings_model.*` in plugins/datacheck).
QRegularExpression Wildcard(const QString& name, bool tail = false)
{
    QString pattern = QRegularExpression::escape(name);
    pattern.replace(QStringLiteral("\\*"), QStringLiteral("[^/]*"));
    return QRegularExpression((tail ? QStringLiteral("^(?:.*/)?") : QStringLiteral("^")) + pattern + QStringLiteral("$"));
}

// Whether some file matches the name, taken as a path from the root, as the end of a path, or as a
// folder.
bool Exists(const QString& name, const QStringList& files)
{
    if (!name.contains(u'*') && QFileInfo::exists(kRoot + u'/' + name))
        return true;
    const QRegularExpression tail = Wildcard(name, true);
    QString dir = name;
    while (dir.endsWith(u'/'))
        dir.chop(1);
    for (const QString& f : files)
        if (tail.match(f).hasMatch() || f.startsWith(dir + u'/'))
            return true;
    return false;
}

// The paths the map names from the root: src/…, plugins/…, tests/… and the like.
QStringList NamedPaths(const QString& map)
{
    static const QRegularExpression path(
        QStringLiteral("(?<![A-Za-z0-9_/.])((?:src|plugins|tests|bench|data|tools|cmake|docs)/[A-Za-z0-9_./*-]*)"));
    QStringList out;
    for (auto it = path.globalMatch(map); it.hasNext();) {
        QString p = it.next().captured(1);
        // Markdown's bold ("**src/shell**") and a sentence's full stop are no part of it.
        if (p.endsWith(QStringLiteral("**")))
            p.chop(2);
        while (p.endsWith(u'.') || p.endsWith(u'-'))
            p.chop(1);
        out << p;
    }
    out.removeDuplicates();
    return out;
}

// The source files the map names in backticks: `name.cpp`, `name.*`, `folder/name.h`, `name*.cpp`.
QStringList NamedFiles(const QString& map)
{
    static const QRegularExpression file(QStringLiteral("`([A-Za-z0-9_*/]+\\.(?:cpp|h|inc|cmake|\\*))`"));
    QStringList out;
    for (auto it = file.globalMatch(map); it.hasNext();)
        out << it.next().captured(1);
    // Lists after a folder's name ("src/printing/print_driver.*, page_geometry.*") name bare files too.
    static const QRegularExpression listed(QStringLiteral("(?:, |; )([A-Za-z0-9_]+\\.(?:cpp|h|\\*))(?=[,;| ]|$)"));
    for (auto it = listed.globalMatch(map); it.hasNext();)
        out << it.next().captured(1);
    out.removeDuplicates();
    return out;
}

TEST(CodeMap, EveryPathAndFileItNamesExists)
{
    const QString map = Map();
    ASSERT_FALSE(map.isEmpty()) << "docs/code-map.md not found under " << kRoot.toStdString();
    const QStringList files = FilesUnder(kNamedFolders);
    QStringList missing;
    for (const QString& p : NamedPaths(map))
        if (!Exists(p, files))
            missing << p;
    for (const QString& f : NamedFiles(map))
        if (!Exists(f, files))
            missing << f;
    EXPECT_TRUE(missing.isEmpty()) << "named in the code map but not in the sources: "
                                   << missing.join(QStringLiteral(", ")).toStdString();
}

TEST(CodeMap, EverySourceFileIsNamed)
{
    const QString map = Map();
    ASSERT_FALSE(map.isEmpty());
    // What the map names: whole paths, file names, "stem.*", and patterns within a name; a folder's
    // "*" ("src/printing/*") names no file.
    QStringList names = NamedPaths(map) + NamedFiles(map);
    names.removeIf([](const QString& n) { return n.endsWith(QStringLiteral("/*")) || !n.contains(u'.'); });
    std::vector<QRegularExpression> patterns;
    for (const QString& n : names)
        patterns.push_back(Wildcard(n, true));
    QStringList unnamed;
    for (const QString& path : FilesUnder(kSourceFolders, {QStringLiteral(".cpp"), QStringLiteral(".h"), QStringLiteral(".inc")})) {
        const bool named = std::any_of(patterns.begin(), patterns.end(),
                                       [&](const QRegularExpression& p) { return p.match(path).hasMatch(); });
        if (!named)
            unnamed << path;
    }
    EXPECT_TRUE(unnamed.isEmpty()) << "source files the code map does not name: "
                                   << unnamed.join(QStringLiteral(", ")).toStdString();
}

// The table of module namespaces: each is declared in at least one file of every group of files its
// row names, and every lower-case subsystem namespace the map lists is declared somewhere.
TEST(CodeMap, EveryNamespaceItListsIsDeclaredWhereItSays)
{
    const QString map = Map();
    const qsizetype tableAt = map.indexOf(QStringLiteral("| Namespace | Holds | Files |"));
    ASSERT_GE(tableAt, 0) << "the table of module namespaces";
    const QStringList sources = FilesUnder(kSourceFolders);
    const auto declares = [](const QString& path, const QString& ns) {
        return ReadText(kRoot + u'/' + path).contains(QRegularExpression(QStringLiteral("namespace ") + ns + QStringLiteral("\\b")));
    };
    QStringList wrong;
    int rows = 0;
    for (const QString& line : map.mid(tableAt).split(u'\n').mid(2)) {
        if (!line.startsWith(u'|'))
            break;
        const QStringList cells = line.split(u'|');
        ASSERT_GE(cells.size(), 4) << line.toStdString();
        const QString ns = cells[1].trimmed().remove(u'`');
        ++rows;
        // "src/shell/a.*, b.*; src/editor/c.*": a file without a folder is in the last folder named.
        QString folder;
        for (QString group : cells[3].split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
            group = group.trimmed();
            if (group.contains(u'/')) {
                folder = group.left(group.lastIndexOf(u'/') + 1);
                group = group.mid(group.lastIndexOf(u'/') + 1);
            }
            const QRegularExpression match = Wildcard(folder + group);
            QStringList files;
            for (const QString& s : sources)
                if (match.match(s).hasMatch())
                    files << s;
            if (files.isEmpty())
                wrong << ns + QStringLiteral(": no file ") + folder + group;
            else if (std::none_of(files.begin(), files.end(), [&](const QString& f) { return declares(f, ns); }))
                wrong << ns + QStringLiteral(" not declared in ") + folder + group;
        }
    }
    EXPECT_GE(rows, 5) << "the table was read";

    const qsizetype lowerAt = map.indexOf(QStringLiteral("Subsystem namespaces in lower case"));
    ASSERT_GE(lowerAt, 0);
    static const QRegularExpression named(QStringLiteral("`([a-z]+)`"));
    const QString lowerList = map.mid(lowerAt, map.indexOf(QStringLiteral("follow the folders"), lowerAt) - lowerAt);
    for (auto it = named.globalMatch(lowerList); it.hasNext();) {
        const QString ns = it.next().captured(1);
        if (std::none_of(sources.begin(), sources.end(), [&](const QString& f) { return declares(f, ns); }))
            wrong << ns + QStringLiteral(" declared nowhere");
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
}

} // namespace
