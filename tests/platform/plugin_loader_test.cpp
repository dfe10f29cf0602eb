/*
 * Loads a shared library by its bare name, calls a function in it, and checks the errors for a
 * missing library or function. Before each test the built sample library is copied into a fresh
 * temporary folder, which then becomes the program folder, so a load that names no folder looks
 * there. That setting outlives the fixture object, so it is cleared again after each test.
 */
#include "plugin_loader.h"

#include "errors.h"
#include "program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::AppError;
using platform::Plugin;

// A program folder holding a copy of the sample library under the name "sample".
class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QFileInfo built(QString::fromUtf8(QL_SAMPLE_PLUGIN));
        // Only the base name changes; the suffix comes from the built file, so a .so stays a .so.
        ASSERT_TRUE(QFile::copy(built.absoluteFilePath(), dir_.filePath(QStringLiteral("sample.") + built.suffix())));
        program::SetFolder(dir_.path());
    }
    void TearDown() override { program::SetFolder({}); }
    QTemporaryDir dir_;
};

TEST_F(PluginLoaderTest, LoadsByNameFromTheProgramFolderAndCallsAFunction)
{
    auto plugin = Plugin::Load(QStringLiteral("sample"));
    auto f = plugin->resolve<int (*)(int)>("sample_answer");
    // sample_answer returns x * 2 + 1, so 20 gives 41.
    EXPECT_EQ(f(20), 41);
    EXPECT_EQ(Plugin::Load(QStringLiteral("sample")).get(), plugin.get()); // loaded once
}

TEST_F(PluginLoaderTest, MissingLibraryOrFunctionIsAnErrorThatNamesIt)
{
    struct Case {
        const char* library;
        const char* symbol;
        long number;
        const char* description;
    } cases[] = {
        {"absent", nullptr, 53, "文件未找到：“absent”。请检查程序文件夹中是否有该文件。"},
        {"sample", "no_such_call", 453, "在 sample 中找不到入口点 no_such_call。该组件的版本与本程序不符，请重新安装。"},
    };
    for (const auto& c : cases) {
        try {
            auto plugin = Plugin::Load(QString::fromUtf8(c.library));
            // With a null symbol the load itself has to throw; otherwise the load succeeds and the
            // lookup throws.
            if (c.symbol)
                plugin->function(c.symbol);
            ADD_FAILURE() << c.library << " did not fail";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), QString::fromUtf8(c.description));
        }
    }
}

TEST_F(PluginLoaderTest, AnotherFolderIsAnotherLibrary)
{
    QTemporaryDir empty;
    // The program folder does hold sample, so this throw shows that a folder given by the caller
    // is not backed up by the program folder.
    EXPECT_THROW(Plugin::Load(QStringLiteral("sample"), empty.path()), AppError);
    EXPECT_NO_THROW(Plugin::Load(QStringLiteral("sample"), dir_.path()));
}

} // namespace
