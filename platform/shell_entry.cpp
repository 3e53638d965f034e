/*
 * Installs, detects and removes a context-menu entry that runs the given executable on the clicked
 * file. On Windows it is one registry key whose command quotes the executable and passes the file
 * as %1; elsewhere it is four small desktop files whose Exec lines use DesktopExecArgument.
 * ShellEntryFiles builds their content, WriteShellEntry writes them in turn and removes them all
 * on the first failure, and RemoveShellEntry deletes only files at the fixed paths entryPaths
 * lists.
 */
#include "shell_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef _WIN32
#include <QSettings>
#endif

namespace kx {

// First layer, shell-style quoting inside double quotes: a$b becomes "a\$b" and 50% becomes
// "50%%".
QString DesktopExecArgument(const QString& arg) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The value is a string of the entry: backslashes and control characters
    // are escaped once more.
    QString value;
    // Second layer, escaping as a string value: the backslash added before $ is doubled again, so
    // a$b ends as "a\\$b" in the file.
    for (const QChar c : quoted) {
        if (c == u'\\') value += QStringLiteral("\\\\");
        else if (c == u'\n') value += QStringLiteral("\\n");
        else if (c == u'\r') value += QStringLiteral("\\r");
        else if (c == u'\t') value += QStringLiteral("\\t");
        else value += c;
    }
    return value;
}

#ifdef _WIN32

namespace {
const QString kShellKey = QStringLiteral("HKEY_CLASSES_ROOT\\*\\shell");
}

bool ShellEntryExists() {
    QSettings shell(kShellKey, QSettings::NativeFormat);
    // Any subkey with the entry's name counts, compared without regard to case.
    return shell.childGroups().contains(QStringLiteral("Kestrix"), Qt::CaseInsensitive);
}

std::optional<ShellEntryFailure> WriteShellEntry(const QString& executable) {
    QSettings command(kShellKey + QStringLiteral("\\Kestrix\\command"), QSettings::NativeFormat);
    // The literal %1 goes in as the second argument and is left for the shell to fill with the
    // clicked file; the executable gets native backslashes.
    command.setValue(QStringLiteral("Default"),
                     QStringLiteral("\"%1\" \"%2\"").arg(QDir::toNativeSeparators(executable), QStringLiteral("%1")));
    command.sync();
    // Any failed write is reported as access denied, whatever the status says.
    if (command.status() != QSettings::NoError)
        return ShellEntryFailure{kShellKey + QStringLiteral("\\Kestrix\\command"), QStringLiteral("access denied")};
    return std::nullopt;
}

std::optional<ShellEntryFailure> RemoveShellEntry() {
    QSettings shell(kShellKey, QSettings::NativeFormat);
    // Removing the group also removes its command subkey.
    shell.remove(QStringLiteral("Kestrix"));
    shell.sync();
    if (shell.status() != QSettings::NoError)
        return ShellEntryFailure{kShellKey + QStringLiteral("\\Kestrix"), QStringLiteral("access denied")};
    return std::nullopt;
}

#else

namespace {

const char* const kTooltip = "Tell what this file is";

// The user's writable data folder, which every entry path starts from.
QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// The order must match ShellEntryFiles, which uses these paths by index 0 to 3.
QStringList entryPaths() {
    const QString d = dataHome();
    return {d + QStringLiteral("/applications/kestrix-open.desktop"),
            d + QStringLiteral("/kio/servicemenus/kestrix.desktop"),
            d + QStringLiteral("/file-manager/actions/kestrix.desktop"),
            d + QStringLiteral("/nemo/actions/kestrix.nemo_action")};
}

}  // namespace

