// The PE Info page filled from images built in the test, the import and
// export viewers, and the hardcore scan's worker.
#include <QHeaderView>
#include <QListWidget>
#include <QtTest>

#include "common/pe_builder.h"
#include "kx_test_env.h"
#include "ui/export_form.h"
#include "ui/import_form.h"
#include "ui/main.h"

using namespace kxtest;

namespace {

// Copies the built image into a QByteArray for WriteFile, narrowing the size to the int that
// QByteArray takes.
QByteArray bytesOf(const PeImageBytes& img) {
    return QByteArray(reinterpret_cast<const char*>(img.bytes.data()), static_cast<int>(img.bytes.size()));
}

// Collects one row's texts in column order, so a whole row can be compared at once or joined with
// '|'.
QStringList rowTexts(QTreeWidgetItem* item) {
    QStringList r;
    for (int c = 0; c < item->columnCount(); ++c) r << item->text(c);
    return r;
}

// The fixture database's one pattern, "[Test Packer 1.0]" 60E8000000005D.
const std::vector<std::uint8_t> kPackerStub = {0x60, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x5D};

}  // namespace

// Every slot runs in a fresh IsolatedHome that init creates and cleanup destroys. The fixture
// blocks, which hold the packer database, are shared by all slots.
class TestPePage : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;
    FixtureBlocks blocks;

    // Writes the image into the isolated home under name, opens a main window on it and switches
    // to page 2, which pe32FillsThePage confirms is captioned "PE Info".
    std::unique_ptr<kx::MainWindow> open(const PeImageBytes& img, const QString& name = "image.exe") {
        auto w = MakeMainWindow(blocks.store, {WriteFile(home->path() + "/" + name, bytesOf(img))});
        Child<kx::TPageControl>(w, "pages")->setCurrentIndex(2);
        return w;
    }

