#include "oep_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/os/oep_library.h"

namespace kx {

namespace {
QString& pathSlot() {
    static QString p;
    return p;
}

// File names as the system layer takes them: UTF-8 on Windows, the local
// 8-bit encoding on Linux.
std::string NativePath(const QString& path) {
#ifdef _WIN32
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString FromNative(const std::string& text) {
#ifdef _WIN32
    return QString::fromStdString(text);
#else
    return QString::fromLocal8Bit(text.c_str());
#endif
}
}  // namespace

QString OepPluginPath() {
    if (!pathSlot().isEmpty()) return pathSlot();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(OepLibraryFileName()));
}

void SetOepPluginPath(const QString& path) { pathSlot() = path; }

OepResult RunOepFinder(const QString& path) {
    const OepLibraryCall call = CallOepLibrary(NativePath(OepPluginPath()), NativePath(path));
    OepResult r;
    r.address = call.address;
    r.wide = call.wide;
    r.error = FromNative(call.error);
    return r;
}

}  // namespace kx
