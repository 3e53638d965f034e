// The shell entry "Kestrix": the files written for the file managers, their
// quoting, creating, removing and refreshing them, through the platform
// layer and through the "Integrate Kestrix into shell" box.
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>

#include "helpers/kx_test_env.h"
#include "platform/shell_entry.h"
#include "ui/app_start.h"
#include "ui/main.h"

using namespace kx;
using kxtest::Child;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A desktop-entry style key file: group -> key -> value (comments and blank
// lines skipped; no locale keys are written).
QMap<QString, QMap<QString, QString>> ParseKeyFile(const QByteArray& text) {
    QMap<QString, QMap<QString, QString>> groups;
    QString group;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = line.mid(1, line.size() - 2);
            groups[group];
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq > 0) groups[group][line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return groups;
}

// The arguments of an Exec value by the Desktop Entry rules: first the
// string escapes (\s \n \t \r \\), then the words, where a double-quoted word
// may hold blanks and escapes ", `, $ and \ with a backslash; "%%" is a "%".
QStringList DecodeExec(const QString& value) {
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == 's' ? QChar(' ') : n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n == 'r' ? QChar('\r') : n;
        } else {
            unescaped += value[i];
        }
    }
    QStringList words;
    QString word;
    bool inWord = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == '"') {
            inWord = true;
            for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
                if (unescaped[i] == '\\' && i + 1 < unescaped.size() && QStringLiteral("\"`$\\").contains(unescaped[i + 1]))
                    ++i;
                word += unescaped[i];
            }
        } else if (c == ' ') {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord) words << word;
    for (QString& w : words)
        if (w != QLatin1String("%f") && w != QLatin1String("%F")) w.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return words;
}

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// A private home, recorded message boxes, and a window on them whose
// running executable is `exe`.
struct WindowEnv {
    kxtest::IsolatedHome home;
    kxtest::BoxRecorder boxes;
    kxtest::FixtureBlocks blocks;
    std::unique_ptr<MainWindow> start(const QString& exe) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/.config");
        kx::PrepareApplication();
        auto w = std::make_unique<MainWindow>(blocks.store);
        w->setExecutablePath(exe);
        if (!w->start({})) return nullptr;
        w->show();
        return w;
    }
};

const QString kPlainExe = QStringLiteral("/opt/kestrix/bin/kestrix");
// Blanks, quotes, $, backquotes, a backslash and a percent sign.
const QString kNastyExe = QStringLiteral("/home/u/my apps/\"q\" $HOME `id` \\x 100%/kestrix");

}  // namespace

class ShellEntryTest : public QObject {
    Q_OBJECT
private slots:
    void execArgumentQuoting_data();
    void execArgumentQuoting();
    void filesSayWhatEachFileManagerReads();
    void createAndRemoveExactly();
    void launcherRunsTheFileWhole();
    void checkingAndUncheckingTheBox();
    void startUpRefreshesAfterAMove();
    void startUpWithoutEntryWritesNothing();
    void unwritableDataFolder();
};

void ShellEntryTest::execArgumentQuoting_data() {
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("value");  // as written in the file
    QTest::newRow("plain") << kPlainExe << QStringLiteral("\"/opt/kestrix/bin/kestrix\"");
    QTest::newRow("blanks") << QStringLiteral("/a b/c") << QStringLiteral("\"/a b/c\"");
    QTest::newRow("double quote") << QStringLiteral("/a\"b") << QStringLiteral(R"("/a\\"b")");
    QTest::newRow("dollar") << QStringLiteral("/$HOME") << QStringLiteral(R"("/\\$HOME")");
    QTest::newRow("backquote") << QStringLiteral("/`id`") << QStringLiteral(R"("/\\`id\\`")");
    QTest::newRow("backslash") << QStringLiteral("/a\\b") << QStringLiteral(R"("/a\\\\b")");
    QTest::newRow("percent") << QStringLiteral("/100%f") << QStringLiteral(R"("/100%%f")");
    QTest::newRow("single quote and semicolon") << QStringLiteral("/it's;rm x") << QStringLiteral("\"/it's;rm x\"");
    QTest::newRow("newline and tab") << QStringLiteral("/a\nb\tc") << QStringLiteral(R"("/a\nb\tc")");
}

void ShellEntryTest::execArgumentQuoting() {
    QFETCH(QString, arg);
    QFETCH(QString, value);
    QCOMPARE(DesktopExecArgument(arg), value);
}

