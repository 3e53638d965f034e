// The program's two settings, InfoPage and WindowsStyledBorder, kept by
// QSettings under organisation "Quorvane", application "Kestrix".
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kx {

class Settings {
public:
    // The stored value, or absent when it does not exist.
    static std::optional<std::uint32_t> ReadInfoPage();
    static std::optional<std::uint32_t> ReadWindowsStyledBorder();
    // False when the value could not be written; `reason` then says why.
    static bool WriteInfoPage(std::uint32_t page, QString* reason = nullptr);
    static bool WriteWindowsStyledBorder(std::uint32_t value, QString* reason = nullptr);
    // The file that holds the settings.
    static QString StoreLocation();
};

}  // namespace kx
