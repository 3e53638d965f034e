/*
 * Reads and writes the two settings as unsigned 32-bit numbers through QSettings: a machine-wide
 * registry key on Windows, the user-scope native store elsewhere. Each call builds its own Store,
 * so nothing is cached between reads and writes.
 */
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <limits>

namespace kx {

namespace {

struct Store {
#ifdef _WIN32
    // The machine-wide key, as the program has always kept it.
    QSettings s{QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Kestrix"), QSettings::NativeFormat};
#else
    QSettings s{QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Kestrix")};
#endif
    // Without fallbacks only this exact scope and application are consulted, never the wider
    // scopes QSettings would otherwise search.
    Store() { s.setFallbacksEnabled(false); }
};

std::optional<std::uint32_t> readDword(const char* name) {
    Store store;
    const QVariant v = store.s.value(QLatin1String(name));
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    // The value is read as trimmed text, so a stored number and a string such as " 3 " both parse.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    // For example -1 and 5000000000 both read as 4294967295.
    if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(n);
}

// Says why `file` cannot be written, looking at the folders on its way.
QString whyNotWritable(const QString& file, QSettings::Status status) {
    const QFileInfo fi(file);
    if (fi.isDir()) return QStringLiteral("a folder of that name is in the way");
    if (fi.exists() && !fi.isWritable()) return QStringLiteral("the file is read-only");
    QString folder = fi.absolutePath();
    QFileInfo dir(folder);
    if (!dir.exists()) {
        // The nearest part of the path that does exist is the one in the way.
        while (!dir.exists() && dir.absoluteFilePath() != dir.absolutePath()) dir = QFileInfo(dir.absolutePath());
        if (!dir.isDir())
            return QStringLiteral("the folder cannot be created because \"%1\" is not a folder").arg(dir.absoluteFilePath());
        return QStringLiteral("the folder cannot be created in \"%1\"").arg(dir.absoluteFilePath());
    }
    if (!dir.isWritable()) return QStringLiteral("the folder \"%1\" cannot be written").arg(folder);
    // When file and folders all look writable, a format error is named as such and anything else
    // reads as access denied.
    return status == QSettings::FormatError ? QStringLiteral("the file is not in the expected format")
                                            : QStringLiteral("access denied");
}

bool writeDword(const char* name, std::uint32_t value, QString* reason) {
    Store store;
    store.s.setValue(QLatin1String(name), static_cast<qulonglong>(value));
    // sync writes at once, so the status checked next belongs to this write.
    store.s.sync();
    if (store.s.status() == QSettings::NoError) return true;
    if (reason) *reason = whyNotWritable(store.s.fileName(), store.s.status());
    return false;
}

}  // namespace

std::optional<std::uint32_t> Settings::ReadInfoPage() { return readDword("InfoPage"); }
std::optional<std::uint32_t> Settings::ReadWindowsStyledBorder() { return readDword("WindowsStyledBorder"); }
bool Settings::WriteInfoPage(std::uint32_t page, QString* reason) { return writeDword("InfoPage", page, reason); }
bool Settings::WriteWindowsStyledBorder(std::uint32_t value, QString* reason) {
    return writeDword("WindowsStyledBorder", value, reason);
}
QString Settings::StoreLocation() { return Store().s.fileName(); }

}  // namespace kx
