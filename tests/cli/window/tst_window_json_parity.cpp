// The window and kestrix-cli's JSON records show the same values for the
// same file: every value the pages, the viewers, the header analysis (with
// its rename question) and the hardcore scan show is held against the record
// of `kestrix-cli --json --analyze --hardcore`.
#include <QListWidget>
#include <QtTest>

#include "cli_run.h"
#include "common/pe_builder.h"
#include "kx_test_env.h"
#include "ui/export_form.h"
#include "ui/import_form.h"
#include "ui/main.h"
#include "ui/threads_unit.h"

using namespace kxtest;
using Json = nlohmann::ordered_json;

namespace {

// Copies the builder's bytes into a QByteArray, with the size cast to Qt's signed size type.
QByteArray bytesOf(const PeImageBytes& img) {
    return QByteArray(reinterpret_cast<const char*>(img.bytes.data()), static_cast<qsizetype>(img.bytes.size()));
}

// Reads a fixture from the source tree; a file that cannot be opened gives an empty array, which
// the parity test rejects before using it.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(KX_SOURCE_DIR "/tests/fixtures/everyday/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A record's text as a memo shows it (the memos break lines at LF only).
QString memoText(const Json& j) {
    QString t = QString::fromStdString(j.get<std::string>());
    // CR LF is replaced before a lone CR so that "a\r\nb\rc" becomes "a\nb\nc" and a CR LF pair
    // does not turn into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
QString str(const Json& j) { return QString::fromStdString(j.get<std::string>()); }
// Formats an unsigned value in uppercase hex, zero-padded to at least digits places: 4096 with 8
// digits gives "00001000"; a longer value is not cut.
QString hex(const Json& j, int digits) {
    return QStringLiteral("%1").arg(j.get<std::uint64_t>(), digits, 16, QChar('0')).toUpper();
}
// A value that may be null: "-" then, as the window shows it.
QString hexOrDash(const Json& j, int digits) { return j.is_null() ? QStringLiteral("-") : hex(j, digits); }
// Null times show as "-", like the hex values that may be null.
QString timeText(const Json& j) { return j.is_null() ? QStringLiteral("-") : str(j); }

QStringList cells(const QTreeWidgetItem* item) {
    QStringList r;
    for (int c = 0; c < item->columnCount(); ++c) r << item->text(c);
    return r;
}

}  // namespace

// Opens the window and takes the JSON record for the same file, then compares page by page; each
// helper takes the record part it needs and a shared BoxRecorder, whose size before each action
// tells which boxes that action raised.
class TestWindowJsonParity : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;

    static Json record(const QString& path) {
        // The analyze and hardcore options make the record hold the analysis matches and the scan
        // hits compared below.
        const auto r = kxcli::RunCli({"--json", "--analyze", "--hardcore", path.toStdString()});
        const auto records = r.records();
        // Anything but exactly one record gives a null Json, which has no "content" key, so the
        // test stops at its first check.
        return records.size() == 1 ? records.front() : Json();
    }

