/*
 * Finds the plug-in file and runs it: a path stored by SetOepPluginPath wins, otherwise the
 * library file name is taken beside the application's executable.
 */
#include "oep_plugin.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/native_path.h"
#include "platform/os/oep_library.h"

namespace kx {

namespace {
QString& pathSlot() {
    static QString p;
    return p;
}

}  // namespace

QString OepPluginPath() {
    if (!pathSlot().isEmpty()) return pathSlot();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(OepLibraryFileName()));
}

// Storing an empty path brings back the default location beside the executable.
void SetOepPluginPath(const QString& path) { pathSlot() = path; }

// Both paths go out as native strings, and the library's error text comes back through the same
// conversion.
OepResult RunOepFinder(const QString& path) {
    const OepLibraryCall call = CallOepLibrary(ToNativePath(OepPluginPath()), ToNativePath(path));
    OepResult r;
    r.address = call.address;
    r.wide = call.wide;
    r.error = FromNativePath(call.error);
    return r;
}

}  // namespace kx
