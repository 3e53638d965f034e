// The text report of kestrix-cli shows what the main window shows for the
// same file: the values of the "Extension Info", "Content info" and "PE Info"
// pages, read from the window's own controls.
#include <QtTest>

#include "cli_run.h"
#include "common/pe_builder.h"
#include "kx_test_env.h"
#include "ui/main.h"

using namespace kxtest;

// Opens the main window on a file and runs the CLI on the same path, then looks for each value
// read from the window's controls among the report's lines; home is a fresh IsolatedHome for each
// test function, made in init and dropped in cleanup.
class TestCliWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;

    // Lines of the text report of `path`.
    static QStringList reportLines(const QString& path) {
        // Only the path is passed, so the report checked is the one the CLI writes without
        // options.
        const auto r = kxcli::RunCli({path.toStdString()});
        QStringList lines;
        for (const std::string& l : r.lines()) lines << QString::fromStdString(l);
        return lines;
    }
    // The row's cells joined by single blanks (the report pads its columns).
    static QString rowText(const QTreeWidgetItem* item) {
        QStringList cells;
        for (int c = 0; c < item->columnCount(); ++c) cells << item->text(c);
        return cells.join(' ');
    }
    // simplified() trims both ends and turns each run of whitespace into one blank, so a padded
    // row such as "  .text    00001000" becomes ".text 00001000" and can be compared with rowText.
    static QStringList squeezed(const QStringList& lines) {
        QStringList out;
        for (const QString& l : lines) out << l.simplified();
        return out;
    }

