// The main window's start-up, the current file's road, Browse, drops and
// the page rule.
#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "kx_test_env.h"
#include "platform/settings.h"
#include "ui/app_start.h"
#include "ui/main.h"

using namespace kxtest;

namespace {

// The smallest file IsValidPE accepts: "MZ", e_lfanew = 64, "PE\0\0".
QByteArray tinyPe() {
    // The buffer is 512 zero bytes; offset 60 holds the low byte of the little-endian e_lfanew,
    // and the three bytes after it stay zero, so the field reads 64.
    QByteArray b(512, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    b[60] = 64;
    // The explicit length 4 is needed because a plain C string would stop at the first '\0' and
    // write only "PE"; replace keeps the buffer at 512 bytes.
    b.replace(64, 4, QByteArray("PE\0\0", 4));
    return b;
}

// Reads InfoPage from the same native, user-scope store under the same names that storeInfoPage
// writes, so tests can check what the page rule saved; toInt() on a value never stored gives 0.
QVariant storedInfoPage() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quorvane", "Kestrix");
    return s.value("InfoPage");
}

// Tests call this before making a window, so the window finds the page already stored when it
// starts.
void storeInfoPage(int page) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quorvane", "Kestrix");
    s.setValue("InfoPage", page);
}

// Delivers a drag and drop of `urls` to the window the way the window system
// does (enter, then drop, at the middle of the window). Returns whether the
// window accepted the drag when it entered.
bool dropUrls(QWidget* w, const QList<QUrl>& urls) {
    // Both events hold a pointer to this stack object; sendEvent delivers synchronously, so it
    // outlives both deliveries.
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The events go to the top-level QWindow rather than to the widget, so Qt routes them to the
    // widget under pos as it does for drags from the platform.
    QCoreApplication::sendEvent(w->windowHandle(), &enter);
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->windowHandle(), &drop);
    // The drop is sent even when the enter was refused; only the enter's acceptance is returned.
    return enter.isAccepted();
}

// Wraps each local path as a file URL and ignores whether the drag was accepted.
void dropFiles(QWidget* w, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    dropUrls(w, urls);
}

}  // namespace

// QTest calls init before each test function and cleanup after it, so every test gets a newly made
// IsolatedHome and destroys it at the end.
class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;
    // The folder lives as long as the test object, so files written by one test remain for later
    // ones; no test writes "missing.txt", which the missing-path cases rely on.
    QTemporaryDir files;

