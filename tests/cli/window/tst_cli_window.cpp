// The text report of kestrix-cli shows what the main window shows for the
// same file: the values of the "Extension Info", "Content info" and "PE Info"
// pages, read from the window's own controls.
#include <QtTest>

#include "cli_run.h"
#include "common/pe_builder.h"
#include "kx_test_env.h"
#include "ui/main.h"

using namespace kxtest;

class TestCliWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;

    // Lines of the text report of `path`.
    static QStringList reportLines(const QString& path) {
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
        pe.exports = kxtest::PeExports{"t.dll", 1, {{0x1000}}, {{"Alpha", 0}}};
        const auto img = pe.Build();
        QTest::newRow("PE32 library") << QByteArray(reinterpret_cast<const char*>(img.bytes.data()),
                                                     static_cast<qsizetype>(img.bytes.size()))
                                       << "lib.dll";
        kxtest::PeBuilder plus;
        plus.pe32plus = true;
        const auto img64 = plus.Build();
        QTest::newRow("PE32+") << QByteArray(reinterpret_cast<const char*>(img64.bytes.data()),
                                             static_cast<qsizetype>(img64.bytes.size()))
                               << "app64.exe";
        QTest::newRow("text") << QByteArray("Text with\r\nCR LF and \xA9 sign\n") << "notes.txt";
        QTest::newRow("binary, no extension") << QByteArray("\x00\x01\xB4\xB5\xFF", 5) << "blob";
        QTest::newRow("extension with several meanings") << QByteArray("data") << "some.dat";
    }
    void reportShowsTheWindowsValues() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString path = WriteFile(home->path() + "/" + name, bytes);
        BoxRecorder boxes;
        auto w = MakeMainWindow(kxcli::BuiltinStore(), {path});
        QVERIFY(w);
        QVERIFY(w->CurrentFile.View);
        const QStringList lines = reportLines(path);
        QVERIFY2(!lines.isEmpty(), "no report");
        QCOMPARE(lines.first(), "File: " + path);

        // Extension Info: every tab of the strip (an entry's caption or the
        // single tab that says why there is none), and the first entry's memos.
        QVERIFY(w->ExtsTabPages->count() > 0);
        for (int i = 0; i < w->ExtsTabPages->count(); ++i) {
            const QString caption = w->ExtsTabPages->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
            QVERIFY2(lines.contains("  " + caption), qPrintable(caption));
        }
        const std::pair<const char*, kx::TMemo*> memos[] = {
            {"     MIME Type: ", w->MIME},
            {"     File Classification: ", w->FileClassification},
            {"     Identifying Characters: ", w->IdentifyingChrs},
            {"     Program ID: ", w->ProgramID},
        };
        if (!w->ExtensionInfo().Entries.empty())
            for (const auto& [caption, memo] : memos) {
                const QString first = memo->memoText().section(QLatin1Char('\n'), 0, 0);
                QVERIFY2(lines.contains(QString::fromLatin1(caption) + first), qPrintable(caption + first));
            }

        // Content info
        const std::pair<const char*, QString> content[] = {
            {"  Size: ", w->FileSizeEdit->text()},
            {"  Created: ", w->created_memo->text()},
            {"  Modified: ", w->modified_memo->text()},
            {"  Accessed: ", w->accessed_memo->text()},
            {"  First 16 bytes (HEX): ", w->First16HEX->text()},
            {"  First 16 bytes (ASCII): ", w->First16ASCII->text()},
        };
        for (const auto& [caption, value] : content)
            QVERIFY2(lines.contains(QString::fromLatin1(caption) + value),
                     qPrintable(QString::fromLatin1(caption) + value));
        // The extension label is filled by the extension lookup; until the
        // window has run one, it holds its initial blanks.
        if (!w->ExtensMemo->text().trimmed().isEmpty() || w->ExtensMemo->text().isEmpty())
            QVERIFY2(lines.contains("  Extension: " + w->ExtensMemo->text()), qPrintable(w->ExtensMemo->text()));
        const QString type = QStringLiteral("  Content type: %1 Text / ASCII  %2 Binary")
                                 .arg(w->content_text->Checked() ? "[x]" : "[ ]",
                                      w->content_binary->Checked() ? "[x]" : "[ ]");
        QVERIFY2(lines.contains(type), qPrintable(type));

        // PE Info, only for PE images
        QCOMPARE(lines.contains(QStringLiteral("PE Info (PE32)")) || lines.contains(QStringLiteral("PE Info (PE32+)")),
                 w->CurrentFile.IsPE());
        if (!w->CurrentFile.IsPE()) return;
        const std::pair<const char*, kx::TMemo*> pe[] = {
            {"  Processed with: ", w->ProcessedWith},
            {"    RVA (Relative Virtual Address): ", w->EntryPointRVA},
            {"    RAW (File Offset): ", w->EntryPointRAW},
            {"  ImageBase: ", w->ImageBaseMemo},
            {"  SizeOfImage: ", w->SizeOfImageMemo},
            {"  SizeOfHeaders: ", w->SizeOfHeadersMemo},
            {"  FileAlignment: ", w->FileAlignmentMemo},
            {"  CheckSum: ", w->CheckSumMemo},
            {"  SectionAlignment: ", w->SectionAlignmentMemo},
            {"  NumberOfSections: ", w->NumberOfSectionsMemo},
            {"  MZHeader: ", w->MZHeaderMemo},
            {"  PEHeader: ", w->PEHeaderMemo},
            {"  OptionalHeader: ", w->OptionalHeaderMemo},
            {"  DirectoriesStart: ", w->DirectoriesStartMemo},
            {"  SectionsStart: ", w->SectionStartMemo},
        };
        for (const auto& [caption, memo] : pe)
            QVERIFY2(lines.contains(QString::fromLatin1(caption) + memo->memoText()),
                     qPrintable(QString::fromLatin1(caption) + memo->memoText()));
        const QStringList rows = squeezed(lines);
        QCOMPARE(w->ListView2->topLevelItemCount(), 15);
        for (QTreeWidget* list : {w->ListView2, w->ListView1})
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                QVERIFY2(rows.contains(rowText(list->topLevelItem(i))), qPrintable(rowText(list->topLevelItem(i))));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestCliWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cli_window.moc"