void ShellEntryTest::filesSayWhatEachFileManagerReads() {
    kxtest::IsolatedHome home;
    QVERIFY(!WriteShellEntry(kNastyExe));
    const QString d = home.path() + "/.local/share";
    // What each file manager reads, key by key, as its own format documents it.
    struct Row {
        const char* file;
        const char* group;
        const char* key;
        const char* value;  // nullptr: the Exec line, checked below
    };
    const Row rows[] = {
        // freedesktop application entry (GNOME Files, Thunar, PCManFM "Open With")
        {"applications/kestrix-open.desktop", "Desktop Entry", "Type", "Application"},
        {"applications/kestrix-open.desktop", "Desktop Entry", "Name", "Kestrix"},
        {"applications/kestrix-open.desktop", "Desktop Entry", "NoDisplay", "true"},
        {"applications/kestrix-open.desktop", "Desktop Entry", "Terminal", "false"},
        {"applications/kestrix-open.desktop", "Desktop Entry", "MimeType", "application/octet-stream;"},
        {"applications/kestrix-open.desktop", "Desktop Entry", "Exec", nullptr},
        // KDE service menu: an action for all files
        {"kio/servicemenus/kestrix.desktop", "Desktop Entry", "Type", "Service"},
        {"kio/servicemenus/kestrix.desktop", "Desktop Entry", "MimeType", "all/allfiles;"},
        {"kio/servicemenus/kestrix.desktop", "Desktop Entry", "Actions", "kestrix;"},
        {"kio/servicemenus/kestrix.desktop", "Desktop Entry", "X-KDE-ServiceTypes", "KonqPopupMenu/Plugin"},
        {"kio/servicemenus/kestrix.desktop", "Desktop Action kestrix", "Name", "Kestrix"},
        {"kio/servicemenus/kestrix.desktop", "Desktop Action kestrix", "Exec", nullptr},
        // FileManager-Actions (Caja, Nautilus with the actions extension)
        {"file-manager/actions/kestrix.desktop", "Desktop Entry", "Type", "Action"},
        {"file-manager/actions/kestrix.desktop", "Desktop Entry", "Name", "Kestrix"},
        {"file-manager/actions/kestrix.desktop", "Desktop Entry", "Profiles", "kestrix_file;"},
        {"file-manager/actions/kestrix.desktop", "X-Action-Profile kestrix_file", "MimeTypes", "all/allfiles;"},
        {"file-manager/actions/kestrix.desktop", "X-Action-Profile kestrix_file", "Exec", nullptr},
        // Nemo action: one selected file
        {"nemo/actions/kestrix.nemo_action", "Nemo Action", "Name", "Kestrix"},
        {"nemo/actions/kestrix.nemo_action", "Nemo Action", "Selection", "s"},
        {"nemo/actions/kestrix.nemo_action", "Nemo Action", "Mimetypes", "application/octet-stream;"},
        {"nemo/actions/kestrix.nemo_action", "Nemo Action", "Exec", nullptr},
    };
    for (const Row& r : rows) {
        const QString where = QStringLiteral("%1 [%2] %3").arg(QLatin1String(r.file), QLatin1String(r.group), QLatin1String(r.key));
        const auto file = ParseKeyFile(readAll(d + "/" + r.file));
        QVERIFY2(file.contains(r.group), qPrintable(where));
        QVERIFY2(file[r.group].contains(r.key), qPrintable(where));
        const QString value = file[r.group][r.key];
        if (r.value) {
            QCOMPARE(value, QString::fromUtf8(r.value));
            continue;
        }
        // The command line, decoded as a launcher decodes it: the executable
        // whole, then the file's field code (%F for Nemo, which takes a list).
        const QString code = QString::fromLatin1(r.file).startsWith("nemo/") ? QStringLiteral("%F") : QStringLiteral("%f");
        QCOMPARE(DecodeExec(value), (QStringList{kNastyExe, code}));
    }
    // KDE reads service menus from the user's folder only when they are executable.
    QVERIFY(QFileInfo(d + "/kio/servicemenus/kestrix.desktop").isExecutable());
    QVERIFY(!QFileInfo(d + "/applications/kestrix-open.desktop").isExecutable());
}

void ShellEntryTest::createAndRemoveExactly() {
    kxtest::IsolatedHome home;
    const QString d = home.path() + "/.local/share";
    // The user's own entries beside ours stay untouched.
    const QStringList others = {d + "/applications/editor.desktop", d + "/nemo/actions/mine.nemo_action",
                                d + "/kio/servicemenus/other.desktop", d + "/file-manager/actions/x.desktop"};
    for (const QString& o : others) kxtest::WriteFile(o, "user's own\n");

    QVERIFY(!ShellEntryExists());
    QVERIFY(!WriteShellEntry(kPlainExe));
    QVERIFY(ShellEntryExists());
    for (const ShellEntryFile& f : ShellEntryFiles(kPlainExe)) QCOMPARE(readAll(f.path), f.text);
    // Writing again gives the same files, not a second entry.
    QVERIFY(!WriteShellEntry(kPlainExe));
    QCOMPARE(QDir(d + "/nemo/actions").entryList(QDir::Files).size(), 2);

    QVERIFY(!RemoveShellEntry());
    QVERIFY(!ShellEntryExists());
    for (const ShellEntryFile& f : ShellEntryFiles(kPlainExe)) QVERIFY2(!QFileInfo::exists(f.path), qPrintable(f.path));
    for (const QString& o : others) QCOMPARE(readAll(o), QByteArray("user's own\n"));
    // Removing what is not there is no failure.
    QVERIFY(!RemoveShellEntry());
}