    static void compareExtensionPage(kx::MainWindow* w, const Json& info) {
        const Json& entries = info["entries"];
        // With no entries the strip holds one tab only, and the memos are not compared.
        if (entries.empty()) {
            QCOMPARE(Child<QTabBar>(w, "meaningTabs")->count(), 1);  // the tab that says why there is none
            return;
        }
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->count(), int(entries.size()));
        // Captions are compared in order after the "&&" escape for a literal ampersand is undone.
        for (int i = 0; i < Child<QTabBar>(w, "meaningTabs")->count(); ++i)
            QCOMPARE(Child<QTabBar>(w, "meaningTabs")->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&")),
                     str(entries[std::size_t(i)]["caption"]));
        // Only the first entry's fields are held against the memos; each record text goes through
        // memoText so line breaks match.
        const Json& e = entries[0];
        const std::pair<kx::TMemo*, const char*> memos[] = {
            {Child<kx::TMemo>(w, "programField"), "function"},
            {Child<kx::TMemo>(w, "mimeField"), "mime"},
            {Child<kx::TMemo>(w, "classificationField"), "classification"},
            {Child<kx::TMemo>(w, "identifyingCharsField"), "identifying_chars"},
            {Child<kx::TMemo>(w, "programIdField"), "program_id"},
            {Child<kx::TMemo>(w, "notesField"), "notes"},
            {Child<kx::TMemo>(w, "companyField"), "company"},
        };
        for (const auto& [memo, key] : memos) QCOMPARE(memo->memoText(), memoText(e[key]));
    }

    static void compareContentPage(kx::MainWindow* w, const Json& rec) {
        const Json& c = rec["content"];
        // The size text is compared as the record gives it, and a null time must show as "-".
        QCOMPARE(Child<QLabel>(w, "sizeValue")->text(), str(c["size_text"]));
        QCOMPARE(Child<QLabel>(w, "createdValue")->text(), timeText(c["created"]));
        QCOMPARE(Child<QLabel>(w, "modifiedValue")->text(), timeText(c["modified"]));
        QCOMPARE(Child<QLabel>(w, "accessedValue")->text(), timeText(c["accessed"]));
        QCOMPARE(Child<QLineEdit>(w, "firstBytesHexEdit")->text(), str(c["first_bytes_hex"]));
        QCOMPARE(Child<QLineEdit>(w, "firstBytesTextEdit")->text(), str(c["first_bytes_text"]));
        QCOMPARE(Child<kx::TPCheck>(w, "binaryContentBox")->Checked(), c["binary"].get<bool>());
        // The text box must be the opposite of the binary one, so exactly one of the two is
        // checked.
        QCOMPARE(Child<kx::TPCheck>(w, "textContentBox")->Checked(), !c["binary"].get<bool>());
        const Json& a = c["attributes"];
        const std::pair<kx::TPCheck*, const char*> boxes[] = {
            {Child<kx::TPCheck>(w, "archiveBox"), "archive"},
            {Child<kx::TPCheck>(w, "readOnlyBox"), "read_only"},
            {Child<kx::TPCheck>(w, "systemBox"), "system"},
            {Child<kx::TPCheck>(w, "hiddenBox"), "hidden"},
            {Child<kx::TPCheck>(w, "temporaryBox"), "temporary"},
            {Child<kx::TPCheck>(w, "compressedBox"), "compressed"},
        };
        for (const auto& [box, key] : boxes) QCOMPARE(box->Checked(), a[key].get<bool>());
        const QString extension = QString::fromStdString(rec["extension"].get<std::string>()).toUpper();
        // The record's extension is uppercased to match the label; when the record's status is
        // "no_extension" the label is not compared.
        if (rec["extension_info"]["status"] != "no_extension")
            QCOMPARE(Child<QLabel>(w, "extensionValue")->text(), extension);
    }

    // Presses "Analyze file header and content" and compares its tabs, the
    // best match's fields and the rename question with the record.
    static void compareHeaderAnalysis(kx::MainWindow* w, const Json& analysis, BoxRecorder& boxes,
                                      const QString& renameTo) {
        // The box count before the click tells whether the analysis raised a new box.
        const std::size_t before = boxes.boxes.size();
        Child<QPushButton>(w, "analyzeHeaderButton")->click();
        QPointer<kx::TContentAnalyzeThread> worker = w->contentAnalysis();
        // The QPointer turns null when the analysis thread object is deleted, which is what this
        // waits for, up to 60 seconds; a null pointer from the start passes at once.
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 60000);
        const Json& matches = analysis["matches"];
        if (matches.empty()) {
            QCOMPARE(Child<QTabBar>(w, "matchTabs")->count(), 1);
            // With no matches the strip holds a single tab with that text.
            QCOMPARE(Child<QTabBar>(w, "matchTabs")->tabText(0), QString("No matches found"));
        } else {
            QCOMPARE(Child<QTabBar>(w, "matchTabs")->count(), int(matches.size()));
            // Each tab shows its match's percent in the record's order, so a percent of 87 reads
            // "87%".
            for (int i = 0; i < Child<QTabBar>(w, "matchTabs")->count(); ++i)
                QCOMPARE(Child<QTabBar>(w, "matchTabs")->tabText(i),
                         QStringLiteral("%1%").arg(matches[std::size_t(i)]["percent"].get<int>()));
            const std::size_t best = analysis["best"].get<std::size_t>();
            // The selected tab must be the record's best match, and the memos below show that
            // match.
            QCOMPARE(Child<QTabBar>(w, "matchTabs")->currentIndex(), int(best));
            QCOMPARE(Child<kx::TMemo>(w, "matchExtensionField")->memoText(), str(matches[best]["extensions"]));
            QCOMPARE(Child<kx::TMemo>(w, "matchTypeField")->memoText(), str(matches[best]["file_type"]));
            QCOMPARE(Child<kx::TMemo>(w, "matchUrlField")->memoText(), str(matches[best]["url"]));
        }
        // The question (answered No) names the extension the best match has.
        const bool asked = boxes.boxes.size() > before && boxes.boxes.back().kind == kx::MsgKind::Confirm;
        // A question counts only when this analysis raised a box and the newest one is a
        // confirmation; it is expected exactly when renameTo is not empty.
        QCOMPARE(asked, !renameTo.isEmpty());
        // For the Office row the text must name ".DOC/.DOT".
        if (asked) QVERIFY2(boxes.boxes.back().text.contains(renameTo), qPrintable(boxes.boxes.back().text));
    }

    static void comparePePage(kx::MainWindow* w, const Json& pe) {
        // PE32+ shows the image base and the header offsets with 16 digits, PE32 with 8; the other
        // fields keep 8 digits in both.
        const int digits = pe["format"] == "PE32+" ? 16 : 8;
        QCOMPARE(Child<kx::TMemo>(w, "processedWithField")->memoText(), str(pe["processed_with"]));
        QCOMPARE(Child<kx::TMemo>(w, "entryPointRvaField")->memoText(), hex(pe["entry_point"]["rva"], 8));
        // The entry point's raw offset may be null and then shows as "-".
        QCOMPARE(Child<kx::TMemo>(w, "entryPointRawField")->memoText(), hexOrDash(pe["entry_point"]["raw_offset"], 8));
        const std::tuple<kx::TMemo*, const char*, int> values[] = {
            {Child<kx::TMemo>(w, "imageBaseField"), "image_base", digits},
            {Child<kx::TMemo>(w, "sizeOfImageField"), "size_of_image", 8},
            {Child<kx::TMemo>(w, "sizeOfHeadersField"), "size_of_headers", 8},
            {Child<kx::TMemo>(w, "fileAlignmentField"), "file_alignment", 8},
            {Child<kx::TMemo>(w, "checkSumField"), "checksum", 8},
            {Child<kx::TMemo>(w, "sectionAlignmentField"), "section_alignment", 8},
            {Child<kx::TMemo>(w, "numberOfSectionsField"), "number_of_sections", 8},
            {Child<kx::TMemo>(w, "mzHeaderField"), "mz_header", digits},
            {Child<kx::TMemo>(w, "peHeaderField"), "pe_header", digits},
            {Child<kx::TMemo>(w, "optionalHeaderField"), "optional_header", digits},
            {Child<kx::TMemo>(w, "directoriesStartField"), "directories_start", digits},
            {Child<kx::TMemo>(w, "sectionsStartField"), "sections_start", digits},
        };
        for (const auto& [memo, key, width] : values) QCOMPARE(memo->memoText(), hex(pe[key], width));
        QCOMPARE(Child<QTreeWidget>(w, "directoryList")->topLevelItemCount(), int(pe["directories"].size()));
        // Each directory row holds three cells, name, RVA and size, each number with 8 digits.
        for (int i = 0; i < Child<QTreeWidget>(w, "directoryList")->topLevelItemCount(); ++i) {
            const Json& d = pe["directories"][std::size_t(i)];
            QCOMPARE(cells(Child<QTreeWidget>(w, "directoryList")->topLevelItem(i)),
                     (QStringList{str(d["name"]), hex(d["rva"], 8), hex(d["size"], 8)}));
        }
        QCOMPARE(Child<QTreeWidget>(w, "sectionList")->topLevelItemCount(), int(pe["sections"].size()));
        // Each section row holds six cells in the record's order, all numbers with 8 digits.
        for (int i = 0; i < Child<QTreeWidget>(w, "sectionList")->topLevelItemCount(); ++i) {
            const Json& s = pe["sections"][std::size_t(i)];
            QCOMPARE(cells(Child<QTreeWidget>(w, "sectionList")->topLevelItem(i)),
                     (QStringList{str(s["name"]), hex(s["rva"], 8), hex(s["virtual_size"], 8), hex(s["raw_offset"], 8),
                                  hex(s["raw_size"], 8), hex(s["characteristics"], 8)}));
        }
    }

    static void compareImports(kx::MainWindow* w, const Json& pe, BoxRecorder& boxes) {
        const Json& imports = pe["imports"];
        const int valueDigits = pe["format"] == "PE32+" ? 16 : 8;
        // The click then raises exactly one box, which must start with one of two texts, one for a
        // missing table and one for a table that lists no library.
        if (imports.empty()) {  // an image that imports nothing says so
            const std::size_t before = boxes.boxes.size();
            Child<QPushButton>(w, "viewImportsButton")->click();
            QCOMPARE(boxes.boxes.size(), before + 1);
            QVERIFY(boxes.boxes.back().text.startsWith("This PE file has no import table.") ||
                    boxes.boxes.back().text.startsWith("The import table of this PE file lists no library."));
            return;
        }
        QStringList libraries;
        QList<QStringList> functions;  // per library, "offset|value|ordinal|name" rows
        // The handler is installed before the click and its lists are read right after it, so it
        // must run while the click is handled; it closes the window itself.
        OnNextModal([&](QWidget* modal) {
            auto* f2 = qobject_cast<kx::ImportsWindow*>(modal);
            // Any other modal leaves both lists empty, and the library count below then fails.
            if (!f2) return;
            for (int l = 0; l < Child<QListWidget>(f2, "libraryList")->count(); ++l) {
                libraries << Child<QListWidget>(f2, "libraryList")->item(l)->text();
                // The code relies on selecting each library in turn to fill the function list with
                // that library's rows before they are read.
                Child<QListWidget>(f2, "libraryList")->setCurrentRow(l);
                QStringList rows;
                for (int i = 0; i < Child<QTreeWidget>(f2, "functionList")->topLevelItemCount(); ++i)
                    rows << cells(Child<QTreeWidget>(f2, "functionList")->topLevelItem(i)).join('|');
                functions << rows;
            }
            Child<QPushButton>(f2, "closeButton")->click();
        });
        Child<QPushButton>(w, "viewImportsButton")->click();
        QCOMPARE(libraries.size(), int(imports.size()));
        for (int l = 0; l < libraries.size(); ++l) {
            const Json& lib = imports[std::size_t(l)];
            // The shown library name must start with the record's name unless the record's issues
            // mention name_missing, searched in their dumped text.
            QVERIFY2(libraries[l].startsWith(str(lib["library"])) || lib["issues"].dump().find("name_missing") != std::string::npos,
                     qPrintable(libraries[l]));
            QCOMPARE(functions[l].size(), int(lib["functions"].size()));
            for (int i = 0; i < functions[l].size(); ++i) {
                const Json& f = lib["functions"][std::size_t(i)];
                const QStringList row = functions[l][i].split('|');
                // The first three cells are the thunk offset, the thunk value in the format's
                // width and the ordinal in 4 digits or "-" when the record has none; the name cell
                // may carry more text after the record's name, or be "-".
                QCOMPARE(row.mid(0, 3), (QStringList{hex(f["thunk_offset"], 8), hex(f["thunk_value"], valueDigits),
                                                     hexOrDash(f["ordinal"], 4)}));
                QVERIFY2(row[3].startsWith(str(f["name"])) || row[3] == "-", qPrintable(row[3]));
            }
        }
    }

    static void compareExports(kx::MainWindow* w, const Json& exports, BoxRecorder& boxes) {
        // A null export table raises exactly one box with that exact text, and no window is read.
        if (exports.is_null()) {
            const std::size_t before = boxes.boxes.size();
            Child<QPushButton>(w, "viewExportsButton")->click();
            QCOMPARE(boxes.boxes.size(), before + 1);
            QCOMPARE(boxes.boxes.back().text, QString("This PE file has no export table."));
            return;
        }
        QStringList fields, rows;
        OnNextModal([&](QWidget* modal) {
            auto* f3 = qobject_cast<kx::ExportsWindow*>(modal);
            if (!f3) return;
            // The eight fields are read in a fixed order that the comparison below repeats.
            for (const char* name :
                 {"numberOfFunctionsField", "originalNameField", "numberOfNamesField", "addressOfNameOrdinalsField",
                  "characteristicsField", "baseField", "addressOfFunctionsField", "addressOfNamesField"})
                fields << Child<QLineEdit>(f3, name)->text();
            for (int i = 0; i < Child<QTreeWidget>(f3, "exportList")->topLevelItemCount(); ++i)
                rows << cells(Child<QTreeWidget>(f3, "exportList")->topLevelItem(i)).join('|');
            Child<QPushButton>(f3, "closeButton")->click();
        });
        Child<QPushButton>(w, "viewExportsButton")->click();
        QCOMPARE(fields, (QStringList{hex(exports["number_of_functions"], 8), str(exports["name"]),
                                      hex(exports["number_of_names"], 8), hex(exports["address_of_name_ordinals"], 8),
                                      hex(exports["characteristics"], 8), hex(exports["base"], 8),
                                      hex(exports["address_of_functions"], 8), hex(exports["address_of_names"], 8)}));
        QCOMPARE(rows.size(), int(exports["entries"].size()));
        for (int i = 0; i < rows.size(); ++i) {
            const Json& e = exports["entries"][std::size_t(i)];
            // A row joins ordinal, RVA, offset, name and forward mark with "|"; a forwarded entry
            // shows six blanks then X, any other a single blank, and a null RVA or offset shows
            // "-".
            QCOMPARE(rows[i], (QStringList{hex(e["ordinal"], 4), hexOrDash(e["rva"], 8), hexOrDash(e["offset"], 8),
                                           str(e["name"]), e["forwarded"].get<bool>() ? "      X" : " "})
                                  .join('|'));
        }
    }

    static void compareHardcore(kx::MainWindow* w, const Json& hits, BoxRecorder& boxes) {
        const std::size_t before = boxes.boxes.size();
        Child<QPushButton>(w, "hardcoreScanButton")->click();
        // The scan is done once the button is enabled again, waiting up to 60 seconds; its result
        // is the newest box.
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>(w, "hardcoreScanButton")->isEnabled(), 60000);
        QVERIFY(boxes.boxes.size() > before);
        const QString text = boxes.boxes.back().text;
        if (hits.empty()) {
            QCOMPARE(text, QString("Nothing found"));
            return;
        }
        // Each hit must appear as its name followed by its length, so a hit of length 12 adds "
        // --> Signature length: 12 characters." after its name.
        for (const Json& h : hits)
            QVERIFY2(text.contains(str(h["name"]) + " --> Signature length: " + QString::number(h["length"].get<int>()) +
                                   " characters."),
                     qPrintable(text));
    }