private slots:
    void init() { home = std::make_unique<IsolatedHome>(); }
    void cleanup() { home.reset(); }

    // The message column holds a %1 that the test fills with the path; an empty message means no
    // box is expected.
    void noFileAndFolderGiveTheEmptyState_data() {
        QTest::addColumn<QString>("argument");  // "folder", "missing" or none
        QTest::addColumn<QString>("message");
        QTest::newRow("no argument") << ""
                                     << "";
        QTest::newRow("a folder") << "folder"
                                  << "\"%1\" is a folder, not a file.";
        QTest::newRow("a missing path") << "missing"
                                        << "File \"%1\" does not exist.";
    }
    void noFileAndFolderGiveTheEmptyState() {
        QFETCH(QString, argument);
        QFETCH(QString, message);
        BoxRecorder boxes;
        FixtureBlocks blocks;
        // Every row other than "folder" computes the missing path, but the "no argument" row never
        // passes it.
        const QString path = argument == "folder" ? files.path() : files.filePath("missing.txt");
        auto w = MakeMainWindow(blocks.store, argument.isEmpty() ? QStringList{} : QStringList{path});
        QVERIFY(w);
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), QString("No file loaded"));
        QVERIFY(!Child<kx::TPageControl>(w, "pages")->isEnabled());
        QCOMPARE(Child<QTabBar>(w, "matchTabs")->count(), 0);
        if (message.isEmpty()) {
            QVERIFY(boxes.boxes.empty());
        } else {
            QCOMPARE(int(boxes.boxes.size()), 1);
            QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
            QCOMPARE(boxes.boxes[0].text, message.arg(path));
        }
        // With nothing loaded, the third caption is plain "PE Info"; the "[Invalid PE]" suffix
        // only appears once a non-PE file is loaded, as later tests show.
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(0), QString("Extension Info"));
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(1), QString("Content info"));
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(2), QString("PE Info"));
    }

    // A wrong name typed into the open dialog says so, and the former file's
    // values do not stay behind the disabled pages.
    void wrongBrowseNameSaysSoAndKeepsNothing() {
        BoxRecorder boxes;
        FixtureBlocks blocks;
        const QString loaded = WriteFile(files.filePath("a.txt"), "some text");
        const QString wrong = files.filePath("no such file.txt");
        auto w = MakeMainWindow(blocks.store, {loaded});
        // The stub stands in for the open dialog and returns the wrong name without showing
        // anything; its second argument is the name the dialog would offer.
        w->setOpenDialog([&](const QString&, const QString&) { return std::optional<QString>(wrong); });
        Child<QPushButton>(w, "browseButton")->click();
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        QCOMPARE(boxes.boxes[0].text, QString("File \"%1\" does not exist.").arg(wrong));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), QString("No file loaded"));
        QVERIFY(!Child<kx::TPageControl>(w, "pages")->isEnabled());
        // A failed Browse also unloads the file that was loaded before; it does more than refuse
        // the new name.
        QVERIFY(!w->currentFile().View);
        for (kx::TMemo* m : w->findChildren<kx::TMemo*>())
            QVERIFY2(m->memoText().isEmpty(), qPrintable(m->objectName()));
        for (const char* name : {"sizeValue", "extensionValue", "createdValue", "modifiedValue", "accessedValue"})
            QVERIFY2(Child<QLabel>(w, name)->text().isEmpty(), name);
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->count(), 0);
    }

    void emptyFileWarnsOnceAndLoadsNothing() {
        BoxRecorder boxes;
        FixtureBlocks blocks;
        const QString empty = WriteFile(files.filePath("empty.bin"), {});
        auto w = MakeMainWindow(blocks.store, {empty});
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Warning);
        QCOMPARE(boxes.boxes[0].text, QString("This file is emtpy, please select a non-emtpy file."));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), QString("No file loaded"));
        QVERIFY(!Child<kx::TPageControl>(w, "pages")->isEnabled());
        QVERIFY(!w->currentFile().View);
    }

    // The mapping is capped at 52428800 bytes (50 × 1024 × 1024). Exactly that size maps in full;
    // one byte more still maps 52428800. 4 GiB (1 << 32) and 5 GiB (5 << 30 = 5368709120) check
    // sizes beyond 32 bits.
    void largeFilesKeepTheirRealSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("mapped");
        QTest::newRow("exactly 50 MiB") << qint64(52428800) << qint64(52428800);
        QTest::newRow("above 50 MiB") << qint64(52428801) << qint64(52428800);
        QTest::newRow("4 GiB") << (qint64(1) << 32) << qint64(52428800);
        QTest::newRow("5 GiB") << (qint64(5) << 30) << qint64(52428800);
    }
    void largeFilesKeepTheirRealSize() {
        QFETCH(qint64, size);
        QFETCH(qint64, mapped);
        BoxRecorder boxes;
        FixtureBlocks blocks;
        const QString path = files.filePath("sparse.bin");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));  // sparse: no space is used
        f.close();
        auto w = MakeMainWindow(blocks.store, {path});
        QVERIFY(boxes.boxes.empty());
        QVERIFY(w->currentFile().View);
        // The reported size is the file's real size, not the mapped part. A 4 GiB size cut to 32
        // bits would read 0 here.
        QCOMPARE(qint64(w->currentFile().FileSize()), size);
        QCOMPARE(qint64(w->currentFile().MappedSize()), mapped);
        QVERIFY(Child<kx::TPageControl>(w, "pages")->isEnabled());
        // Each row writes the same name, so the file is removed at once and the large file does
        // not stay in the shared folder.
        QFile::remove(path);
    }

    void unopenableFileIsReportedAndLeftAlone() {
        BoxRecorder boxes;
        FixtureBlocks blocks;
        const QString fifo = files.filePath("pipe");
        // A named pipe exists and is not a folder, so it passes the checks that the folder and
        // missing rows fail. The test expects an error naming the path, without fixing its exact
        // text.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        auto w = MakeMainWindow(blocks.store, {fifo});
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        QVERIFY(boxes.boxes[0].text.contains(fifo));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), QString("No file loaded"));
        QVERIFY(!Child<kx::TPageControl>(w, "pages")->isEnabled());
    }

    // Each row leaves one of the two blocks out of the store.
    void missingDatabaseEndsTheProgramWithCodeZero_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("PESIGS") << "PESIGS";
        QTest::newRow("HEADERSIGS") << "HEADERSIGS";
    }
    void missingDatabaseEndsTheProgramWithCodeZero() {
        QFETCH(QString, missing);
        BoxRecorder boxes;
        FixtureBlocks fixture;
        kx::BlockStore store;
        // Copies every fixture block except the one named in the row into a new store.
        for (const char* name : {"PESIGS", "HEADERSIGS"})
            if (missing != name) store.add(name, *fixture.store.find(name));
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        // The run is expected to return 0 even though it stops on the missing block.
        QCOMPARE(kx::RunKestrix(*app, store, {}, false), 0);
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        QCOMPARE(boxes.boxes[0].text,
                 QString("Error while reading file resources, probably corrupted file, please reinstall!"));
        // Checks every top-level widget, so a MainWindow created and then left hidden would also
        // fail.
        for (QWidget* top : QApplication::topLevelWidgets())  // no window is left behind
            QVERIFY(!qobject_cast<kx::MainWindow*>(top));
    }

    void headerBlockLeftoverLinesAreDropped() {
        FixtureBlocks blocks;
        std::string text;
        for (int i = 0; i < 3 * 4 + 2; ++i) text += "line" + std::to_string(i) + "\r\n";
        blocks.add("HEADERSIGS", text);
        auto w = MakeMainWindow(blocks.store);
        // The pointer is checked before it is dereferenced on the next line.
        QVERIFY(w->databases().HeaderTable);
        const kx::HeaderTableRef table(*w->databases().HeaderTable);
        QCOMPARE(table.size(), size_t(4));
        QCOMPARE(table.HeaderHexList[0], std::string_view("line0"));
        QCOMPARE(table.HeaderTypeList[3], std::string_view("line11"));
    }

    void dropAnalysesEveryExistingFileInTurn() {
        BoxRecorder boxes;
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        // The first file is empty: its warning proves it was analysed.
        const QString first = WriteFile(files.filePath("first.txt"), {});
        // In the drop below, the missing name and the folder are skipped without a box. The empty
        // file gives the only warning, and the last file ends up as the current one.
        const QString third = WriteFile(files.filePath("third.txt"), "hello");
        dropFiles(w.get(), {first, files.filePath("missing.txt"), files.path(), third});
        QCOMPARE(int(boxes.boxes.size()), 1);
        QVERIFY(boxes.boxes[0].text.startsWith("This file is emtpy"));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), third);
        QVERIFY(w->currentFile().View);
        QCOMPARE(QString::fromStdString(w->currentFile().FilePath), third);
        // Dropping also changes the name the open dialog offers next.
        QCOMPARE(w->dialogFileName(), third);  // the dialog offers the dropped name next time
    }

    // Any item containing "://" is used as a URL as it stands; every other item becomes a file URL
    // in the row's own folder.
    void dropsThroughTheWindowSystem_data() {
        // Items: a file name in the test folder, "folder", "missing", or a web address.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("loaded");  // the current file afterwards, or empty for none
        QTest::addColumn<int>("boxes");
        QTest::newRow("one file") << QStringList{"a.txt"} << true << "a.txt" << 0;
        QTest::newRow("several files, the last stays") << QStringList{"a.txt", "b.bin", "c.exe"} << true << "c.exe" << 0;
        QTest::newRow("files around a folder and a missing name")
            << QStringList{"a.txt", "folder", "missing", "b.bin"} << true << "b.bin" << 0;
        QTest::newRow("an empty file among them is reported")
            << QStringList{"a.txt", "empty.dat", "c.exe"} << true << "c.exe" << 1;
        // A folder alone is accepted on enter but loads nothing. A web address alone is refused on
        // enter, and beside a file it is accepted.
        QTest::newRow("a folder alone") << QStringList{"folder"} << true << "" << 0;
        QTest::newRow("a web address alone is refused") << QStringList{"https://example.org/a.exe"} << false << "" << 0;
        QTest::newRow("a web address beside a file") << QStringList{"https://example.org/a.exe", "b.bin"} << true
                                                     << "b.bin" << 0;
    }
    void dropsThroughTheWindowSystem() {
        QFETCH(QStringList, items);
        QFETCH(bool, accepted);
        QFETCH(QString, loaded);
        QFETCH(int, boxes);
        BoxRecorder recorder;
        FixtureBlocks blocks;
        // Each row gets its own folder, so its fixed names do not clash with the shared folder or
        // with other rows.
        QTemporaryDir dir;
        WriteFile(dir.filePath("a.txt"), "some text");
        // The explicit length is needed because the data begins with a zero byte, which would
        // otherwise end the string at once.
        WriteFile(dir.filePath("b.bin"), QByteArray("\x00\x01\x02", 3));
        WriteFile(dir.filePath("c.exe"), tinyPe());
        WriteFile(dir.filePath("empty.dat"), {});
        QDir(dir.path()).mkdir("folder");
        QList<QUrl> urls;
        for (const QString& item : items)
            urls << (item.contains("://") ? QUrl(item) : QUrl::fromLocalFile(dir.filePath(item)));

        auto w = MakeMainWindow(blocks.store);
        QCOMPARE(dropUrls(w.get(), urls), accepted);
        QCOMPARE(int(recorder.boxes.size()), boxes);
        // The rows expect at most one box, so only the first box's kind is checked.
        if (boxes) QCOMPARE(recorder.boxes[0].kind, kx::MsgKind::Warning);
        if (loaded.isEmpty()) {
            QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), QString("No file loaded"));
            QVERIFY(!w->currentFile().View);
            QVERIFY(!Child<kx::TPageControl>(w, "pages")->isEnabled());
            return;
        }
        const QString path = dir.filePath(loaded);
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), path);
        QCOMPARE(QString::fromStdString(w->currentFile().FilePath), path);
        QVERIFY(w->currentFile().View);
        // Only c.exe holds the tinyPe image, so the ".exe" suffix selects both IsPE and the
        // caption expected for the third tab.
        QCOMPARE(w->currentFile().IsPE(), loaded.endsWith(".exe"));
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(2),
                 QString(loaded.endsWith(".exe") ? "PE Info" : "PE Info [Invalid PE]"));
    }

    // After a dropped folder, Browse must still open the dialog; the stub returns an empty
    // optional, which stands for Cancel.
    void dropOfAFolderChangesNothing() {
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        dropFiles(w.get(), {files.path()});
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), QString("No file loaded"));
        bool dialogShown = false;
        w->setOpenDialog([&](const QString&, const QString&) {
            dialogShown = true;
            return std::optional<QString>();
        });
        Child<QPushButton>(w, "browseButton")->click();
        QVERIFY(dialogShown);
    }

    // The first stub records the offered name and then cancels, and the file loaded before must
    // stay.
    void browseAnalysesTheChosenFileAndCancelChangesNothing() {
        FixtureBlocks blocks;
        const QString a = WriteFile(files.filePath("a.txt"), "some text");
        auto w = MakeMainWindow(blocks.store, {a});
        QString offered;
        w->setOpenDialog([&](const QString&, const QString& name) {
            offered = name;
            return std::optional<QString>();
        });
        Child<QPushButton>(w, "browseButton")->click();
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), a);
        QCOMPARE(QString::fromStdString(w->currentFile().FilePath), a);
        QVERIFY(Child<kx::TPageControl>(w, "pages")->isEnabled());

        const QString b = WriteFile(files.filePath("sub/b.txt"), "other text");
        w->setOpenDialog([&](const QString&, const QString&) { return std::optional<QString>(b); });
        Child<QPushButton>(w, "browseButton")->click();
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), b);
        // Choosing a file also moves the process's working folder to that file's folder.
        QCOMPARE(QDir::currentPath(), QFileInfo(b).absolutePath());
        w->setOpenDialog([&](const QString&, const QString& name) {
            offered = name;
            return std::optional<QString>();
        });
        Child<QPushButton>(w, "browseButton")->click();
        // After the working folder changes, the dialog still offers the full path of the last
        // file.
        QCOMPARE(offered, b);  // the dialog keeps the last name
    }

    void pageRuleKeepsPeInfoForPeImagesOnly() {
        FixtureBlocks blocks;
        const QString pe = WriteFile(files.filePath("tiny.exe"), tinyPe());
        const QString text = WriteFile(files.filePath("notes.txt"), "just text");
        // The first window stores page 1 when it starts with a non-PE file, so page 2 is stored
        // again before the second window.
        storeInfoPage(2);
        {
            // A stored page 2 with a non-PE argument shows page 1.
            auto w = MakeMainWindow(blocks.store, {text});
            // The inner block destroys the first window before the second one is made.
            QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), 1);
            QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(2), QString("PE Info [Invalid PE]"));
        }
        storeInfoPage(2);
        auto w = MakeMainWindow(blocks.store, {pe});
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), 2);
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(2), QString("PE Info"));

        // A non-PE file while page 2 is shown: page 1, and InfoPage 1 is stored.
        w->dropFiles(QStringList{text});
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), 1);
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(2), QString("PE Info [Invalid PE]"));
        QCOMPARE(storedInfoPage().toInt(), 1);

        // The PE tab cannot be chosen now, and nothing is stored.
        storeInfoPage(1);
        // While the PE tab is marked invalid, asking for it is refused: the index stays at 1.
        // InfoPage is set to 1 beforehand so that any write would be seen.
        Child<kx::TPageControl>(w, "pages")->setCurrentIndex(2);
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), 1);
        QCOMPARE(storedInfoPage().toInt(), 1);
        // "Extension Info" is stored at once.
        Child<kx::TPageControl>(w, "pages")->setCurrentIndex(0);
        QCOMPARE(storedInfoPage().toInt(), 0);
    }

    void tabsOptionBoxesAndAboutKeepApart() {
        // With the longest caption the third tab can have.
        FixtureBlocks blocks;
        // A non-PE file gives the third tab its longest caption, "PE Info [Invalid PE]".
        auto w = MakeMainWindow(blocks.store, {WriteFile(files.filePath("plain.txt"), "plain")});
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(2), QString("PE Info [Invalid PE]"));
        QTabBar* bar = Child<kx::TPageControl>(w, "pages")->tabBar();
        // The tab's right edge is mapped into contentPanel's coordinates and compared with the
        // box's x(), and the gap must be at least 10 pixels.
        const int tabsEnd = bar->mapTo(Child<QWidget>(w, "contentPanel"), bar->tabRect(2).topRight()).x();
        QVERIFY2(Child<kx::TPCheck>(w, "shellEntryBox")->x() - tabsEnd >= 10,
                 qPrintable(QString("tabs end at %1, the box starts at %2")
                                .arg(tabsEnd)
                                .arg(Child<kx::TPCheck>(w, "shellEntryBox")->x())));
        // The order from left to right is the shell box, the bordered box, then About, and none of
        // them overlap.
        QVERIFY(Child<kx::TPCheck>(w, "shellEntryBox")->geometry().right() <
                Child<kx::TPCheck>(w, "borderedLookBox")->x());
        QVERIFY(Child<kx::TPCheck>(w, "borderedLookBox")->geometry().right() <
                Child<QPushButton>(w, "aboutButton")->x());
        // Each box shows its whole caption.
        for (kx::TPCheck* box : {Child<kx::TPCheck>(w, "shellEntryBox"), Child<kx::TPCheck>(w, "borderedLookBox")}) {
            // The caption's start plus the advance of its text must fit within the box's width.
            const QRect caption = box->CaptionRect();
            QVERIFY2(caption.x() + box->fontMetrics().horizontalAdvance(box->Caption()) <= box->width(),
                     qPrintable(box->Caption()));
        }
    }

    void fileDialogLeavesNoStateInTheConfiguration() {
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        const QString ownStore = kx::Settings::StoreLocation();
        // Two steps up from the store file: the folder above the one that holds the store.
        const QString configFolder = QFileInfo(QFileInfo(ownStore).absolutePath()).absolutePath();
        bool dialogSeen = false;
        // No stub is set here, so the real open dialog appears; the handler checks that it is a
        // QFileDialog and closes it, which cancels it.
        OnNextModal([&](QWidget* dialog) {
            dialogSeen = qobject_cast<QFileDialog*>(dialog) != nullptr;
            dialog->close();  // cancelled, as the user would
        });
        Child<QPushButton>(w, "browseButton")->click();
        QVERIFY(dialogSeen);
        // Checks that no QtProject.conf was written in that config folder.
        QVERIFY(!QFile::exists(configFolder + "/QtProject.conf"));
        // The program's own settings are kept where they were.
        QCOMPARE(kx::Settings::StoreLocation(), ownStore);
        // Afterwards a page change still goes to the program's own store, and that store's file
        // exists.
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), 0);
        Child<kx::TPageControl>(w, "pages")->setCurrentIndex(1);
        QCOMPARE(storedInfoPage().toInt(), 1);
        QVERIFY(QFile::exists(ownStore));
    }

    void contextMenuOffersAboutAndQuit() {
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        QStringList texts;
        // Separators are recorded as "-", so the whole menu, including its order, is compared in
        // one list.
        for (QAction* a : Child<QMenu>(w, "contextMenu")->actions())
            texts << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(texts, (QStringList{"&About", "-", "&Quit"}));
    }
};

int main(int argc, char** argv) {
    // Widgets need a QApplication; qExec runs the private slots in order, calling init and cleanup
    // around each test.
    QApplication app(argc, argv);
    TestMainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_main_window.moc"
