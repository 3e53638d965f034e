/*
 * Converts file names between QString and std::string: UTF-8 on Windows, and on other systems Qt's
 * local 8-bit file-name encoding through QFile::encodeName and decodeName.
 */
#include "platform/native_path.h"

#include <QFile>

namespace kx {

std::string ToNativePath(const QString& path) {
#ifdef _WIN32
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString FromNativePath(const std::string& path) {
#ifdef _WIN32
    return QString::fromStdString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

}  // namespace kx
