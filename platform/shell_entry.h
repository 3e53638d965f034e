// The shell entry "Kestrix": a context-menu item that file managers offer
// for every file and that runs this program on the clicked file.
//
// Linux: files in the user's own data folder ($XDG_DATA_HOME, by default
// ~/.local/share), each running the executable on the clicked file:
//   applications/kestrix-open.desktop   application entry for all files
//                                       ("Open With" of every file manager)
//   kio/servicemenus/kestrix.desktop    KDE service menu (Dolphin, Konqueror),
//                                       executable as KDE requires
//   file-manager/actions/kestrix.desktop  file-manager action (PCManFM, and
//                                       Nautilus, Caja, Nemo with the
//                                       FileManager-Actions extension)
//   nemo/actions/kestrix.nemo_action    Nemo action
// Windows: the key HKEY_CLASSES_ROOT\*\shell\Kestrix\command.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kx {

struct ShellEntryFile {
    QString path;      // absolute path in the user's data folder
    QByteArray text;   // the file's exact content
    bool executable;   // needs the execute permission to be read
};

struct ShellEntryFailure {
    QString file;    // the file (or key) that could not be written or removed
    QString reason;
};

// One argument quoted for the Exec key of a desktop entry: in double quotes
// with ", `, $ and \ escaped, % doubled, and then escaped once more as the
// entry's string value, so that no character of the path can change the
// command.
QString DesktopExecArgument(const QString& arg);

#ifndef _WIN32
// The files of the entry for `executable`, in the current data folder.
std::vector<ShellEntryFile> ShellEntryFiles(const QString& executable);
#endif

// True when the entry (any of its files, or the registry key) exists.
bool ShellEntryExists();
// Writes the entry for `executable`; on failure nothing of it is left behind.
std::optional<ShellEntryFailure> WriteShellEntry(const QString& executable);
// Removes exactly the entry's own files (or key); nothing else is touched.
std::optional<ShellEntryFailure> RemoveShellEntry();

}  // namespace kx
