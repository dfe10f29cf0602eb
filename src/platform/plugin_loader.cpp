#include "plugin_loader.h"

#include "errors.h"
#include "messages.h"
#include "program.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex g_mutex;
// Loaded libraries by absolute base path; a library is never unloaded while the program runs, since
// the caller may still hold a function of it.
std::map<QString, std::weak_ptr<Plugin>>& loaded()
{
    static std::map<QString, std::weak_ptr<Plugin>> m;
    return m;
}

} // namespace

Plugin::Plugin(QString name, std::unique_ptr<QLibrary> library)
    : name_(std::move(name)), library_(std::move(library))
{
}

Plugin::~Plugin() = default; // the QLibrary is left loaded on purpose

std::shared_ptr<Plugin> Plugin::Load(const QString& name) { return Load(name, program::Folder()); }

std::shared_ptr<Plugin> Plugin::Load(const QString& name, const QString& folder)
{
    const QString base = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    std::lock_guard lock(g_mutex);
    if (auto held = loaded()[base].lock())
        return held;
    auto library = std::make_unique<QLibrary>(base);
    if (!library->load())
        throw AppError(platform::err::kFileNotFound, QString::fromUtf8(kAppSource), msg::FileNotFound(name));
    std::shared_ptr<Plugin> plugin(new Plugin(name, std::move(library)));
    loaded()[base] = plugin;
    return plugin;
}

void* Plugin::function(const char* symbol) const
{
    if (QFunctionPointer f = library_->resolve(symbol))
        return reinterpret_cast<void*>(f);
    throw AppError(platform::err::kEntryPointMissing, QString::fromUtf8(kAppSource),
                   msg::EntryPointMissing(QString::fromUtf8(symbol), name_));
}

QString Plugin::fileName() const { return library_->fileName(); }

} // namespace platform
