// The main window's start-up, the current file's road, Browse, drops and
// the page rule.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <sys/stat.h>

#include "kx_test_env.h"
#include "ui/app_start.h"
#include "ui/main.h"

using namespace kxtest;

namespace {

// The smallest file IsValidPE accepts: "MZ", e_lfanew = 64, "PE\0\0".
QByteArray tinyPe() {
    QByteArray b(512, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    b[60] = 64;
    b.replace(64, 4, QByteArray("PE\0\0", 4));
    return b;
}

QVariant storedInfoPage() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quorvane", "Kestrix");
    return s.value("InfoPage");
}

void storeInfoPage(int page) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quorvane", "Kestrix");
    s.setValue("InfoPage", page);
}

void dropFiles(QWidget* w, const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->windowHandle(), &enter);
    QDropEvent drop(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->windowHandle(), &drop);
    delete mime;
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;
    QTemporaryDir files;

private slots:
    void init() { home = std::make_unique<IsolatedHome>(); }
    void cleanup() { home.reset(); }

    void noFileAndFolderGiveTheEmptyState_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("no argument") << false;
        QTest::newRow("a folder") << true;
    }
    void noFileAndFolderGiveTheEmptyState() {
        QFETCH(bool, folder);
        BoxRecorder boxes;
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store, folder ? QStringList{files.path()} : QStringList{});
        QVERIFY(w);
        QCOMPARE(w->FileName->text(), QString("No file loaded"));
        QVERIFY(!w->TabbedNotebook1->isEnabled());
        QCOMPARE(w->TabbedNotebook2->count(), 0);
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(w->TabbedNotebook1->tabText(0), QString("Extension Info"));
        QCOMPARE(w->TabbedNotebook1->tabText(1), QString("Content info"));
        QCOMPARE(w->TabbedNotebook1->tabText(2), QString("PE Info"));
    }

    void emptyFileWarnsOnceAndLoadsNothing() {
        BoxRecorder boxes;
        FixtureBlocks blocks;
        const QString empty = WriteFile(files.filePath("empty.bin"), {});
        auto w = MakeMainWindow(blocks.store, {empty});
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Warning);
        QCOMPARE(boxes.boxes[0].text, QString("This file is emtpy, please select a non-emtpy file."));
        QCOMPARE(w->FileName->text(), QString("No file loaded"));
        QVERIFY(!w->TabbedNotebook1->isEnabled());
        QVERIFY(!w->CurrentFile.View);
    }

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
        QVERIFY(w->CurrentFile.View);
        QCOMPARE(qint64(w->CurrentFile.FileSize), size);
        QCOMPARE(qint64(w->CurrentFile.MappedSize), mapped);
        QVERIFY(w->TabbedNotebook1->isEnabled());
        QFile::remove(path);
    }

    void unopenableFileIsReportedAndLeftAlone() {
        BoxRecorder boxes;
        FixtureBlocks blocks;
        const QString fifo = files.filePath("pipe");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        auto w = MakeMainWindow(blocks.store, {fifo});
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        QVERIFY(boxes.boxes[0].text.contains(fifo));
        QCOMPARE(w->FileName->text(), QString("No file loaded"));
        QVERIFY(!w->TabbedNotebook1->isEnabled());
    }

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
        for (const char* name : {"PESIGS", "HEADERSIGS"})
            if (missing != name) store.add(name, *fixture.store.find(name));
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        QCOMPARE(kx::RunKestrix(*app, store, {}, false), 0);
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        QCOMPARE(boxes.boxes[0].text,
                 QString("Error while reading file resources, probably corrupted file, please reinstall!"));
        QVERIFY(kx::Form1 == nullptr);  // no window is left behind
    }

    void headerBlockLeftoverLinesAreDropped() {
        FixtureBlocks blocks;
        std::string text;
        for (int i = 0; i < 3 * 4 + 2; ++i) text += "line" + std::to_string(i) + "\r\n";
        blocks.add("HEADERSIGS", text);
        auto w = MakeMainWindow(blocks.store);
        QCOMPARE(w->HeaderTable->HeaderHexList.size(), size_t(4));
        QCOMPARE(w->HeaderTable->HeaderTypeList.back(), std::string("line11"));
    }

    void dropAnalysesEveryExistingFileInTurn() {
        BoxRecorder boxes;
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        // The first file is empty: its warning proves it was analysed.
        const QString first = WriteFile(files.filePath("first.txt"), {});
        const QString third = WriteFile(files.filePath("third.txt"), "hello");
        dropFiles(w.get(), {first, files.filePath("missing.txt"), files.path(), third});
        QCOMPARE(int(boxes.boxes.size()), 1);
        QVERIFY(boxes.boxes[0].text.startsWith("This file is emtpy"));
        QCOMPARE(w->FileName->text(), third);
        QVERIFY(w->CurrentFile.View);
        QCOMPARE(QString::fromStdString(w->CurrentFile.FilePath), third);
        QVERIFY(!w->OpenWithoutDialog);
        QCOMPARE(w->OpenDialog1FileName, third);  // the dialog offers the dropped name next time
    }

    void dropOfAFolderChangesNothing() {
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        dropFiles(w.get(), {files.path()});
        QCOMPARE(w->FileName->text(), QString("No file loaded"));
        QVERIFY(!w->OpenWithoutDialog);
        bool dialogShown = false;
        w->OpenDialogHook = [&](const QString&, const QString&) {
            dialogShown = true;
            return std::optional<QString>();
        };
        w->Button1->click();
        QVERIFY(dialogShown);
    }

    void browseAnalysesTheChosenFileAndCancelChangesNothing() {
        FixtureBlocks blocks;
        const QString a = WriteFile(files.filePath("a.txt"), "some text");
        auto w = MakeMainWindow(blocks.store, {a});
        QString offered;
        w->OpenDialogHook = [&](const QString&, const QString& name) {
            offered = name;
            return std::optional<QString>();
        };
        w->Button1->click();
        QCOMPARE(w->FileName->text(), a);
        QCOMPARE(QString::fromStdString(w->CurrentFile.FilePath), a);
        QVERIFY(w->TabbedNotebook1->isEnabled());
        QVERIFY(!w->OpenWithoutDialog);

        const QString b = WriteFile(files.filePath("sub/b.txt"), "other text");
        w->OpenDialogHook = [&](const QString&, const QString&) { return std::optional<QString>(b); };
        w->Button1->click();
        QCOMPARE(w->FileName->text(), b);
        QCOMPARE(QDir::currentPath(), QFileInfo(b).absolutePath());
        w->OpenDialogHook = [&](const QString&, const QString& name) {
            offered = name;
            return std::optional<QString>();
        };
        w->Button1->click();
        QCOMPARE(offered, b);  // the dialog keeps the last name
    }

    void pageRuleKeepsPeInfoForPeImagesOnly() {
        FixtureBlocks blocks;
        const QString pe = WriteFile(files.filePath("tiny.exe"), tinyPe());
        const QString text = WriteFile(files.filePath("notes.txt"), "just text");
        storeInfoPage(2);
        {
            // A stored page 2 with a non-PE argument shows page 1.
            auto w = MakeMainWindow(blocks.store, {text});
            QCOMPARE(w->TabbedNotebook1->currentIndex(), 1);
            QCOMPARE(w->TabbedNotebook1->tabText(2), QString("PE Info [Invalid PE]"));
        }
        storeInfoPage(2);
        auto w = MakeMainWindow(blocks.store, {pe});
        QCOMPARE(w->TabbedNotebook1->currentIndex(), 2);
        QCOMPARE(w->TabbedNotebook1->tabText(2), QString("PE Info"));

        // A non-PE file while page 2 is shown: page 1, and InfoPage 1 is stored.
        w->wmDrop(QStringList{text});
        QCOMPARE(w->TabbedNotebook1->currentIndex(), 1);
        QCOMPARE(w->TabbedNotebook1->tabText(2), QString("PE Info [Invalid PE]"));
        QCOMPARE(storedInfoPage().toInt(), 1);

        // The PE tab cannot be chosen now, and nothing is stored.
        storeInfoPage(1);
        w->TabbedNotebook1->setCurrentIndex(2);
        QCOMPARE(w->TabbedNotebook1->currentIndex(), 1);
        QCOMPARE(storedInfoPage().toInt(), 1);
        // "Extension Info" is stored at once.
        w->TabbedNotebook1->setCurrentIndex(0);
        QCOMPARE(storedInfoPage().toInt(), 0);
    }

    void contextMenuOffersAboutAndQuit() {
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        QStringList texts;
        for (QAction* a : w->PopupMenu1->actions()) texts << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(texts, (QStringList{"&About", "-", "&Quit"}));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestMainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_main_window.moc"