// A real desktop-entry launcher (GIO's) runs the written command: the
// executable and the clicked file arrive as written, whatever they contain.
void ShellEntryTest::launcherRunsTheFileWhole() {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) QSKIP("gio (libglib2.0-bin) is not installed");
    kxtest::IsolatedHome home;
    // GIO looks the program up before expanding %%, so this path has no percent sign.
    const QString folder = home.path() + "/my apps/\"q\" $HOME `id` \\x 'y'";
    const QString exe = folder + "/kestrix";
    const QString fifo = home.path() + "/args";
    kxtest::WriteFile(exe, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$KX_ARGS_OUT\"\n");
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString target = kxtest::WriteFile(home.path() + "/a \"b\" $c `d` e\\f.txt", "x");
    QVERIFY(!WriteShellEntry(exe));

    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX_ARGS_OUT"), fifo);
    launcher.setProcessEnvironment(env);
    launcher.start(gio, {QStringLiteral("launch"), home.path() + "/.local/share/applications/kestrix-open.desktop", target});
    QVERIFY(launcher.waitForFinished(-1));
    QCOMPARE(launcher.exitCode(), 0);
    QFile out(fifo);
    QVERIFY(out.open(QIODevice::ReadOnly));  // waits for the started program to write
    QCOMPARE(QString::fromUtf8(out.readAll()), target + "\n");
}

void ShellEntryTest::checkingAndUncheckingTheBox() {
    WindowEnv env;
    auto w = env.start(kNastyExe);
    QVERIFY(w);
    QVERIFY(!Child<kx::TPCheck>(w, "shellEntryBox")->Checked());

    QTest::mouseClick(Child<kx::TPCheck>(w, "shellEntryBox"), Qt::LeftButton);
    QVERIFY(Child<kx::TPCheck>(w, "shellEntryBox")->Checked());
    for (const ShellEntryFile& f : ShellEntryFiles(kNastyExe)) QCOMPARE(readAll(f.path), f.text);

    QTest::mouseClick(Child<kx::TPCheck>(w, "shellEntryBox"), Qt::LeftButton);
    QVERIFY(!Child<kx::TPCheck>(w, "shellEntryBox")->Checked());
    QVERIFY(!ShellEntryExists());
    QVERIFY(env.boxes.boxes.empty());
}

void ShellEntryTest::startUpRefreshesAfterAMove() {
    WindowEnv env;
    const QString oldExe = QStringLiteral("/old place/kestrix");
    const QString newExe = QStringLiteral("/new \"place\"/kes'trix");
    QVERIFY(!WriteShellEntry(oldExe));
    // Only one of the files is left: the entry still counts as there, and comes back whole.
    QFile::remove(dataHome() + "/nemo/actions/kestrix.nemo_action");

    auto w = env.start(newExe);
    QVERIFY(w);
    QVERIFY(Child<kx::TPCheck>(w, "shellEntryBox")->Checked());
    for (const ShellEntryFile& f : ShellEntryFiles(newExe)) {
        const QByteArray text = readAll(f.path);
        QCOMPARE(text, f.text);
        QVERIFY(!text.contains("/old place/"));
    }
    QVERIFY(env.boxes.boxes.empty());
}

void ShellEntryTest::startUpWithoutEntryWritesNothing() {
    WindowEnv env;
    auto w = env.start(kPlainExe);
    QVERIFY(w);
    QVERIFY(!Child<kx::TPCheck>(w, "shellEntryBox")->Checked());
    QVERIFY(!QFileInfo::exists(env.home.path() + "/.local/share"));
}

void ShellEntryTest::unwritableDataFolder() {
    WindowEnv env;
    auto w = env.start(kPlainExe);
    QVERIFY(w);
    // A file stands where the folders would have to be created.
    kxtest::WriteFile(env.home.path() + "/blocked", "file");
    qputenv("XDG_DATA_HOME", QFile::encodeName(env.home.path() + "/blocked/share"));

    QTest::mouseClick(Child<kx::TPCheck>(w, "shellEntryBox"), Qt::LeftButton);
    QVERIFY(!Child<kx::TPCheck>(w, "shellEntryBox")->Checked());
    QCOMPARE(env.boxes.boxes.size(), std::size_t(1));
    QCOMPARE(env.boxes.boxes[0].kind, MsgKind::Warning);
    QVERIFY2(env.boxes.boxes[0].text.contains(env.home.path() + "/blocked/share/applications"), qPrintable(env.boxes.boxes[0].text));
    QVERIFY(!ShellEntryExists());
}

QTEST_MAIN(ShellEntryTest)
#include "tst_shell_entry.moc"
