// The PE page's help, the section characteristics window and the OEP finder.
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

#include "common/pe_builder.h"
#include "kx_test_env.h"
#include "platform/oep_plugin.h"
#include "ui/characteristics.h"
#include "ui/main.h"
#include "ui/pe_help.h"

using namespace kxtest;

// Each slot gets a fresh IsolatedHome from init, removed by cleanup. QtTest finds cleanup by name,
// so its place below the data-driven test does not matter.
class TestPeWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;
    FixtureBlocks blocks;

    // A main window with a file loaded, so the page control is enabled.
    std::unique_ptr<kx::MainWindow> window() {
        // A text file enables the page control but fills no PE values.
        return MakeMainWindow(blocks.store, {WriteFile(home->path() + "/some.txt", "some text")});
    }

    // Returns the first clickable caption on pePage whose text matches exactly, or null.
    kx::TClickLabel* captionNamed(kx::MainWindow& w, const QString& text) {
        for (kx::TClickLabel* l : Child<QWidget>(w, "pePage")->findChildren<kx::TClickLabel*>())
            if (l->text() == text) return l;
        return nullptr;
    }

    QString writeImage(const QString& name, const kxtest::PeBuilder& b) {
        const kxtest::PeImageBytes img = b.Build();
        return WriteFile(home->path() + "/" + name, QByteArray(reinterpret_cast<const char*>(img.bytes.data()),
                                                               static_cast<int>(img.bytes.size())));
    }

    // Every value the window shows, by the object name of its control.
    static QMap<QString, QString> shownValues(const kx::MainWindow& w) {
        // The casts are tried in order, so a control is read by the first kind it matches;
        // controls of other kinds or with no object name are not recorded. A label hidden inside
        // the window counts as empty, so a leftover visible note shows up as a difference.
        QMap<QString, QString> values;
        for (QWidget* c : w.findChildren<QWidget*>()) {
            const QString name = c->objectName();
            if (name.isEmpty()) continue;
            if (auto* m = qobject_cast<kx::TMemo*>(c))
                values[name] = m->memoText();
            else if (auto* e = qobject_cast<QLineEdit*>(c))
                values[name] = e->text();
            else if (auto* l = qobject_cast<QLabel*>(c))
                values[name] = l->isVisibleTo(&w) ? l->text() : QString();
            else if (auto* b = qobject_cast<kx::TPCheck*>(c))
                values[name] = b->Checked() ? "checked" : "";
            else if (auto* t = qobject_cast<QTabBar*>(c)) {
                QStringList tabs;
                for (int i = 0; i < t->count(); ++i) tabs << t->tabText(i);
                values[name] = tabs.join('|');
            } else if (auto* list = qobject_cast<QTreeWidget*>(c)) {
                QStringList rows;
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    for (int col = 0; col < list->columnCount(); ++col) rows << list->topLevelItem(i)->text(col);
                values[name] = rows.join('|');
            }
        }
        return values;
    }