std::vector<ShellEntryFile> ShellEntryFiles(const QString& executable) {
    const QString exec = DesktopExecArgument(executable);
    const QString tip = QString::fromLatin1(kTooltip);
    const QStringList paths = entryPaths();
    std::vector<ShellEntryFile> files;
    // The application entry takes one file through %f and is kept out of application menus by
    // NoDisplay.
    files.push_back({paths[0],
                     QStringLiteral("[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Name=Kestrix\n"
                                    "Comment=%1\n"
                                    "Icon=kestrix\n"
                                    "Exec=%2 %f\n"
                                    "Terminal=false\n"
                                    "NoDisplay=true\n"
                                    "MimeType=application/octet-stream;\n")
                         .arg(tip, exec)
                         .toUtf8(),
                     false});
    // Only this file is marked executable, so WriteShellEntry gives it mode 755.
    files.push_back({paths[1],
                     QStringLiteral("[Desktop Entry]\n"
                                    "Type=Service\n"
                                    "MimeType=all/allfiles;\n"
                                    "Actions=kestrix;\n"
                                    "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                                    "\n"
                                    "[Desktop Action kestrix]\n"
                                    "Name=Kestrix\n"
                                    "Icon=kestrix\n"
                                    "Exec=%1 %f\n")
                         .arg(exec)
                         .toUtf8(),
                     true});
    files.push_back({paths[2],
                     QStringLiteral("[Desktop Entry]\n"
                                    "Type=Action\n"
                                    "Name=Kestrix\n"
                                    "Tooltip=%1\n"
                                    "Icon=kestrix\n"
                                    "Profiles=kestrix_file;\n"
                                    "\n"
                                    "[X-Action-Profile kestrix_file]\n"
                                    "MimeTypes=all/allfiles;\n"
                                    "Exec=%2 %f\n")
                         .arg(tip, exec)
                         .toUtf8(),
                     false});
    files.push_back({paths[3],
                     QStringLiteral("[Nemo Action]\n"
                                    "Name=Kestrix\n"
                                    "Comment=%1\n"
                                    "Icon-Name=kestrix\n"
                                    "Exec=%2 %F\n"
                                    "Selection=s\n"
                                    "Mimetypes=application/octet-stream;\n")
                         .arg(tip, exec)
                         .toUtf8(),
                     false});
    return files;
}

// A single leftover file is enough to report the entry as present.
bool ShellEntryExists() {
    for (const QString& p : entryPaths())
        if (QFileInfo(p).isFile()) return true;
    return false;
}

std::optional<ShellEntryFailure> WriteShellEntry(const QString& executable) {
    for (const ShellEntryFile& f : ShellEntryFiles(executable)) {
        const QString folder = QFileInfo(f.path).absolutePath();
        std::optional<ShellEntryFailure> failure;
        // QSaveFile writes beside the target and only commit puts the complete text in place, so a
        // failed write leaves any older file as it was.
        QSaveFile out(f.path);
        if (!QDir().mkpath(folder))
            failure = ShellEntryFailure{f.path, QStringLiteral("the folder \"%1\" cannot be created").arg(folder)};
        else if (!out.open(QIODevice::WriteOnly) || out.write(f.text) != f.text.size() || !out.commit())
            failure = ShellEntryFailure{f.path, out.errorString()};
        else if (f.executable &&
                 !QFile::setPermissions(f.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                    QFile::ExeOther))
            failure = ShellEntryFailure{f.path, QStringLiteral("the file cannot be made executable")};
        if (failure) {
            // The cleanup removes every entry path, including files that existed before this call,
            // and its own failure goes unreported.
            RemoveShellEntry();  // a half-written entry would only confuse
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<ShellEntryFailure> RemoveShellEntry() {
    std::optional<ShellEntryFailure> failure;
    // Missing files are skipped, so removing an absent entry succeeds; removal goes on past a
    // failure and reports only the first.
    for (const QString& p : entryPaths()) {
        QFile f(p);
        if (!QFileInfo(p).isFile()) continue;
        if (!f.remove() && !failure) failure = ShellEntryFailure{p, f.errorString()};
    }
    return failure;
}

#endif

}  // namespace kx