private slots:
    void init() { home = std::make_unique<IsolatedHome>(); }
    void cleanup() { home.reset(); }

    void windowAndRecordShowTheSameValues_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renameTo");  // the extension the rename question offers, if any
        // An empty renameTo means the analysis must raise no question for that row.
        QTest::newRow("PE32 executable") << fixture("pe-executable-1.exe") << "pe-executable-1.exe" << "";
        QTest::newRow("PE32 library") << fixture("pe-library-1.dll") << "pe-library-1.dll" << "";
        PeBuilder plus;
        plus.pe32plus = true;
        plus.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}}});
        QTest::newRow("PE32+") << bytesOf(plus.Build()) << "app64.exe" << "";
        // Damaged: an import name outside the file, an export in no section,
        // an export name that cannot be read.
        PeBuilder broken;
        // Two imports, the second made with PeImport, so one library lists more than one function.
        broken.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}, PeImport("Sleep", 0x0588)}});
        PeExports e;
        e.dllName = "beta.dll";
        e.functions = {PeExportFunction(0x1010), PeExportFunction(0x900000)};
        e.names = {{"Known", 0}, {"NoSection", 1}, {"Lost", 5}};
        broken.exports = e;
        PeImageBytes img = broken.Build();
        // Patches the built image: the 32-bit word four bytes past the start of the first
        // library's lookup table is overwritten, which gives the import damage named above.
        img.Put32(img.layout.libraries[0].lookup + 4, 0x7FFFFFF0);
        QTest::newRow("damaged PE") << bytesOf(img) << "beta.dll" << "";
        // An Office document under a text file's name: the rename question.
        QTest::newRow("Office file") << fixture("word-97-1.doc") << "minutes.txt" << ".DOC/.DOT";
        QTest::newRow("text") << fixture("text-1.txt") << "text-1.txt" << "";
    }
    void windowAndRecordShowTheSameValues() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, renameTo);
        // An empty array means the fixture could not be read.
        QVERIFY(!bytes.isEmpty());
        const QString path = WriteFile(home->path() + "/" + name, bytes);
        const Json rec = record(path);
        QVERIFY2(rec.contains("content"), rec.dump().c_str());
        BoxRecorder boxes;  // the rename question is answered No
        auto w = MakeMainWindow(kxcli::BuiltinStore(), {path});
        QVERIFY(w);
        QVERIFY(w->currentFile().View);
        // The pages are compared in this order; the header analysis adds to boxes before the PE
        // comparisons, and each of them counts only the boxes raised after its own click.
        compareExtensionPage(w.get(), rec["extension_info"]);
        compareContentPage(w.get(), rec);
        compareHeaderAnalysis(w.get(), rec["analysis"], boxes, renameTo);
        // The window loads a PE image exactly when the record has a non-null pe part; other files
        // stop here.
        QCOMPARE(w->currentFile().IsPE(), !rec["pe"].is_null());
        if (rec["pe"].is_null()) return;
        // Switches the page control to index 2 before the PE controls are read.
        Child<kx::TPageControl>(w, "pages")->setCurrentIndex(2);
        comparePePage(w.get(), rec["pe"]);
        compareImports(w.get(), rec["pe"], boxes);
        compareExports(w.get(), rec["pe"]["exports"], boxes);
        compareHardcore(w.get(), rec["pe"]["hardcore"], boxes);
    }

    // An empty file: the window says so and shows nothing; the record has
    // its size and no bytes.
    void emptyFile() {
        const QString path = WriteFile(home->path() + "/empty.txt", {});
        const Json rec = record(path);
        QCOMPARE(rec["size"].get<int>(), 0);
        QCOMPARE(str(rec["content"]["first_bytes_hex"]), QString());
        BoxRecorder boxes;
        auto w = MakeMainWindow(kxcli::BuiltinStore(), {path});
        QVERIFY(w);
        QVERIFY(!w->currentFile().View);
        // Exactly one box is raised while the window opens the file, and its text is checked by
        // its start only.
        QCOMPARE(boxes.boxes.size(), std::size_t(1));
        QVERIFY(boxes.boxes[0].text.startsWith("This file is emtpy"));
        QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), QString("No file loaded"));
    }
};

// Same runner as the text report test: a QApplication first, then qExec on this object.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestWindowJsonParity t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_window_json_parity.moc"