private slots:
    void init() { home = std::make_unique<IsolatedHome>(); }

    // After each command on one file, opening another shows exactly what a
    // window that opened only the other file shows.
    void nothingOfTheFormerFileStaysAfterACommand_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("OEP finder") << "oepFinderButton";
        QTest::newRow("header and content analysis") << "analyzeHeaderButton";
        QTest::newRow("hardcore scan") << "hardcoreScanButton";
    }
    // Each command runs on a PE32+ image with an import. Once it ends, a PE32 image or a text file
    // is opened in the same window, and every value a fresh window on that file shows must be
    // shown the same.
    void nothingOfTheFormerFileStaysAfterACommand() {
        QFETCH(QString, command);
        BoxRecorder boxes;
        // The test plugin is set so the OEP finder command can run.
        kx::SetOepPluginPath(QStringLiteral(KX_TEST_OEP_PLUGIN));
        kxtest::PeBuilder wide;
        wide.pe32plus = true;
        wide.imports.push_back({"KERNEL32.DLL", {{"ExitProcess", 0x01A2}}});
        kxtest::PeBuilder narrow;
        const QString first = writeImage("first.exe", wide), second = writeImage("second.dll", narrow);
        for (const QString& other : {second, WriteFile(home->path() + "/notes.txt", "some text")}) {
            auto w = MakeMainWindow(blocks.store, {first});
            auto* button = Child<QPushButton>(w, command.toLatin1().constData());
            button->click();
            // A command has ended once its button is enabled again and no content analysis is
            // running.
            QTRY_VERIFY(button->isEnabled() && !w->contentAnalysis());  // the command has ended
            w->openFile(other);
            auto fresh = MakeMainWindow(blocks.store, {other});
            const QMap<QString, QString> after = shownValues(*w), expected = shownValues(*fresh);
            // Only names present in the fresh window are compared; controls that exist only in the
            // reused window are not checked.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(QString("%1 after %2: \"%3\", expected \"%4\"")
                                                                             .arg(it.key(), QFileInfo(other).fileName(),
                                                                                  after.value(it.key()), it.value())));
        }
    }
    void cleanup() { home.reset(); }

    void captionAndFieldShowTheSameHelp_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CheckSum") << "CheckSum:"
                                  << "checkSumField"
                                  << "Contains unique DWORD (something like unique file identifier)";
        // The leading blank is part of the expected help text and must not be trimmed.
        QTest::newRow("NumberOfSections keeps its leading blank")
            << "NumberOfSections:"
            << "numberOfSectionsField"
            << " Contains the number of sections that are in the file.";
        QTest::newRow("OEP shows the finder's help") << "Original EntryPoint (OEP) (With ImageBase):"
                                                     << "oepField" << QString::fromLatin1(kx::kOepHelpText);
    }
    void captionAndFieldShowTheSameHelp() {
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        BoxRecorder boxes;
        auto w = window();
        kx::TClickLabel* label = captionNamed(*w, caption);
        QVERIFY(label);
        // Clicking the caption and clicking the field must each show the same information box, two
        // boxes in all.
        QTest::mouseClick(label, Qt::LeftButton);
        auto* memo = Child<QWidget>(w, "pePage")->findChild<kx::TMemo*>(field);
        QVERIFY(memo);
        // The memo's viewport receives its mouse events, so the click goes there.
        QTest::mouseClick(memo->viewport(), Qt::LeftButton);
        QCOMPARE(int(boxes.boxes.size()), 2);
        for (const ShownBox& b : boxes.boxes) {
            QCOMPARE(b.kind, kx::MsgKind::Information);
            QCOMPARE(b.text, expected);
        }
    }

    void everyHelpedControlAnswersAndTheHeadingDoesNot() {
        BoxRecorder boxes;
        auto w = window();
        // Each help entry must have both its caption and its field on pePage.
        for (const kx::PeHelpEntry& h : kx::kPeHelp) {
            QVERIFY2(captionNamed(*w, h.caption), h.caption);
            QVERIFY2(Child<QWidget>(w, "pePage")->findChild<kx::TMemo*>(h.fieldName), h.fieldName);
        }
        // This caption has no help entry, so clicking it shows no box.
        QTest::mouseClick(captionNamed(*w, "EntryPoint (Without ImageBase):"), Qt::LeftButton);
        QVERIFY(boxes.boxes.empty());
        // The OEP help is also reached through its own button.
        Child<QPushButton>(w, "oepHelpButton")->click();
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes.back().text, QString::fromLatin1(kx::kOepHelpText));
    }

    void sectionFlagsAreSpelledOut_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QStringList>("checked");
        // seen is compared in order, so each list follows the order in which findChildren returns
        // the boxes.
        QTest::newRow("code 60000020") << 0
                                       << QStringList{"Executable as code", "Readable", "Contains executable code"};
        QTest::newRow("data C0000040") << 1 << QStringList{"Readable", "Writeable", "Contains initialized data"};
        QTest::newRow("bss E0000080") << 2
                                      << QStringList{"Executable as code", "Readable", "Writeable",
                                                     "Contains uninitialized data"};
        // 00300000 sets only alignment bits, so no box is checked.
        QTest::newRow("alignment only 00300000") << 3 << QStringList{};
    }
    // The window shows the flags of the section chosen in the list.
    void sectionFlagsAreSpelledOut() {
        QFETCH(int, section);
        QFETCH(QStringList, checked);
        kxtest::PeBuilder b;
        b.sections = {kxtest::PeSection{".text", 0x1000, 0x1000, 0x200, 0x60000020, {}, {}},
                      kxtest::PeSection{".data", 0x2000, 0x1000, 0x200, 0xC0000040, {}, {}},
                      kxtest::PeSection{".bss", 0x3000, 0x1000, 0x200, 0xE0000080, {}, {}},
                      kxtest::PeSection{".align", 0x4000, 0x1000, 0x200, 0x00300000, {}, {}}};
        const kxtest::PeImageBytes img = b.Build();
        auto w = MakeMainWindow(blocks.store, {WriteFile(home->path() + "/four.exe",
                                                         QByteArray(reinterpret_cast<const char*>(img.bytes.data()),
                                                                    static_cast<int>(img.bytes.size())))});
        QCOMPARE(Child<QTreeWidget>(w, "sectionList")->topLevelItemCount(), 4);
        auto* row = Child<QTreeWidget>(w, "sectionList")->topLevelItem(section);
        // The row must be selected; noSelectedSectionOpensNothing shows that a click on an
        // unselected row opens nothing.
        row->setSelected(true);
        QStringList seen;
        bool pressesIgnored = true;
        OnNextModal([&](QWidget* modal) {
            auto* f4 = qobject_cast<kx::SectionFlagsWindow*>(modal);
            if (!f4) return;
            for (kx::TPCheck* box : f4->findChildren<kx::TPCheck*>())
                if (box->Checked()) seen << box->Caption();
            // Pressing a box leaves it as it was.
            for (kx::TPCheck* box : {Child<kx::TPCheck>(f4, "flagBox1"), Child<kx::TPCheck>(f4, "flagBox12")}) {
                const bool before = box->Checked();
                QTest::mouseClick(box, Qt::LeftButton);
                pressesIgnored = pressesIgnored && box->Checked() == before;
            }
            Child<QPushButton>(f4, "closeButton")->click();
        });
        // itemClicked is emitted directly, so the handler runs on the selected row without a real
        // click.
        emit Child<QTreeWidget>(w, "sectionList")->itemClicked(row, 0);
        QCOMPARE(seen, checked);
        QVERIFY(pressesIgnored);
        // The close button hid the window again.
        QVERIFY(!w->sectionFlagsWindow()->isVisible());
    }

    void noSelectedSectionOpensNothing() {
        auto w = window();
        QTreeWidget* sections = Child<QTreeWidget>(w, "sectionList");
        // The added row is not selected, so the click must not open the window.
        auto* row =
            new QTreeWidgetItem(sections, {".text", "00001000", "00000100", "00000400", "00000200", "60000020"});
        emit sections->itemClicked(row, 0);  // would block on the modal window if it opened
        QVERIFY(!w->sectionFlagsWindow()->isVisible());
    }

    void oepFinderShowsThePluginsAnswer() {
        BoxRecorder boxes;
        auto w = window();
        kx::SetOepPluginPath(QStringLiteral(KX_TEST_OEP_PLUGIN));
        Child<QPushButton>(w, "oepFinderButton")->click();
        QVERIFY(boxes.boxes.empty());
        // No box appears; the test plugin's answer, 00401000, goes into oepField.
        QCOMPARE(Child<kx::TMemo>(w, "oepField")->memoText(), QString("00401000"));
    }

    void missingPluginGivesAClearError() {
        BoxRecorder boxes;
        auto w = window();
        Child<kx::TMemo>(w, "oepField")->setMemoText("0040ABCD");
        // No such file exists in the fresh home, so loading the plugin fails.
        kx::SetOepPluginPath(home->path() + "/libGenOEP.so");
        Child<QPushButton>(w, "oepFinderButton")->click();
        QCOMPARE(int(boxes.boxes.size()), 1);
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        // The error names the missing file.
        QVERIFY(boxes.boxes[0].text.contains("libGenOEP.so"));
        QCOMPARE(Child<kx::TMemo>(w, "oepField")->memoText(), QString("0040ABCD"));  // the last value stays
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestPeWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pe_windows.moc"