private slots:
    void init() { home = std::make_unique<IsolatedHome>(); }
    void cleanup() { home.reset(); }

    void reportShowsTheWindowsValues_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        kxtest::PeBuilder pe;
        pe.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}}});
        // A library image with one imported function and an export table, so both tables reach the
        // PE page.
        pe.exports = kxtest::PeExports{"t.dll", 1, {{0x1000}}, {{"Alpha", 0}}};
        const auto img = pe.Build();
        QTest::newRow("PE32 library") << QByteArray(reinterpret_cast<const char*>(img.bytes.data()),
                                                     static_cast<qsizetype>(img.bytes.size()))
                                       << "lib.dll";
        kxtest::PeBuilder plus;
        // Only the PE32+ flag is set, so this image otherwise has the builder's defaults.
        plus.pe32plus = true;
        const auto img64 = plus.Build();
        QTest::newRow("PE32+") << QByteArray(reinterpret_cast<const char*>(img64.bytes.data()),
                                             static_cast<qsizetype>(img64.bytes.size()))
                               << "app64.exe";
        QTest::newRow("text") << QByteArray("Text with\r\nCR LF and \xA9 sign\n") << "notes.txt";
        // The explicit length keeps the leading NUL byte and the bytes after it.
        QTest::newRow("binary, no extension") << QByteArray("\x00\x01\xB4\xB5\xFF", 5) << "blob";
        QTest::newRow("extension with several meanings") << QByteArray("data") << "some.dat";
    }
    void reportShowsTheWindowsValues() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        // WriteFile returns the path that both the window and the CLI are given, so the report's
        // first line can be compared with it.
        const QString path = WriteFile(home->path() + "/" + name, bytes);
        BoxRecorder boxes;
        auto w = MakeMainWindow(kxcli::BuiltinStore(), {path});
        QVERIFY(w);
        // A null View would mean no file was loaded, and the pages below would hold nothing to
        // compare.
        QVERIFY(w->currentFile().View);
        const QStringList lines = reportLines(path);
        QVERIFY2(!lines.isEmpty(), "no report");
        QCOMPARE(lines.first(), "File: " + path);

        // Extension Info: every tab of the strip (an entry's caption or the
        // single tab that says why there is none), and the first entry's memos.
        QVERIFY(Child<QTabBar>(w, "meaningTabs")->count() > 0);
        for (int i = 0; i < Child<QTabBar>(w, "meaningTabs")->count(); ++i) {
            // Qt tab text writes a literal ampersand as "&&" because a single one marks a shortcut
            // key, so "A && B" is compared as "A & B".
            const QString caption =
                Child<QTabBar>(w, "meaningTabs")->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
            QVERIFY2(lines.contains("  " + caption), qPrintable(caption));
        }
        const std::pair<const char*, kx::TMemo*> memos[] = {
            {"     MIME Type: ", Child<kx::TMemo>(w, "mimeField")},
            {"     File Classification: ", Child<kx::TMemo>(w, "classificationField")},
            {"     Identifying Characters: ", Child<kx::TMemo>(w, "identifyingCharsField")},
            {"     Program ID: ", Child<kx::TMemo>(w, "programIdField")},
        };
        if (!w->extensionInfo().Entries.empty())
            for (const auto& [caption, memo] : memos) {
                // Only the memo's first line is looked for, placed right after its caption.
                const QString first = memo->memoText().section(QLatin1Char('\n'), 0, 0);
                QVERIFY2(lines.contains(QString::fromLatin1(caption) + first), qPrintable(caption + first));
            }

        // Content info
        const std::pair<const char*, QString> content[] = {
            {"  Size: ", Child<QLabel>(w, "sizeValue")->text()},
            {"  Created: ", Child<QLabel>(w, "createdValue")->text()},
            {"  Modified: ", Child<QLabel>(w, "modifiedValue")->text()},
            {"  Accessed: ", Child<QLabel>(w, "accessedValue")->text()},
            {"  First 16 bytes (HEX): ", Child<QLineEdit>(w, "firstBytesHexEdit")->text()},
            {"  First 16 bytes (ASCII): ", Child<QLineEdit>(w, "firstBytesTextEdit")->text()},
        };
        // Each label or edit text must appear whole after its caption, so the time lines carry the
        // window's exact format; the extension label is checked on its own below, where an empty
        // label expects the bare "  Extension: " line and a label of blanks only is skipped.
        for (const auto& [caption, value] : content)
            QVERIFY2(lines.contains(QString::fromLatin1(caption) + value),
                     qPrintable(QString::fromLatin1(caption) + value));
        // The extension label is filled by the extension lookup; until the
        // window has run one, it holds its initial blanks.
        if (!Child<QLabel>(w, "extensionValue")->text().trimmed().isEmpty() ||
            Child<QLabel>(w, "extensionValue")->text().isEmpty())
            QVERIFY2(lines.contains("  Extension: " + Child<QLabel>(w, "extensionValue")->text()),
                     qPrintable(Child<QLabel>(w, "extensionValue")->text()));
        // The line is rebuilt from the two boxes, so whatever pair of states the window shows must
        // appear in the report in that same form.
        const QString type = QStringLiteral("  Content type: %1 Text / ASCII  %2 Binary")
                                 .arg(Child<kx::TPCheck>(w, "textContentBox")->Checked() ? "[x]" : "[ ]",
                                      Child<kx::TPCheck>(w, "binaryContentBox")->Checked() ? "[x]" : "[ ]");
        QVERIFY2(lines.contains(type), qPrintable(type));

        // PE Info, only for PE images
        QCOMPARE(lines.contains(QStringLiteral("PE Info (PE32)")) || lines.contains(QStringLiteral("PE Info (PE32+)")),
                 w->currentFile().IsPE());
        // Non-PE rows stop here; the PE header line, in either form, had to be present exactly
        // when the window loaded a PE image.
        if (!w->currentFile().IsPE()) return;
        const std::pair<const char*, kx::TMemo*> pe[] = {
            {"  Processed with: ", Child<kx::TMemo>(w, "processedWithField")},
            {"    RVA (Relative Virtual Address): ", Child<kx::TMemo>(w, "entryPointRvaField")},
            {"    RAW (File Offset): ", Child<kx::TMemo>(w, "entryPointRawField")},
            {"  ImageBase: ", Child<kx::TMemo>(w, "imageBaseField")},
            {"  SizeOfImage: ", Child<kx::TMemo>(w, "sizeOfImageField")},
            {"  SizeOfHeaders: ", Child<kx::TMemo>(w, "sizeOfHeadersField")},
            {"  FileAlignment: ", Child<kx::TMemo>(w, "fileAlignmentField")},
            {"  CheckSum: ", Child<kx::TMemo>(w, "checkSumField")},
            {"  SectionAlignment: ", Child<kx::TMemo>(w, "sectionAlignmentField")},
            {"  NumberOfSections: ", Child<kx::TMemo>(w, "numberOfSectionsField")},
            {"  MZHeader: ", Child<kx::TMemo>(w, "mzHeaderField")},
            {"  PEHeader: ", Child<kx::TMemo>(w, "peHeaderField")},
            {"  OptionalHeader: ", Child<kx::TMemo>(w, "optionalHeaderField")},
            {"  DirectoriesStart: ", Child<kx::TMemo>(w, "directoriesStartField")},
            {"  SectionsStart: ", Child<kx::TMemo>(w, "sectionsStartField")},
        };
        // Unlike the Extension Info memos, each PE memo's whole text must follow its caption.
        for (const auto& [caption, memo] : pe)
            QVERIFY2(lines.contains(QString::fromLatin1(caption) + memo->memoText()),
                     qPrintable(QString::fromLatin1(caption) + memo->memoText()));
        // The report lines are squeezed so their padded columns compare with rows joined by single
        // blanks.
        const QStringList rows = squeezed(lines);
        // Every PE row of this data set is expected to show 15 directory rows.
        QCOMPARE(Child<QTreeWidget>(w, "directoryList")->topLevelItemCount(), 15);
        for (QTreeWidget* list : {Child<QTreeWidget>(w, "directoryList"), Child<QTreeWidget>(w, "sectionList")})
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                QVERIFY2(rows.contains(rowText(list->topLevelItem(i))), qPrintable(rowText(list->topLevelItem(i))));
    }
};

// A QApplication is made first because the tests build widgets; qExec runs each slot, with init
// and cleanup around each test function.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestCliWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cli_window.moc"
