#include "oep_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace kx {

namespace {
QString& pathSlot() {
    static QString p;
    return p;
}

#ifdef _WIN32
const char* const kPluginFile = "GenOEP.dll";
#else
const char* const kPluginFile = "libGenOEP.so";
#endif

using DoMyJobFn = std::uint32_t (*)(std::uint32_t*, const char*, std::uint32_t);
using DoMyJob64Fn = std::uint64_t (*)(std::uint64_t*, const char*, std::uint32_t);
}  // namespace

QString OepPluginPath() {
    if (!pathSlot().isEmpty()) return pathSlot();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kPluginFile));
}

void SetOepPluginPath(const QString& path) { pathSlot() = path; }

OepResult RunOepFinder(const QString& path) {
    OepResult r;
    // One library object per plug-in path; it stays loaded once loaded.
    static QString loadedPath;
    static QLibrary* lib = nullptr;
    const QString want = OepPluginPath();
    if (!lib || loadedPath != want) {
        delete lib;
        lib = new QLibrary(want);
        loadedPath = want;
    }
    if (!lib->isLoaded() && !lib->load()) {
        r.error = QStringLiteral("The OEP finder plug-in \"%1\" could not be loaded: %2").arg(want, lib->errorString());
        return r;
    }
    const QByteArray file = path.toLocal8Bit();
    if (auto wide = reinterpret_cast<DoMyJob64Fn>(lib->resolve("DoMyJob64"))) {
        std::uint64_t scratch = 0;
        r.address = wide(&scratch, file.constData(), kOepMagic);
        r.wide = true;
        return r;
    }
    auto fn = reinterpret_cast<DoMyJobFn>(lib->resolve("DoMyJob"));
    if (!fn) {
        r.error = QStringLiteral("The OEP finder plug-in \"%1\" has no entry point DoMyJob.").arg(want);
        return r;
    }
    std::uint32_t scratch = 0;
    r.address = fn(&scratch, file.constData(), kOepMagic);
    return r;
}

}  // namespace kx
