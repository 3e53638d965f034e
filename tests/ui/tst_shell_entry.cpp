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

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// A private home, recorded message boxes, and a window on them whose
// running executable is `exe`.
struct WindowEnv {
    kxtest::IsolatedHome home;
    kxtest::BoxRecorder boxes;
    kxtest::FixtureBlocks blocks;
    std::unique_ptr<TForm1> start(const QString& exe) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/.config");
        kx::PrepareApplication();
        auto w = std::make_unique<TForm1>(blocks.store);
        w->ExecutablePath = exe;
        if (!w->FormCreate({})) return nullptr;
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
    void filesByteForByte();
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

void ShellEntryTest::filesByteForByte() {
    kxtest::IsolatedHome home;
    QVERIFY(!WriteShellEntry(kNastyExe));
    const QString d = home.path() + "/.local/share";
    const QByteArray exec = R"("/home/u/my apps/\\"q\\" \\$HOME \\`id\\` \\\\x 100%%/kestrix")";
    QCOMPARE(readAll(d + "/applications/kestrix-open.desktop"),
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Kestrix\n"
             "Comment=Tell what this file is\n"
             "Icon=kestrix\n"
             "Exec=" + exec + " %f\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "MimeType=application/octet-stream;\n");
    QCOMPARE(readAll(d + "/kio/servicemenus/kestrix.desktop"),
             "[Desktop Entry]\n"
             "Type=Service\n"
             "MimeType=all/allfiles;\n"
             "Actions=kestrix;\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "\n"
             "[Desktop Action kestrix]\n"
             "Name=Kestrix\n"
             "Icon=kestrix\n"
             "Exec=" + exec + " %f\n");
    QCOMPARE(readAll(d + "/file-manager/actions/kestrix.desktop"),
             "[Desktop Entry]\n"
             "Type=Action\n"
             "Name=Kestrix\n"
             "Tooltip=Tell what this file is\n"
             "Icon=kestrix\n"
             "Profiles=kestrix_file;\n"
             "\n"
             "[X-Action-Profile kestrix_file]\n"
             "MimeTypes=all/allfiles;\n"
             "Exec=" + exec + " %f\n");
    QCOMPARE(readAll(d + "/nemo/actions/kestrix.nemo_action"),
             "[Nemo Action]\n"
             "Name=Kestrix\n"
             "Comment=Tell what this file is\n"
             "Icon-Name=kestrix\n"
             "Exec=" + exec + " %F\n"
             "Selection=s\n"
             "Mimetypes=application/octet-stream;\n");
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
    QVERIFY(!w->IntegrateIntoShell->Checked());

    QTest::mouseClick(w->IntegrateIntoShell, Qt::LeftButton);
    QVERIFY(w->IntegrateIntoShell->Checked());
    for (const ShellEntryFile& f : ShellEntryFiles(kNastyExe)) QCOMPARE(readAll(f.path), f.text);

    QTest::mouseClick(w->IntegrateIntoShell, Qt::LeftButton);
    QVERIFY(!w->IntegrateIntoShell->Checked());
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
    QVERIFY(w->IntegrateIntoShell->Checked());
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
    QVERIFY(!w->IntegrateIntoShell->Checked());
    QVERIFY(!QFileInfo::exists(env.home.path() + "/.local/share"));
}

void ShellEntryTest::unwritableDataFolder() {
    WindowEnv env;
    auto w = env.start(kPlainExe);
    QVERIFY(w);
    // A file stands where the folders would have to be created.
    kxtest::WriteFile(env.home.path() + "/blocked", "file");
    qputenv("XDG_DATA_HOME", QFile::encodeName(env.home.path() + "/blocked/share"));

    QTest::mouseClick(w->IntegrateIntoShell, Qt::LeftButton);
    QVERIFY(!w->IntegrateIntoShell->Checked());
    QCOMPARE(env.boxes.boxes.size(), std::size_t(1));
    QCOMPARE(env.boxes.boxes[0].kind, MsgKind::Warning);
    QVERIFY2(env.boxes.boxes[0].text.contains(env.home.path() + "/blocked/share/applications"), qPrintable(env.boxes.boxes[0].text));
    QVERIFY(!ShellEntryExists());
}

QTEST_MAIN(ShellEntryTest)
#include "tst_shell_entry.moc"
