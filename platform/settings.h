// The program's two settings, InfoPage and WindowsStyledBorder, kept by
// QSettings under organisation "Quorvane", application "Kestrix": an INI file
// in the user's configuration folder (the user's own scope only; values set
// for the whole system are not consulted).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kx {

class Settings {
public:
    // The stored value, or absent when it does not exist or is not a number.
    // A negative or oversized number reads as 0xFFFFFFFF, so it counts as large.
    static std::optional<std::uint32_t> ReadInfoPage();
    static std::optional<std::uint32_t> ReadWindowsStyledBorder();
    // False when the value could not be written; `reason` then says why.
    static bool WriteInfoPage(std::uint32_t page, QString* reason = nullptr);
    static bool WriteWindowsStyledBorder(std::uint32_t value, QString* reason = nullptr);
    // The file that holds the settings.
    static QString StoreLocation();
};

}  // namespace kx
