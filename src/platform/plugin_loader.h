#pragma once
// Outside components are shared libraries of the program folder, loaded by name when first called
// and kept loaded for the rest of the run. A missing library or function is an error that names it.
#include <QString>
#include <memory>

class QLibrary;

namespace platform {

class Plugin {
public:
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The library `name` of `folder` (the platform's prefix and suffix are added, "tallyport" finds
    // tallyport.so, libtallyport.so or tallyport.dll). The same file is loaded once; later calls give
    // the loaded one. Throws AppError 53 "File not found: <name>" when it is missing or cannot load.
    static std::shared_ptr<Plugin> Load(const QString& name, const QString& folder);
    // The same, from the program folder.
    static std::shared_ptr<Plugin> Load(const QString& name);

    // An exported C function; throws AppError 453 "Can't find DLL entry point <symbol> in <name>".
    void* function(const char* symbol) const;
    template <typename F>
    F resolve(const char* symbol) const
    {
        return reinterpret_cast<F>(function(symbol));
    }

    const QString& name() const { return name_; }
    QString fileName() const; // the file that was loaded

private:
    Plugin(QString name, std::unique_ptr<QLibrary> library);
    QString name_;
    std::unique_ptr<QLibrary> library_;
};

} // namespace platform