private slots:
    void init() { home = std::make_unique<IsolatedHome>(); }
    void cleanup() { home.reset(); }

    void pe32FillsThePage() {
        PeBuilder b;
        b.entryCode = kPackerStub;
        b.checkSum = 0x1234ABCD;
        // The second name holds zero bytes; the list must cut it at the first one, so it shows
        // ".d".
        b.sections = {PeSection{"ABCDEFGH", 0x1000, 0x1000, 0x200, 0x60000020, {}, {}},
                      PeSection{std::string(".d\0t\0", 5), 0x2000, 0x800, 0x200, 0xC0000040, {}, {}}};
        auto w = open(b.Build());
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), 2);
        QCOMPARE(Child<kx::TPageControl>(w, "pages")->tabText(2), QString("PE Info"));
        // The entry point RVA 1000 lies at the start of the first section, whose raw data starts
        // at 200, so its file offset is 0x1000 - 0x1000 + 0x200 = 0x200.
        QCOMPARE(Child<kx::TMemo>(w, "entryPointRvaField")->memoText(), QString("00001000"));
        QCOMPARE(Child<kx::TMemo>(w, "entryPointRawField")->memoText(), QString("00000200"));
        QCOMPARE(Child<kx::TMemo>(w, "imageBaseField")->memoText(), QString("00400000"));
        QCOMPARE(Child<kx::TMemo>(w, "checkSumField")->memoText(), QString("1234ABCD"));
        QCOMPARE(Child<kx::TMemo>(w, "numberOfSectionsField")->memoText(), QString("00000002"));
        QCOMPARE(Child<kx::TMemo>(w, "mzHeaderField")->memoText(), QString("00400000"));
        // The header fields are shown as the image base plus a file offset: the MZ header at
        // 00400000 + 0, the PE header at 00400000 + 80.
        QCOMPARE(Child<kx::TMemo>(w, "peHeaderField")->memoText(), QString("00400080"));
        // The entry code is the fixture database's one pattern, so the page names that packer.
        QCOMPARE(Child<kx::TMemo>(w, "processedWithField")->memoText(), QString("[Test Packer 1.0]"));
        // The directory list always has 15 rows, from "Export table" down to "COM+ Runtime
        // Header".
        QCOMPARE(Child<QTreeWidget>(w, "directoryList")->topLevelItemCount(), 15);
        QCOMPARE(Child<QTreeWidget>(w, "directoryList")->topLevelItem(0)->text(0), QString("Export table"));
        QCOMPARE(Child<QTreeWidget>(w, "directoryList")->topLevelItem(14)->text(0), QString("COM+ Runtime Header"));
        QCOMPARE(Child<QTreeWidget>(w, "sectionList")->topLevelItemCount(), 2);
        QCOMPARE(rowTexts(Child<QTreeWidget>(w, "sectionList")->topLevelItem(0)),
                 (QStringList{"ABCDEFGH", "00001000", "00001000", "00000200", "00000200", "60000020"}));
        QCOMPARE(Child<QTreeWidget>(w, "sectionList")->topLevelItem(1)->text(0), QString(".d"));
        QVERIFY(!Child<QLabel>(w, "sectionsTruncatedNote")->isVisible());
    }

    // A PE32+ image base is shown with 16 digits while the entry point RVA keeps eight. No entry
    // code is set, so no packer is named.
    void pe32PlusShowsItsWideImageBase() {
        PeBuilder b;
        b.pe32plus = true;
        auto w = open(b.Build());
        QCOMPARE(Child<kx::TMemo>(w, "imageBaseField")->memoText(), QString("0000000140000000"));
        QCOMPARE(Child<kx::TMemo>(w, "entryPointRvaField")->memoText(), QString("00001000"));
        QCOMPARE(Child<kx::TMemo>(w, "processedWithField")->memoText(), QString("Nothing found"));
        QCOMPARE(Child<QTreeWidget>(w, "directoryList")->topLevelItemCount(), 15);
    }

    // Six boxes hold 16-digit values. Each must show its whole value on one unwrapped line with at
    // least two spare pixels per side and a font of at least 6.5 points. Loading a PE32 image
    // afterwards must bring back the page's own geometry and font.
    void sixteenDigitValuesStayWholeOnOneLine() {
        // A value fits when the box's font shows all of it inside the box.
        auto fits = [](kx::TMemo* m, int spare = 0) {
            // room is the viewport width less the document margin on both sides; spare asks for
            // that many extra pixels on each side.
            const int room = m->viewport()->width() - 2 * int(m->document()->documentMargin());
            return m->fontMetrics().horizontalAdvance(m->memoText()) + 2 * spare <= room;
        };
        PeBuilder wide;
        wide.pe32plus = true;
        wide.imageBase = 0xFFFFFFFF00000000ULL;  // the widest digits of the page's font sit high
        auto w = open(wide.Build());
        const QList<kx::TMemo*> sixteen = {
            Child<kx::TMemo>(w, "imageBaseField"),      Child<kx::TMemo>(w, "mzHeaderField"),
            Child<kx::TMemo>(w, "peHeaderField"),       Child<kx::TMemo>(w, "sectionsStartField"),
            Child<kx::TMemo>(w, "optionalHeaderField"), Child<kx::TMemo>(w, "directoriesStartField")};
        for (kx::TMemo* m : sixteen) {
            QCOMPARE(m->memoText().size(), 16);
            QVERIFY2(fits(m, 2), qPrintable(m->objectName()));  // not against the box's edges
            QVERIFY2(m->font().pointSizeF() >= 6.5, qPrintable(m->objectName()));
            QCOMPARE(m->lineWrapMode(), QTextEdit::NoWrap);
        }
        // The PE header is again the image base plus 0x80: FFFFFFFF00000000 + 80 gives
        // FFFFFFFF00000080.
        QCOMPARE(Child<kx::TMemo>(w, "peHeaderField")->memoText(), QString("FFFFFFFF00000080"));
        // The two columns still fit the page, captions left of their boxes.
        const char* const rows[][2] = {{"imageBase", "numberOfSections"}, {"sizeOfImage", "mzHeader"},
                                       {"sizeOfHeaders", "peHeader"},     {"fileAlignment", "sectionsStart"},
                                       {"checkSum", "optionalHeader"},    {"sectionAlignment", "directoriesStart"}};
        for (const auto& row : rows) {
            auto part = [&](const char* value, const char* kind) {
                return Child<QWidget>(w, (std::string(value) + kind).c_str());
            };
            QWidget* const inOrder[] = {part(row[0], "Caption"), part(row[0], "Field"), part(row[1], "Caption"),
                                        part(row[1], "Field")};
            // No two of caption, field, caption, field may overlap: each right edge lies left of
            // the next control's x, and the last ends inside pePage.
            for (int i = 0; i + 1 < 4; ++i) QVERIFY(inOrder[i]->geometry().right() < inOrder[i + 1]->x());
            QVERIFY(inOrder[3]->geometry().right() < Child<QWidget>(w, "pePage")->width());
            // Only the two captions are checked for whole text; the static_cast takes them to be
            // QLabels.
            for (QWidget* c : {inOrder[0], inOrder[2]}) {
                auto* label = static_cast<QLabel*>(c);
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->text()));
            }
        }

        // A PE32 image afterwards: the page's own layout and font again.
        PeBuilder narrow;
        // dropFiles loads into the same window, so what is checked is that the wide layout is
        // undone, not a fresh build.
        w->dropFiles(QStringList{WriteFile(home->path() + "/narrow.exe", bytesOf(narrow.Build()))});
        QCOMPARE(Child<kx::TMemo>(w, "imageBaseField")->memoText(), QString("00400000"));
        // Exact PE32 geometries; any change to the page's layout moves these numbers.
        QCOMPARE(Child<kx::TMemo>(w, "imageBaseField")->geometry(), QRect(434, 4, 76, 21));
        QCOMPARE(Child<kx::TMemo>(w, "mzHeaderField")->geometry(), QRect(616, 26, 66, 21));
        QCOMPARE(Child<kx::TMemo>(w, "directoriesStartField")->geometry(), QRect(616, 114, 66, 21));
        for (kx::TMemo* m : sixteen) {
            // After a PE32 image each box falls back to pePage's font, and its eight digits fit
            // with no spare asked.
            QCOMPARE(m->font(), Child<QWidget>(w, "pePage")->font());
            QVERIFY(fits(m));
        }
    }

    // The viewer opens on the first library with its functions shown; a
    // click on another library shows that one's.
    void importViewerOpensOnTheFirstLibrary() {
        PeBuilder b;
        // The second KERNEL32 import is by ordinal 0x10 alone, so it has no name or hint of its
        // own.
        b.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, PeImport::ByOrdinal(0x10)}, true});
        b.imports.push_back({"USER32.DLL", {{"MessageBoxA", 0x0002}}, false});
        const PeImageBytes img = b.Build();
        auto w = open(img);
        QStringList libraries, functionsAtOpen, functionsOfTheSecond;
        int rowAtOpen = -1;
        // The callback runs on the viewer while it is open and must close it; otherwise the click
        // below would not return.
        OnNextModal([&](QWidget* modal) {
            auto* f2 = qobject_cast<kx::ImportsWindow*>(modal);
            if (!f2) return;
            auto* list = Child<QListWidget>(f2, "libraryList");
            auto* functions = Child<QTreeWidget>(f2, "functionList");
            for (int i = 0; i < list->count(); ++i) libraries << list->item(i)->text();
            // A current row only counts when it is also selected, so a current but unselected row
            // reads as -1.
            rowAtOpen = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
            for (int i = 0; i < functions->topLevelItemCount(); ++i)
                functionsAtOpen << rowTexts(functions->topLevelItem(i)).join('|');
            // Choosing the second library must refill the function list. mid(2) drops the offset
            // and thunk value columns and keeps hint and name.
            list->setCurrentRow(1);
            for (int i = 0; i < functions->topLevelItemCount(); ++i)
                functionsOfTheSecond << rowTexts(functions->topLevelItem(i)).mid(2).join('|');
            Child<QPushButton>(f2, "closeButton")->click();
        });
        Child<QPushButton>(w, "viewImportsButton")->click();
        QCOMPARE(libraries, (QStringList{"KERNEL32.DLL", "USER32.DLL"}));
        QCOMPARE(rowAtOpen, 0);
        const auto& lib = img.layout.libraries[0];
        // The thunk offset is the lookup table position as eight upper-case hex digits; the next
        // entry is 4 bytes on, since PE32 thunks are 4 bytes wide.
        const QString offset0 = QString("%1").arg(lib.lookup, 8, 16, QChar('0')).toUpper();
        const QString offset1 = QString("%1").arg(lib.lookup + 4, 8, 16, QChar('0')).toUpper();
        QCOMPARE(functionsAtOpen.size(), 2);
        // The named import's thunk value depends on where the builder puts the name, so only its
        // offset and the hint and name at its end are checked.
        QVERIFY2(functionsAtOpen[0].startsWith(offset0 + "|") && functionsAtOpen[0].endsWith("|01A2|ExitProcess"),
                 qPrintable(functionsAtOpen[0]));
        // An ordinal import's thunk has the top bit set: 0x80000000 | 0x10 gives 80000010, and the
        // hint column shows the ordinal 0010.
        QCOMPARE(functionsAtOpen[1], offset1 + "|80000010|0010|(ordinal only)");
        QCOMPARE(functionsOfTheSecond, QStringList{"0002|MessageBoxA"});
    }

    // A PE32+ image's thunk values have 16 digits; every column shows its
    // values whole, also a long name, and each column can be widened.
    void importViewerShowsWholeValues() {
        PeBuilder b;
        b.pe32plus = true;
        // In PE32+ the ordinal flag is bit 63, so the ordinal import's value reads
        // 8000000000000010.
        b.imports.push_back(
            {"KERNEL32.DLL", {PeImport::ByOrdinal(0x10), {"SetUnhandledExceptionFilter", 0x0588}}, true});
        auto w = open(b.Build());
        QStringList values;
        QStringList cut;
        bool resizable = true;
        OnNextModal([&](QWidget* modal) {
            auto* f2 = qobject_cast<kx::ImportsWindow*>(modal);
            if (!f2) return;
            auto* functions = Child<QTreeWidget>(f2, "functionList");
            for (int i = 0; i < functions->topLevelItemCount(); ++i)
                values << functions->topLevelItem(i)->text(1) + "|" + functions->topLevelItem(i)->text(3);
            for (int c = 0; c < functions->columnCount(); ++c) {
                // The cast reaches the public sizeHintForColumn of QAbstractItemView, since
                // QTreeView declares its override protected. A column whose content needs more
                // than its width is listed by its header caption.
                if (static_cast<QAbstractItemView*>(functions)->sizeHintForColumn(c) > functions->columnWidth(c))
                    cut << functions->headerItem()->text(c);
                resizable = resizable &&
                            functions->header()->sectionResizeMode(c) == QHeaderView::Interactive;
            }
            Child<QPushButton>(f2, "closeButton")->click();
        });
        Child<QPushButton>(w, "viewImportsButton")->click();
        QCOMPARE(values.size(), 2);
        QCOMPARE(values[0], QString("8000000000000010|(ordinal only)"));
        // The named import's value is an RVA, so its upper ten hex digits are zero.
        QVERIFY2(values[1].startsWith("0000000000") && values[1].endsWith("|SetUnhandledExceptionFilter"),
                 qPrintable(values[1]));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        QVERIFY(resizable);
    }

    void exportViewerShowsTheDirectoryAndForwardedNames() {
        PeBuilder b;
        PeExports e;
        e.dllName = "alpha.dll";
        // With base 1, each function's ordinal is 1 plus its index.
        e.base = 1;
        // The first two functions have RVAs; the third is forwarded to "OTHER.Func".
        e.functions = {PeExportFunction(0x1010), PeExportFunction(0x1020), PeExportFunction(0, "OTHER.Func")};
        // Each name points at a function index: Alpha at 2, Beta at 0, Gamma at 1.
        e.names = {{"Alpha", 2}, {"Beta", 0}, {"Gamma", 1}};
        b.exports = e;
        auto w = open(b.Build(), "alpha.dll");
        QStringList fields, rows;
        OnNextModal([&](QWidget* modal) {
            auto* f3 = qobject_cast<kx::ExportsWindow*>(modal);
            if (!f3) return;
            for (const char* name : {"numberOfFunctionsField", "originalNameField", "numberOfNamesField", "baseField"})
                fields << Child<QLineEdit>(f3, name)->text();
            for (int i = 0; i < Child<QTreeWidget>(f3, "exportList")->topLevelItemCount(); ++i) {
                QStringList r = rowTexts(Child<QTreeWidget>(f3, "exportList")->topLevelItem(i));
                // Keeps the ordinal, the name and the forwarded mark. Alpha points at the
                // forwarded function 2 and so shows ordinal 0003 and an X.
                rows << r[0] + "|" + r[3] + "|" + r[4];
            }
            Child<QPushButton>(f3, "closeButton")->click();
        });
        Child<QPushButton>(w, "viewExportsButton")->click();
        // Three functions, the DLL name, three names and base 1, each as the box shows it.
        QCOMPARE(fields, (QStringList{"00000003", "alpha.dll", "00000003", "00000001"}));
        QCOMPARE(rows, (QStringList{"0003|Alpha|      X", "0001|Beta| ", "0002|Gamma| "}));
    }

    // Damage is shown: an export whose address cannot be read shows "-" for
    // its RVA and offset (one in no section has no offset either: "-"), a
    // name outside the file "-", and a cut list "(truncated)".
    void damagedTablesShowDashesAndTruncatedNotes() {
        PeBuilder b;
        b.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, PeImport("Sleep", 0x0588)}});
        PeExports e;
        e.dllName = "beta.dll";
        // 0x900000 lies in no section, and the name "Lost" points at index 5, past both functions.
        e.functions = {PeExportFunction(0x1010), PeExportFunction(0x900000)};
        e.names = {{"Known", 0}, {"NoSection", 1}, {"Lost", 5}};
        b.exports = e;
        PeImageBytes img = b.Build();
        img.Put32(img.layout.libraries[0].lookup + 4, 0x7FFFFFF0);  // Sleep's name record outside the file
        auto w = open(img, "beta.dll");
        QStringList exportRows, importRows;
        bool exportNote = true, importNote = true;
        OnNextModal([&](QWidget* modal) {
            auto* f3 = qobject_cast<kx::ExportsWindow*>(modal);
            if (!f3) return;
            for (int i = 0; i < Child<QTreeWidget>(f3, "exportList")->topLevelItemCount(); ++i)
                exportRows << rowTexts(Child<QTreeWidget>(f3, "exportList")->topLevelItem(i)).join('|');
            exportNote = Child<QLabel>(f3, "truncatedNote")->isVisible();
            Child<QPushButton>(f3, "closeButton")->click();
        });
        Child<QPushButton>(w, "viewExportsButton")->click();
        QCOMPARE(exportRows.size(), 3);
        QVERIFY2(exportRows[0].startsWith("0001|00001010|"), qPrintable(exportRows[0]));
        QCOMPARE(exportRows[1], QString("0002|00900000|-|NoSection| "));
        // With the base left at its default, index 5 gives ordinal 0006; no address can be read,
        // so RVA and offset are both "-".
        QCOMPARE(exportRows[2], QString("0006|-|-|Lost| "));
        QVERIFY(!exportNote);  // every name was read
        OnNextModal([&](QWidget* modal) {
            auto* f2 = qobject_cast<kx::ImportsWindow*>(modal);
            if (!f2) return;
            for (int i = 0; i < Child<QTreeWidget>(f2, "functionList")->topLevelItemCount(); ++i)
                importRows << rowTexts(Child<QTreeWidget>(f2, "functionList")->topLevelItem(i))
                                  .mid(1)
                                  .join('|');  // without the thunk offset
            importNote = Child<QLabel>(f2, "truncatedNote")->isVisible();
            Child<QPushButton>(f2, "closeButton")->click();
        });
        Child<QPushButton>(w, "viewImportsButton")->click();
        QCOMPARE(importRows.size(), 2);
        QVERIFY2(importRows[0].endsWith("|01A2|ExitProcess"), qPrintable(importRows[0]));
        // After mid(1) the columns are value, hint and name; the patched value stays while name
        // and hint are "-".
        QCOMPARE(importRows[1], QString("7FFFFFF0|-|-"));  // no name, so no hint either
        QVERIFY(!importNote);
    }

    // Headers that leave the file and an entry point in no section are said
    // under the header values; a whole image shows no note.
    void imageDamageIsNotedUnderTheHeaderValues() {
        PeBuilder whole;
        auto w = open(whole.Build());
        QVERIFY(Child<QLabel>(w, "imageIssuesNote")->isHidden());

        PeBuilder lost;
        // An entry point far past every section the default builder makes.
        lost.entryPoint = 0x00F00000;
        w = open(lost.Build(), "lost.exe");
        QVERIFY(!Child<QLabel>(w, "imageIssuesNote")->isHidden());
        QCOMPARE(Child<QLabel>(w, "imageIssuesNote")->text(), QString("(entry point lies in no section)"));
        // An entry point in no section has no file offset.
        QCOMPARE(Child<kx::TMemo>(w, "entryPointRawField")->memoText(), QString("-"));

        const PeImageBytes img = whole.Build();
        PeImageBytes cut = img;
        // The copy keeps only 8 bytes past the start of the data directories, so the headers run
        // past the end of the file and the section table is cut.
        cut.Resize(img.layout.dataDirectories + 8);
        w = open(cut, "cut.exe");
        QVERIFY2(Child<QLabel>(w, "imageIssuesNote")->text().startsWith("(headers reach past the end of the file"),
                 qPrintable(Child<QLabel>(w, "imageIssuesNote")->text()));
        QVERIFY(!Child<QLabel>(w, "sectionsTruncatedNote")->isHidden());
    }

    // An image without the table says so instead of opening empty lists.
    void viewerWithoutATableSaysSo_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("exports") << "viewExportsButton" << "This PE file has no export table.";
        QTest::newRow("imports") << "viewImportsButton" << "This PE file has no import table.";
    }
    void viewerWithoutATableSaysSo() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        BoxRecorder boxes;
        // The default builder image has neither an export nor an import table.
        auto w = open(PeBuilder().Build());
        Child<QPushButton>(w, button.toLatin1().constData())->click();  // would block on a modal window
        // Exactly one information box proves no viewer opened.
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Information);
        QCOMPARE(boxes.boxes[0].text, message);
    }

    void hardcoreScanShowsBusyStateThenItsResult() {
        BoxRecorder boxes;
        PeBuilder b;
        // The stub starts two bytes after the entry point, so the page's own check finds nothing
        // while the hardcore scan finds it.
        b.entryCode = {0x90, 0x90, 0x60, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x5D};  // the stub two bytes in
        auto w = open(b.Build());
        QCOMPARE(Child<kx::TMemo>(w, "processedWithField")->memoText(), QString("Nothing found"));
        Child<QPushButton>(w, "hardcoreScanButton")->click();
        // Right after the click the button shows it is busy and is disabled; the scan runs while
        // the event loop keeps going.
        QCOMPARE(Child<QPushButton>(w, "hardcoreScanButton")->text(), QString("Searching ..."));
        QVERIFY(!Child<QPushButton>(w, "hardcoreScanButton")->isEnabled());
        // QTRY polls the event loop for up to 10 seconds until the result box appears.
        QTRY_COMPARE_WITH_TIMEOUT(int(boxes.boxes.size()), 1, 10000);
        QCOMPARE(Child<QPushButton>(w, "hardcoreScanButton")->text(),
                 QString("Hardcore packer/cryptor/compressor detection"));
        QVERIFY(Child<QPushButton>(w, "hardcoreScanButton")->isEnabled());
        // The 7 in the box matches the seven bytes of kPackerStub.
        QVERIFY2(boxes.boxes[0].text.startsWith("[Test Packer 1.0] --> Signature length: 7 characters.\r\n"),
                 qPrintable(boxes.boxes[0].text));
    }

    void hardcoreResultForAFileNoLongerCurrentNamesItsFile() {
        BoxRecorder boxes;
        PeBuilder b;
        b.entryCode = kPackerStub;
        const QString first = WriteFile(home->path() + "/first.exe", bytesOf(b.Build()));
        auto w = MakeMainWindow(blocks.store, {first});
        Child<QPushButton>(w, "hardcoreScanButton")->click();
        // Another file is loaded before the scan ends; the result box must then start with the
        // first file's path and a carriage return.
        w->dropFiles(QStringList{WriteFile(home->path() + "/second.txt", "plain text")});
        QTRY_COMPARE_WITH_TIMEOUT(int(boxes.boxes.size()), 1, 10000);
        // The button is enabled again even though the current file is not a PE image.
        QVERIFY2(boxes.boxes[0].text.startsWith(first + "\r[Test Packer 1.0]"), qPrintable(boxes.boxes[0].text));
        QVERIFY(Child<QPushButton>(w, "hardcoreScanButton")->isEnabled());
    }

    void closingTheWindowDuringAScanEndsCleanly() {
        BoxRecorder boxes;
        PeBuilder b;
        b.entryCode = kPackerStub;
        auto w = open(b.Build());
        Child<QPushButton>(w, "hardcoreScanButton")->click();
        w.reset();  // must neither hang nor show a box for a window that is gone
        QVERIFY(boxes.boxes.empty());
    }
};

// Widgets need a QApplication; qExec runs the slots with init before and cleanup after each.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestPePage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pe_page.moc"
