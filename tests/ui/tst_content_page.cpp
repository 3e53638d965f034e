// The "Content info" page: the file's facts, the display-only boxes, and
// the header and content analysis with its tabs, fields and rename offer.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

#include "kx_test_env.h"
#include "platform/url.h"
#include "ui/main.h"
#include "ui/threads_unit.h"

using namespace kxtest;

namespace {

// A small header database: a JPEG entry, three ZIP-based ones (one with
// content strings, one with a longer signature) and one whose extension
// holds a character no Windows file name may have, one without a usual
// extension, and one with a web address too long for its field.
const char* const kHeaderSigs =
    "FFD8FF\r\n<|>\r\nJPG/JPEG<|>JPEG image<a>https://jpeg.org/\r\n"
    "504B0304\r\n<|>.XMIPK<|>.PROJ<|>\r\nZUML<|>Poseidon for UML project file<a>http://www.example.org/zuml\r\n"
    "504B0304\r\n<|>\r\nZIP<|>ZIP archive\r\n"
    "504B030414000600\r\n<|>\r\nJAR<|>Java archive\r\n"
    "1E8C08\r\n<|>\r\nC4*<|>Clonk game data\r\n"
    "44726177\r\n<|>\r\n<|>Acorn Draw drawing\r\n"
    "4B58464D54\r\n<|>\r\nKXF<|>Test format with a long address<a>"
    "https://www.example.org/formats/a/very/long/path/that/does/not/fit/into/the/field/kxf-format.html\r\n";

// Byte 0xFF, 0xD8, 0xFF opens kJpeg, which is the signature of the JPEG entry in kHeaderSigs, so
// files made from it match that entry.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0 JFIF", 9);
// The explicit length keeps the zero bytes; a constructor that reads up to the first zero would
// cut kZip after six bytes.
const QByteArray kZip("PK\x03\x04\x14\x00\x06\x00", 8);

// Returns an empty string when the file cannot be opened. Latin-1 turns each byte into one
// character, so a result can be compared with QString::fromLatin1 of the bytes written.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Collects the tab captions in index order, so comparisons also check the order of the matches.
QStringList tabTexts(const QTabBar* tabs) {
    QStringList t;
    for (int i = 0; i < tabs->count(); ++i) t << tabs->tabText(i);
    return t;
}

// Presses "Analyze file header and content" and waits until its worker is gone.
void analyze(kx::MainWindow* w) {
    // The click starts the worker; contentAnalysis() is read right after it, while the worker is
    // still alive.
    Child<QPushButton>(w, "analyzeHeaderButton")->click();
    QPointer<kx::TContentAnalyzeThread> worker = w->contentAnalysis();
    // QPointer turns null once the worker object is deleted, which is the sign that the analysis
    // and any question it asks are over. If no worker was started, the pointer is null at once and
    // the wait ends immediately.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 60000);
}

// The page is idle only when both hold: the button is enabled again and its caption is back from
// "Analyzing...".
bool isIdle(const kx::MainWindow* w) {
    return Child<QPushButton>(w, "analyzeHeaderButton")->isEnabled() &&
           Child<QPushButton>(w, "analyzeHeaderButton")->text() == "Analyze file header and content";
}

}  // namespace

// Each test builds its own window on a fresh home, temporary folder, message recorder and database
// blocks, created in init and dropped in cleanup.
class TestContentPage : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;
    // Holds every file a test writes, so file names such as "photo" can be reused from test to
    // test.
    std::unique_ptr<QTemporaryDir> dir;
    // Records each message box the window shows, with its kind and text, and supplies the answer
    // given to confirmations through confirmAnswer.
    std::unique_ptr<BoxRecorder> boxes;
    // The named database blocks handed to each window; init always adds the header database
    // kHeaderSigs.
    std::unique_ptr<FixtureBlocks> blocks;

    // Writes the bytes under the test's temporary folder and returns what WriteFile returns, which
    // callers use as the file's path.
    QString file(const QString& name, const QByteArray& bytes) { return WriteFile(dir->filePath(name), bytes); }

    // Opens `path` as the command-line file, with `extension` as the page shows it.
    std::unique_ptr<kx::MainWindow> open(const QString& path, const QString& extension = QString()) {
        // The path is passed as the command-line file, so the window opens it while it is being
        // built.
        auto w = MakeMainWindow(blocks->store, {path});
        // The extension label is overwritten after the window is built, so the analysis ranks
        // matches by the extension the test chose. A null window is returned untouched and fails
        // the caller's QVERIFY.
        if (w) Child<QLabel>(w, "extensionValue")->setText(extension);
        return w;
    }

