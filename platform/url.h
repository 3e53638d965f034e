// Opening web addresses from the databases in the user's browser.
#pragma once

#include <QString>
#include <functional>

namespace kx {

// True for an http, https or ftp address (the only ones the program opens).
bool IsWebAddress(const QString& target);

// Opens an http, https or ftp address with the desktop's handler. Anything
// else (plain words, file paths, other schemes) is not opened: false.
bool OpenWebAddress(const QString& target);

// Tests replace the opener to see what would be opened.
void SetUrlOpener(std::function<bool(const QString&)> opener);

}  // namespace kx
