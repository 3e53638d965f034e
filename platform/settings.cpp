#include "settings.h"

#include <QSettings>

namespace kx {

namespace {

std::optional<std::uint32_t> readDword(const char* name) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quorvane", "Kestrix");
    const QVariant v = s.value(name);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::uint32_t>(n);  // a stored negative number reads as large
}

bool writeDword(const char* name, std::uint32_t value, QString* reason) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quorvane", "Kestrix");
    s.setValue(name, static_cast<qulonglong>(value));
    s.sync();
    if (s.status() != QSettings::NoError) {
        if (reason) *reason = s.status() == QSettings::AccessError ? QStringLiteral("access denied")
                                                                   : QStringLiteral("format error");
        return false;
    }
    return true;
}
}  // namespace

std::optional<std::uint32_t> Settings::ReadInfoPage() { return readDword("InfoPage"); }
std::optional<std::uint32_t> Settings::ReadWindowsStyledBorder() { return readDword("WindowsStyledBorder"); }
bool Settings::WriteInfoPage(std::uint32_t page, QString* reason) { return writeDword("InfoPage", page, reason); }
bool Settings::WriteWindowsStyledBorder(std::uint32_t value, QString* reason) {
    return writeDword("WindowsStyledBorder", value, reason);
}
QString Settings::StoreLocation() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quorvane", "Kestrix");
    return s.fileName();
}

}  // namespace kx