private slots:
    void init() {
        // Recreated before every test function, so message boxes, files and databases never carry
        // over from one test to the next.
        home = std::make_unique<IsolatedHome>();
        dir = std::make_unique<QTemporaryDir>();
        boxes = std::make_unique<BoxRecorder>();
        blocks = std::make_unique<FixtureBlocks>();
        blocks->add("HEADERSIGS", kHeaderSigs);
        // The hook is cleared here as well as in cleanup, so no lambda that captures an earlier
        // test's locals can run in this test.
        kx::TContentAnalyzeThread::AfterPrepareAnalysis = nullptr;
    }
    void cleanup() {
        // Both hooks hold lambdas that capture the finished test's locals, so they are cleared
        // before those locals go away.
        kx::TContentAnalyzeThread::AfterPrepareAnalysis = nullptr;
        kx::SetUrlOpener(nullptr);
        // Released in the reverse order of creation.
        boxes.reset();
        blocks.reset();
        dir.reset();
        home.reset();
    }

    void factsOfTheFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<bool>("binary");
        // "\r\n" shows as two dots in the text field, and five bytes give "5 bytes" with no binary
        // flag.
        QTest::newRow("five bytes") << QByteArray("ab\r\nc") << "5 bytes" << "61 62 0D 0A 63" << "ab..c" << false;
        // Both rows begin with a high byte; the expectations differ: 0xB4 is shown as a character
        // and 0xB5 as a dot, yet both rows count as binary.
        QTest::newRow("0xB4 first") << QByteArray("\xB4z") << "2 bytes" << "B4 7A" << QString::fromUtf8("\xC2\xB4z")
                                    << true;
        QTest::newRow("0xB5 first") << QByteArray("\xB5z") << "2 bytes" << "B5 7A" << ".z" << true;
        // Bytes with no Windows-1252 character would show as boxes: dots instead.
        QTest::newRow("no character in the code page") << QByteArray("MZ\x90\x80\x7F\x8D\x81\x8F\x9D~")
                                                        << "10 bytes" << "4D 5A 90 80 7F 8D 81 8F 9D 7E"
                                                        << QString::fromUtf8("MZ.\u20AC.....~") << true;
        // Only the first 16 bytes reach the hex and text fields, and the size uses a dot as the
        // thousands separator: 1000 bytes give "1.000 bytes".
        QTest::newRow("1,000 bytes") << QByteArray(1000, 'x') << "1.000 bytes"
                                     << "78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78" << QString(16, 'x') << false;
        // Byte 0xA9 is shown as its character, and the content still counts as text, not binary.
        QTest::newRow("copyright sign is text") << QByteArray("(\xA9) 2007") << "8 bytes"
                                                << "28 A9 29 20 32 30 30 37" << QString::fromUtf8("(\xC2\xA9) 2007")
                                                << false;
    }
    // Each row writes the bytes to the same name and checks the size label, both first-bytes
    // fields and the pair of content boxes. Exactly one of the two boxes is checked.
    void factsOfTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, size);
        QFETCH(QString, hex);
        QFETCH(QString, chars);
        QFETCH(bool, binary);
        const QString path = file("facts.dat", bytes);
        auto w = open(path);
        QVERIFY(w);
        QCOMPARE(Child<QLabel>(w, "sizeValue")->text(), size);
        QCOMPARE(Child<QLineEdit>(w, "firstBytesHexEdit")->text(), hex);
        QCOMPARE(Child<QLineEdit>(w, "firstBytesTextEdit")->text(), chars);
        QCOMPARE(Child<kx::TPCheck>(w, "binaryContentBox")->Checked(), binary);
        QCOMPARE(Child<kx::TPCheck>(w, "textContentBox")->Checked(), !binary);
    }

    void timesInTheOffsetOfTheirOwnSeason_data() {
        QTest::addColumn<qint64>("modified");
        QTest::addColumn<QString>("shown");
        // The expected text is one hour after UTC for the January stamp and two hours after for
        // the July stamp, so each time uses the offset in force on its own date. The date reads
        // day/month/year.
        QTest::newRow("January") << qint64(1167624189) << "01/01/2007 05:03:09";  // 04:03:09 UTC
        QTest::newRow("July") << qint64(1183258989) << "01/07/2007 05:03:09";     // 03:03:09 UTC
    }
    void timesInTheOffsetOfTheirOwnSeason() {
        QFETCH(qint64, modified);
        QFETCH(QString, shown);
        const QString path = file(".stamped", "x");
        // The first entry sets the access time and the second the modification time; both get the
        // same whole second with no nanoseconds.
        const timespec times[2] = {{static_cast<time_t>(modified), 0}, {static_cast<time_t>(modified), 0}};
        // AT_FDCWD lets a relative path resolve from the working directory, and flag 0 follows
        // symbolic links. A return of 0 means the stamp was set.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        auto w = open(path);
        QVERIFY(w);
        QCOMPARE(Child<QLabel>(w, "modifiedValue")->text(), shown);
        // The other attribute boxes are checked in the next statement; none of them should be set
        // for a plain file.
        QVERIFY(Child<kx::TPCheck>(w, "hiddenBox")->Checked());  // the name starts with a dot
        QVERIFY(!Child<kx::TPCheck>(w, "archiveBox")->Checked() && !Child<kx::TPCheck>(w, "systemBox")->Checked() &&
                !Child<kx::TPCheck>(w, "temporaryBox")->Checked());
    }

    void boxesOnlyShowState() {
        // The bytes 0x00 and 0x01 make the file binary, which the check after the loop relies on.
        auto w = open(file("a.bin", QByteArray("\x00\x01", 2)));
        QVERIFY(w);
        // Brings the page at index 1 to the front so the clicks below land on shown widgets.
        Child<kx::TPageControl>(w, "pages")->setCurrentIndex(1);
        for (kx::TPCheck* box : {Child<kx::TPCheck>(w, "archiveBox"), Child<kx::TPCheck>(w, "readOnlyBox"),
                                 Child<kx::TPCheck>(w, "systemBox"), Child<kx::TPCheck>(w, "hiddenBox"),
                                 Child<kx::TPCheck>(w, "temporaryBox"), Child<kx::TPCheck>(w, "compressedBox"),
                                 Child<kx::TPCheck>(w, "binaryContentBox"), Child<kx::TPCheck>(w, "textContentBox")}) {
            const bool before = box->Checked();
            // The click at (5, 5) falls inside each box. The box must keep the state it had
            // before, so clicks cannot change what it shows.
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QCOMPARE(box->Checked(), before);
        }
        QVERIFY(Child<kx::TPCheck>(w, "binaryContentBox")->Checked());
        // Nor does the keyboard stop on them: Tab walks past all eight.
        const QList<QWidget*> displayOnly = {
            Child<kx::TPCheck>(w, "archiveBox"),       Child<kx::TPCheck>(w, "readOnlyBox"),
            Child<kx::TPCheck>(w, "systemBox"),        Child<kx::TPCheck>(w, "hiddenBox"),
            Child<kx::TPCheck>(w, "temporaryBox"),     Child<kx::TPCheck>(w, "compressedBox"),
            Child<kx::TPCheck>(w, "binaryContentBox"), Child<kx::TPCheck>(w, "textContentBox")};
        // QApplication::focusWidget() is only set while the window is active, so the Tab walk
        // waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        Child<QLineEdit>(w, "firstBytesHexEdit")->setFocus();
        QList<QWidget*> visited;
        // Thirty presses are enough to pass every focusable widget on the page. The two checks
        // after the loop prove the walk covered the page before the display-only boxes are checked
        // against it.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QVERIFY(visited.contains(Child<QPushButton>(w, "analyzeHeaderButton")));  // the walk did go round the page
        QVERIFY(visited.contains(Child<kx::TPCheck>(w, "skipContentBox")));
        for (QWidget* box : displayOnly) QVERIFY2(!visited.contains(box), qPrintable(box->objectName()));
    }

    void matchesTabsAndSkipContent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("shown");
        // With the content strings present, all three ZIP-based entries match. Without them, the
        // row expects two tabs. With skipContentBox checked, the strings are not looked at and all
        // three entries stay.
        QTest::newRow("content strings present") << kZip + " .xmipk .Proj" << false << ".ZIP"
                                                 << QStringList{"25%", "25%", "50%"} << ".ZIP";
        QTest::newRow("content strings missing") << kZip + " nothing" << false << ".ZIP"
                                                 << QStringList{"33%", "67%"} << ".ZIP";
        QTest::newRow("content skipped") << kZip + " nothing" << true << ".ZIP"
                                         << QStringList{"25%", "25%", "50%"} << ".ZIP";
        // With no entry for ".DAT", the shown match is ".JAR", the entry with the longest
        // signature.
        QTest::newRow("no extension match: longest") << kZip << true << ".DAT" << QStringList{"25%", "25%", "50%"}
                                                     << ".JAR";
        // A single match gets one tab, and JPG/JPEG is shown as ".JPG/.JPEG".
        QTest::newRow("one match") << kJpeg << false << ".JPG" << QStringList{"99%"} << ".JPG/.JPEG";
    }
    void matchesTabsAndSkipContent() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, skip);
        QFETCH(QString, extension);
        QFETCH(QStringList, tabs);
        QFETCH(QString, shown);
        // The analysis ranks by the file's own extension.
        auto w = open(file("archive" + extension.toLower(), bytes), extension);
        QVERIFY(w);
        // The box is set before analysing, because the analysis reads it when it starts.
        Child<kx::TPCheck>(w, "skipContentBox")->setChecked(skip);
        analyze(w.get());
        QCOMPARE(tabTexts(Child<QTabBar>(w, "matchTabs")), tabs);
        QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), shown);
        // After the analysis the button must be usable again; a page stuck in "Analyzing..." would
        // fail here.
        QVERIFY(isIdle(w.get()));
    }

    // Another program cuts the file while the window holds it: the analysis
    // works on the bytes as they were when the file was opened.
    void fileCutWhileOpenIsAnalysedAsOpened() {
        // kZip is 8 bytes and ".XMIPK.PROJ" is 11; with 64 KiB of filler that gives 8 + 11 + 65536
        // = 65555 bytes, the size checked below.
        QByteArray bytes = kZip + ".XMIPK.PROJ";
        bytes.append(QByteArray(64 * 1024, 'z'));
        const QString path = file("cut.zip", bytes);
        auto w = open(path, ".ZIP");
        QVERIFY(w);
        // The file is emptied on disk after the window opened it and before the analysis runs.
        QVERIFY(QFile::resize(path, 0));
        analyze(w.get());
        QCOMPARE(tabTexts(Child<QTabBar>(w, "matchTabs")),
                 (QStringList{"25%", "25%", "50%"}));  // the content strings were found
        // The size label keeps the size from opening time, not the 0 bytes now on disk.
        QCOMPARE(Child<QLabel>(w, "sizeValue")->text(), QString("65.555 bytes"));
        QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), QString(".ZIP"));
        QVERIFY(isIdle(w.get()));
        // The file is taken as small enough to copy, so no warning is shown.
        QVERIFY(boxes->boxes.empty());
    }

    // A file too large to copy is read where it lies: cut while the window
    // holds it, its lost pages read as zeros and a warning says so.
    void largeFileCutWhileOpenGetsAWarning() {
        QByteArray bytes = kZip + ".XMIPK.PROJ";
        // 19 header bytes plus 2 MiB of filler; the test's own comment counts this as too large to
        // copy.
        bytes.append(QByteArray(2 * 1024 * 1024, 'z'));
        const QString path = file("large.zip", bytes);
        auto w = open(path, ".ZIP");
        QVERIFY(w);
        // Opening the file alone shows no box; the warning below must come from the analysis.
        QVERIFY(boxes->boxes.empty());
        QVERIFY(QFile::resize(path, 0));
        analyze(w.get());
        // Only the warning is shown. The file is named .zip and shown as .ZIP, so no rename
        // question joins it.
        QCOMPARE(boxes->boxes.size(), size_t(1));
        QCOMPARE(boxes->boxes[0].kind, kx::MsgKind::Warning);
        QVERIFY2(boxes->boxes[0].text.contains("was changed by another program"), qPrintable(boxes->boxes[0].text));
        QVERIFY(isIdle(w.get()));
    }

    void anotherTabShowsItsMatch() {
        auto w = open(file("p.zip", kZip + ".XMIPK.PROJ"), ".ZIP");
        QVERIFY(w);
        analyze(w.get());
        // After analysing, the second tab is selected, not the 50% tab at index 2; this fits
        // ranking by the file's own extension .ZIP.
        QCOMPARE(Child<QTabBar>(w, "matchTabs")->currentIndex(), 1);
        // The selected match has no address, so the field stays plain: empty, black text and an
        // arrow cursor.
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->memoText(), QString());
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->viewport()->cursor().shape(), Qt::ArrowCursor);

        Child<QTabBar>(w, "matchTabs")->setCurrentIndex(0);
        // The first tab is the ZUML entry from kHeaderSigs. Its extension list begins with the
        // name before "<|>", and the text after "<a>" becomes its address.
        QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), QString(".ZUML"));
        QCOMPARE(Child<kx::TMemo>(w, "matchTypeField")->memoText(), QString("Poseidon for UML project file"));
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->memoText(), QString("http://www.example.org/zuml"));
        // With an address present, the field is red and shows a pointing hand, so it reads as a
        // link.
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->viewport()->cursor().shape(), Qt::PointingHandCursor);

        QStringList opened;
        // The opener is replaced so a click is only recorded and never reaches a real browser.
        // Returning true reports the open as done.
        kx::SetUrlOpener([&](const QString& url) {
            opened << url;
            return true;
        });
        // The signal is emitted directly rather than through a mouse click, which tests the link
        // handling apart from the mouse handling.
        emit Child<kx::TMemo>(w, "matchUrlField")->clicked();
        QCOMPARE(opened, QStringList{"http://www.example.org/zuml"});
        Child<QTabBar>(w, "matchTabs")->setCurrentIndex(2);
        // The third tab's entry has no "<a>" part, so a click there must not call the opener.
        emit Child<kx::TMemo>(w, "matchUrlField")->clicked();  // no address: nothing opened
        QCOMPARE(opened.size(), 1);
    }

    void longAddressKeepsToOneLine() {
        const QString address =
            "https://www.example.org/formats/a/very/long/path/that/does/not/fit/into/the/field/kxf-format.html";
        // The file is expected to match the KXF entry, whose address is the long one above.
        auto w = open(file("long.kxf", "KXFMT version 1"), ".KXF");
        QVERIFY(w);
        // The page is brought to the front before analysing, so the field has its real width for
        // the measurement below.
        Child<kx::TPageControl>(w, "pages")->setCurrentIndex(1);
        analyze(w.get());
        QCOMPARE(Child<kx::TMemo>(w, "matchTypeField")->memoText(), QString("Test format with a long address"));
        // Whole where it counts: the text behind the field, its tool tip and the click.
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->memoText(), address);
        // memoText and the tool tip hold the whole address; only the text drawn in the field is
        // shortened.
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->toolTip(), address);
        // Shown on one line, its middle left out.
        const QString shown = Child<kx::TMemo>(w, "matchUrlField")->toPlainText();
        // Character 0x2026 is the horizontal ellipsis that stands in for the middle that was left
        // out, and there must be no line break in what is shown.
        QVERIFY2(shown.contains(QChar(0x2026)) && !shown.contains('\n'), qPrintable(shown));
        QVERIFY(shown.startsWith("https://www.example.org/"));
        QVERIFY(shown.endsWith("kxf-format.html"));
        // The shortened text must fit within the viewport's width, and the document must hold a
        // single line.
        QVERIFY(Child<kx::TMemo>(w, "matchUrlField")->fontMetrics().horizontalAdvance(shown) <=
                Child<kx::TMemo>(w, "matchUrlField")->viewport()->width());
        QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->document()->lineCount(), 1);
        QStringList opened;
        kx::SetUrlOpener([&](const QString& url) {
            opened << url;
            return true;
        });
        // A real click at (20, 8) on the viewport must open the full address, not the shortened
        // text on screen.
        QTest::mouseClick(Child<kx::TMemo>(w, "matchUrlField")->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(opened, QStringList{address});
        // Cleared here already, so the lambda capturing `opened` is not kept past this test's
        // scope.
        kx::SetUrlOpener(nullptr);
    }

    void noMatchLeavesTheFieldsAlone() {
        auto w = open(file("notes.txt", "plain words"), ".TXT");
        QVERIFY(w);
        // A value set before analysing shows whether the analysis clears the fields when nothing
        // matches.
        Child<kx::TMemo>(w, "matchExtensionField")->setMemoText("earlier");
        analyze(w.get());
        QCOMPARE(tabTexts(Child<QTabBar>(w, "matchTabs")), QStringList{"No matches found"});
        // With no match, the fields keep what they held, and no box is shown.
        QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), QString("earlier"));
        QVERIFY(boxes->boxes.empty());
    }

    void renameQuestion_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        // When this column is empty, no question is expected; otherwise it is the exact text of
        // the confirmation.
        QTest::addColumn<QString>("opening");  // empty: no question
        // "\r\r" separates the paragraphs of the question. The text differs for a missing
        // extension and for one that may be wrong; the second quotes the current extension.
        QTest::newRow("no extension") << "photo" << ""
                                      << "It looks like your file doesn't have any extension, the most probable "
                                         "extension of this file would be .JPG/.JPEG (JPEG image)\r\rKestrix can set "
                                         "this extension for you, do you want that? Kestrix will then reopen the file.";
        QTest::newRow("wrong extension") << "photo.txt" << ".TXT"
                                         << "It looks like current extension of your file (.TXT) might be invalid, "
                                            "the most probable extension of this file would be .JPG/.JPEG (JPEG "
                                            "image)\r\rKestrix can set this extension for you, do you want that? "
                                            "Kestrix will then reopen the file.";
        // ".JPEG" is one of the JPG/JPEG extensions, so no question is asked. ".JP" is expected to
        // pass without a question as well.
        QTest::newRow("fitting extension") << "photo.jpeg" << ".JPEG" << "";
        QTest::newRow("substring of the extensions") << "photo.jp" << ".JP" << "";
    }
    void renameQuestion() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, opening);
        const QString path = file(name, kJpeg);
        auto w = open(path, extension);
        QVERIFY(w);
        // BoxRecorder's default answer is No here, so the file is neither renamed nor reopened.
        analyze(w.get());  // answered No
        if (opening.isEmpty()) {
            QVERIFY(boxes->boxes.empty());
        } else {
            QCOMPARE(boxes->boxes.size(), size_t(1));
            QCOMPARE(boxes->boxes[0].kind, kx::MsgKind::Confirm);
            QCOMPARE(boxes->boxes[0].text, opening);
        }
        // Whatever the question, the file stays under its name and the window still shows that
        // path.
        QVERIFY(QFile::exists(path));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), path);
    }

    // The extension database is the second witness: an extension it gives
    // for the match's format (by media type) stands, another one does not.
    void renameQuestionAsksTheExtensionDatabase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("asked");
        QTest::newRow("same format") << "photo.jfif" << ".JFIF" << false;
        QTest::newRow("another format") << "photo.jxl" << ".JXL" << true;
    }
    void renameQuestionAsksTheExtensionDatabase() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(bool, asked);
        // Builds one section of the extension database: its name in brackets, one entry (Nr=1)
        // with the given type and media types, and fixed filler keys.
        auto section = [](const char* ext, const char* fct, const char* mime) {
            std::string s = std::string("[") + ext + "]\r\nNr=1\r\nFct1=" + fct + "\r\nMIME1=" + mime + "\r\n";
            for (const char* key : {"Classif1=Graphic", "IDchrs1=(NoU)", "PrgID1=(NoU)", "GNotes1=(None)", "Company1=(NoU)"})
                s += std::string(key) + "\r\n";
            return s;
        };
        // JFIF shares the media type image/jpeg with JPG, so ".JFIF" stands for the JPEG match.
        // JXL lists only image/jxl, so ".JXL" gets the question.
        blocks->add("J", section("JFIF", "JFIF image", "image/jpeg <br> image/pjpeg") +
                             section("JPG", "JPEG image", "image/jpeg") +
                             section("JXL", "JPEG XL image", "image/jxl"));
        const QString path = file(name, kJpeg);
        auto w = open(path, extension);
        QVERIFY(w);
        analyze(w.get());  // answered No
        // One confirmation when the extension's format differs from the match, none when the media
        // types agree.
        QCOMPARE(boxes->boxes.size(), size_t(asked ? 1 : 0));
        QVERIFY(QFile::exists(path));
    }

    void matchWithoutExtensionOffersNoRename_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("named") << "doc.doc" << ".DOC";
        QTest::newRow("bare") << "doc" << "";
    }
    void matchWithoutExtensionOffersNoRename() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        // The bytes match the Acorn Draw entry, whose extension field in kHeaderSigs is empty.
        const QString path = file(name, "Draw\xC9");
        auto w = open(path, extension);
        QVERIFY(w);
        // Even with Yes ready, no question is expected; so if a rename happened, it would not be
        // because No was answered.
        boxes->confirmAnswer = kx::MsgResult::Yes;
        analyze(w.get());
        QCOMPARE(tabTexts(Child<QTabBar>(w, "matchTabs")), QStringList{"99%"});
        // An entry without an extension is shown as a lone ".".
        QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), QString("."));
        QCOMPARE(Child<kx::TMemo>(w, "matchTypeField")->memoText(), QString("Acorn Draw drawing"));
        QVERIFY(boxes->boxes.empty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), path);
    }

    void renameOnYesReopensUnderTheNewName() {
        // A file with no extension leads to the rename question, which is answered Yes.
        const QString path = file("photo", kJpeg);
        auto w = open(path);
        QVERIFY(w);
        boxes->confirmAnswer = kx::MsgResult::Yes;
        analyze(w.get());
        // The new name adds the first of the entry's extensions in lower case: "photo" becomes
        // "photo.jpg".
        const QString renamed = dir->filePath("photo.jpg");
        QVERIFY(!QFile::exists(path));
        // The renamed file holds the same bytes; the rename moved the file and did not rewrite it.
        QCOMPARE(readAll(renamed), QString::fromLatin1(kJpeg));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), renamed);
        // The window reopened the file under the new name and has a view of it again. The results
        // of the earlier analysis are reset to the placeholder tab with empty fields.
        QVERIFY(w->currentFile().View);
        QCOMPARE(tabTexts(Child<QTabBar>(w, "matchTabs")), QStringList{"Analyze the file first..."});
        QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), QString());
        QVERIFY(isIdle(w.get()));
    }

    void failedRenameKeepsTheOldName_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("targetExists");
        // The first row blocks the rename with a file already at the target name. The second picks
        // the entry whose extension "C4*" holds "*", a character Windows file names may not have.
        QTest::newRow("target exists") << kJpeg << "photo.jpg" << true;
        QTest::newRow("name Windows refuses") << QByteArray("\x1E\x8C\x08\x00", 4) << "photo.c4*" << false;
    }
    void failedRenameKeepsTheOldName() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, target);
        QFETCH(bool, targetExists);
        const QString path = file("photo", bytes);
        const QString other = dir->filePath(target);
        // The other file is written before the window opens, so the rename meets it.
        if (targetExists) file(target, "someone else's file");
        auto w = open(path);
        QVERIFY(w);
        boxes->confirmAnswer = kx::MsgResult::Yes;
        analyze(w.get());
        // Two boxes in order: the confirmation answered Yes, then the error.
        QCOMPARE(boxes->boxes.size(), size_t(2));
        QCOMPARE(boxes->boxes[1].kind, kx::MsgKind::Error);
        QCOMPARE(boxes->boxes[1].text,
                 QString("There was an error while renaming the file, there may be another file with that same name."));
        QCOMPARE(readAll(path), QString::fromLatin1(bytes));
        // An existing target keeps its own contents, and a refused name leaves no file behind.
        QCOMPARE(QFile::exists(other), targetExists);
        if (targetExists) QCOMPARE(readAll(other), QString("someone else's file"));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), path);  // reopened under the old name
        // After the failed rename, the file is open again under its old name with a view.
        QVERIFY(w->currentFile().View);
        QVERIFY(isIdle(w.get()));
    }

    void secondPressWhileAnalyzingDoesNothing() {
        auto w = open(file("photo", kJpeg));
        QVERIFY(w);
        QPointer<kx::TContentAnalyzeThread> second;
        // The hook runs while the worker is busy, with the button disabled and reading
        // "Analyzing...". A second click there must not start another worker. QCOMPARE inside the
        // lambda returns only from the lambda, but it still marks the test as failed.
        kx::TContentAnalyzeThread::AfterPrepareAnalysis = [&] {
            QCOMPARE(Child<QPushButton>(w, "analyzeHeaderButton")->text(), QString("Analyzing..."));
            QVERIFY(!Child<QPushButton>(w, "analyzeHeaderButton")->isEnabled());
            QPointer<kx::TContentAnalyzeThread> first = w->contentAnalysis();
            Child<QPushButton>(w, "analyzeHeaderButton")->click();
            second = w->contentAnalysis();
            QCOMPARE(second.data(), first.data());
        };
        analyze(w.get());
        // A second analysis would have asked a second rename question, so one box proves one
        // analysis.
        QCOMPARE(boxes->boxes.size(), size_t(1));  // one analysis, one question
        QVERIFY(isIdle(w.get()));
    }

    void anotherFileOpenedMidAnalysisGetsNoResults() {
        const QString analysed = file("photo", kJpeg);
        const QString other = file("other", kZip);
        auto w = open(analysed);
        QVERIFY(w);
        boxes->confirmAnswer = kx::MsgResult::Yes;
        // Another file is opened while the first one's analysis is running. The results that come
        // back belong to a file that is no longer shown, so they must be dropped.
        kx::TContentAnalyzeThread::AfterPrepareAnalysis = [&] { w->openFile(other); };
        analyze(w.get());
        QVERIFY(boxes->boxes.empty());  // no question, so no rename of either file
        QVERIFY(QFile::exists(analysed) && QFile::exists(other));
        // The window shows the other file, with the match area reset and no results from the first
        // file.
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), other);
        QCOMPARE(tabTexts(Child<QTabBar>(w, "matchTabs")), QStringList{"Analyze the file first..."});
        QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), QString());
        QVERIFY(isIdle(w.get()));
    }

    void missingFileAndFailedWorker() {
        const QString path = file("gone.jpg", kJpeg);
        auto w = open(path, ".JPG");
        QVERIFY(w);
        // The file is removed after opening, so the check at the click finds it missing.
        QVERIFY(QFile::remove(path));
        // No worker is started, so the message box is already recorded when click() returns, and
        // the box can be counted without waiting.
        Child<QPushButton>(w, "analyzeHeaderButton")->click();
        QCOMPARE(boxes->boxes.size(), size_t(1));
        QCOMPARE(boxes->boxes[0].text, QString("File \"%1\" does not exist.").arg(path));
        // No worker object is left behind for a missing file.
        QVERIFY(!w->contentAnalysis());
        QVERIFY(isIdle(w.get()));

        // A worker that cannot finish its work returns the button to idle.
        auto w2 = open(file("photo.jpg", kJpeg), ".JPG");
        QVERIFY(w2);
        // A copy of the databases whose header index is reset stands for a database the worker
        // cannot use.
        kx::Databases broken = w2->databases();
        broken.HeaderIndex.reset();
        w2->replaceDatabases(broken);
        analyze(w2.get());
        // The recorder is shared by both windows, so the count includes the first window's box;
        // the error is the second entry.
        QCOMPARE(boxes->boxes.size(), size_t(2));
        QCOMPARE(boxes->boxes[1].kind, kx::MsgKind::Error);
        // A failed worker leaves the match area as it was before analysing.
        QCOMPARE(tabTexts(Child<QTabBar>(w2, "matchTabs")), QStringList{"Analyze the file first..."});
        QVERIFY(isIdle(w2.get()));
    }

    void closingTheWindowWhileAnalyzing() {
        auto w = open(file("photo", kJpeg));
        QVERIFY(w);
        // The worker is still running when click() returns, as the next check confirms.
        Child<QPushButton>(w, "analyzeHeaderButton")->click();  // the worker now waits for the main thread
        QVERIFY(w->contentAnalysis());
        // Destroying the window while the worker waits for the main thread must end the worker
        // without a deadlock and without any result boxes.
        w.reset();           // must neither deadlock nor show results
        QVERIFY(boxes->boxes.empty());
    }

    void helpText() {
        auto w = open(file("a.bin", "x"));
        QVERIFY(w);
        Child<QPushButton>(w, "analyzeHelpButton")->click();
        QCOMPARE(boxes->boxes.size(), size_t(1));
        QCOMPARE(boxes->boxes[0].kind, kx::MsgKind::Information);
        // The help text uses "\r" as its line break, so splitting on it gives 11 lines.
        const QStringList lines = boxes->boxes[0].text.split('\r');
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QString("If you click that button Kestrix will try to analyze the file header and"));
        // Empty lines at index 4 and 7 separate the paragraphs.
        QCOMPARE(lines[4], QString());
        QCOMPARE(lines[5], QString("You can avoid content analyzing by checking the \"Skip file content\" checkbox. "
                                   "If you do so,"));
        QCOMPARE(lines[7], QString());
        QCOMPARE(lines[10], QString("of each file type to be the real file type of the analyzed file"));
    }
};

int main(int argc, char** argv) {
    // A QApplication is needed because the tests build widgets and send mouse and key events.
    // qExec runs each private slot, with init before and cleanup after each one.
    QApplication app(argc, argv);
    TestContentPage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_content_page.moc"
