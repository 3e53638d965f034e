// The "Extension Info" page over small database blocks.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "helpers/kx_test_env.h"
#include "platform/url.h"
#include "tests/extension_fixture.h"
#include "ui/main.h"

using kxtest::ExtEntry;
using kxtest::ExtLines;
using kxtest::ExtSection;

namespace {

std::vector<ExtEntry> Numbered(std::size_t n) {
    std::vector<ExtEntry> v;
    for (std::size_t k = 1; k <= n; ++k) v.push_back({"f" + std::to_string(k)});
    return v;
}

QStringList TabTexts(const QTabBar* tabs) {
    QStringList t;
    for (int i = 0; i < tabs->count(); ++i) t << tabs->tabText(i);
    return t;
}

bool LooksLikeLink(kx::TMemo* m) {
    return m->font().underline() && m->palette().color(QPalette::Text) == QColor(Qt::red) &&
           m->viewport()->cursor().shape() == Qt::PointingHandCursor;
}

bool LooksPlain(kx::TMemo* m) {
    return !m->font().underline() && m->palette().color(QPalette::Text) == QColor(Qt::black) &&
           m->viewport()->cursor().shape() != Qt::PointingHandCursor;
}

bool HasScrollBar(kx::TMemo* m) { return m->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }

}  // namespace

class TstExtensionPage : public QObject {
    Q_OBJECT

    kxtest::IsolatedHome home_;
    QTemporaryDir files_;
    kxtest::FixtureBlocks blocks_;
    QStringList opened_;

    // Opens `name` (a file created in a private folder) in a new main window.
    std::unique_ptr<kx::TForm1> open(const QString& name) {
        auto w = kxtest::MakeMainWindow(blocks_.store, {file(name)});
        if (w) w->TabbedNotebook1->setCurrentIndex(0);
        return w;
    }
    QString file(const QString& name) { return kxtest::WriteFile(files_.filePath(name), "content"); }
    // Loads another file into the same window, as a drop would.
    void load(kx::TForm1& w, const QString& name) { w.wmDrop(QStringList{file(name)}); }
    void click(kx::TMemo* m) { QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); }
    void pickTab(kx::TForm1& w, int i) {
        QTest::mouseClick(w.ExtsTabPages, Qt::LeftButton, {}, w.ExtsTabPages->tabRect(i).center());
    }
    void expectFieldMemosEmpty(kx::TForm1& w) {
        for (kx::TMemo* m : {w.ExtFunction, w.MIME, w.FileClassification, w.IdentifyingChrs, w.ProgramID,
                             w.GeneralNotes, w.Company})
            QVERIFY2(m->memoText().isEmpty(), qPrintable(m->objectName()));
    }

private slots:
    void initTestCase() {
        blocks_.add("C", kxtest::CegSection());
        blocks_.add("NUMBERS", kxtest::ThreeDsSection());
        blocks_.add("W", ExtSection("WAV", {{"Wave"}}) + ExtLines({"[WHOIS++]", "Nr=0"}));
        blocks_.add("D", ExtSection("DAT", Numbered(36)));
        blocks_.add("SYMBOLS", ExtSection("#01", {{"Hash"}}));
        blocks_.add("P", ExtSection("PLW", {{"readme.txt<|>Plain words link", "(NoU)", "(NoU)", "(NoU)", "(NoU)",
                                             "(None)", "file:///etc/passwd<|>Local file"}}));
        const std::string note250 = std::string(249, 'n') + "\t";
        blocks_.add("G", ExtSection("GNN", {{"Short notes", "(NoU)", "(NoU)", "(NoU)", "(NoU)", note250},
                                            {"Long notes", "(NoU)", "(NoU)", "(NoU)", "(NoU)", note250 + "x"}}));
        kx::SetUrlOpener([this](const QString& url) {
            opened_ << url;
            return true;
        });
    }
    void cleanupTestCase() { kx::SetUrlOpener(nullptr); }
    void init() { opened_.clear(); }

    void twoEntriesWithTrailingBlanks() {
        kxtest::BoxRecorder boxes;
        auto w = open(QStringLiteral("picture.Ceg"));
        QVERIFY(w);
        QCOMPARE(TabTexts(w->ExtsTabPages), (QStringList{QStringLiteral("1. Continuous Edge Graphic Bitmap    "),
                                                         QStringLiteral("2. Tempra Show Bitmap Graphic     ")}));
        QCOMPARE(w->ExtsTabPages->currentIndex(), 0);
        QCOMPARE(w->extens->memoText(), QStringLiteral(".CEG"));
        QCOMPARE(w->ExtensMemo->text(), QStringLiteral(".CEG"));
        QCOMPARE(w->IdentifyingChrs->memoText(), QStringLiteral("Hex: 45 64 73 75 6E 20 43 45 47\nASCII: Edsun CEG"));
        QVERIFY(HasScrollBar(w->IdentifyingChrs));
        QCOMPARE(w->MIME->memoText(), QStringLiteral("(None or Unknown)"));
        QVERIFY(!HasScrollBar(w->MIME));
        QVERIFY(!HasScrollBar(w->FileClassification));
        QCOMPARE(w->GeneralNotes->memoText(), QStringLiteral("(None)"));
        QCOMPARE(w->Company->memoText(), QStringLiteral("Edsun    "));
        QVERIFY(LooksPlain(w->ExtFunction));
        QVERIFY(LooksPlain(w->Company));

        // The user picks the second tab: its entry is shown.
        pickTab(*w, 1);
        QCOMPARE(w->ExtsTabPages->currentIndex(), 1);
        QCOMPARE(w->ExtFunction->memoText(), QStringLiteral("Tempra Show Bitmap Graphic     "));
        QCOMPARE(w->FileClassification->memoText(), QStringLiteral("(None or Unknown)"));
        QVERIFY(!HasScrollBar(w->IdentifyingChrs));
        click(w->ExtFunction);
        click(w->Company);
        QVERIFY(opened_.isEmpty());
        QVERIFY(boxes.boxes.empty());
    }

    void linksOpenOnlyWebAddresses() {
        kxtest::BoxRecorder boxes;
        auto w = open(QStringLiteral("scene.3ds"));
        QVERIFY(w);
        QCOMPARE(TabTexts(w->ExtsTabPages), QStringList{QStringLiteral("1. 3D Studio 3D Scene (Mesh File)")});
        QCOMPARE(w->MIME->memoText(), QStringLiteral("application/x-3ds\nimage/x-3ds"));
        QVERIFY(HasScrollBar(w->MIME));
        QCOMPARE(w->ProgramID->memoText(), QStringLiteral("3dsFile"));
        QCOMPARE(w->Company->memoText(), QStringLiteral("Autodesk, Inc."));
        QVERIFY(LooksLikeLink(w->ExtFunction));
        QVERIFY(LooksLikeLink(w->Company));
        click(w->ExtFunction);
        click(w->Company);
        QCOMPARE(opened_, (QStringList{QStringLiteral("http://www.autodesk.example/3ds?x=1"),
                                       QStringLiteral("https://www.autodesk.example/")}));

        // Link targets that are plain words or local files are shown as links but not opened.
        opened_.clear();
        load(*w, QStringLiteral("words.plw"));
        QVERIFY(LooksLikeLink(w->ExtFunction));
        click(w->ExtFunction);
        click(w->Company);
        QVERIFY(opened_.isEmpty());
        QVERIFY(boxes.boxes.empty());
    }

    void singleTabInsteadOfEntries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("shown");
        const QString none = QStringLiteral("No Extension info found");
        const QString noExt = QStringLiteral("File has no extension");
        const QString empty;
        QTest::newRow("count 0") << QStringLiteral("list.whois++") << none << QStringLiteral(".WHOIS++");
        QTest::newRow("no section") << QStringLiteral("sound.wab") << none << QStringLiteral(".WAB");
        // Only ASCII letters are upper-cased.
        QTest::newRow("accented first letter") << QStringLiteral("odd.\u00e9t") << none << QStringLiteral(".\u00e9T");
        QTest::newRow("no dot") << QStringLiteral("README") << noExt << empty;
        QTest::newRow("ends in a dot") << QStringLiteral("name.") << noExt << empty;
    }
    void singleTabInsteadOfEntries() {
        QFETCH(QString, name);
        QFETCH(QString, tab);
        QFETCH(QString, shown);
        kxtest::BoxRecorder boxes;
        auto w = open(QStringLiteral("picture.ceg"));
        QVERIFY(w);
        load(*w, name);
        QCOMPARE(TabTexts(w->ExtsTabPages), QStringList{tab});
        QCOMPARE(w->extens->memoText(), shown);
        QCOMPARE(w->ExtensMemo->text(), shown);
        expectFieldMemosEmpty(*w);
        QVERIFY(w->ExtensionInfo().Entries.empty());
        click(w->ExtFunction);
        QVERIFY(opened_.isEmpty());
        QVERIFY(boxes.boxes.empty());
    }

    void linkStyleAfterNoEntries() {
        // A section with count 0 turns the link style off; no section at all leaves it.
        auto w = open(QStringLiteral("scene.3ds"));
        QVERIFY(w);
        load(*w, QStringLiteral("list.whois++"));
        QVERIFY(LooksPlain(w->ExtFunction));
        QVERIFY(LooksPlain(w->Company));
        load(*w, QStringLiteral("scene.3ds"));
        load(*w, QStringLiteral("sound.wab"));
        QVERIFY(LooksLikeLink(w->ExtFunction));
        click(w->ExtFunction);  // the strip shows "No Extension info found": nothing opens
        QVERIFY(opened_.isEmpty());
    }

    void blockReadFailureKeepsPreviousExtension() {
        // A store without the block "Q".
        kx::BlockStore store;
        for (const char* name : {"PESIGS", "HEADERSIGS", "C"}) store.add(name, *blocks_.store.find(name));
        kxtest::BoxRecorder boxes;
        auto w = kxtest::MakeMainWindow(store, {file(QStringLiteral("picture.ceg"))});
        QVERIFY(w);
        QCOMPARE(w->ExtsTabPages->count(), 2);
        load(*w, QStringLiteral("unknown.qqq"));
        QCOMPARE(boxes.boxes.size(), std::size_t(1));
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Error while reading file resources!"));
        QCOMPARE(w->ExtsTabPages->count(), 0);
        expectFieldMemosEmpty(*w);
        QCOMPARE(w->extens->memoText(), QStringLiteral(".CEG"));
        QCOMPARE(w->ExtensMemo->text(), QStringLiteral(".CEG"));
    }

    void notesScrollBarAfter250Characters() {
        auto w = open(QStringLiteral("notes.gnn"));
        QVERIFY(w);
        QCOMPARE(w->GeneralNotes->memoText().size(), 250);  // the trailing tab counts
        QVERIFY(!HasScrollBar(w->GeneralNotes));
        pickTab(*w, 1);
        QCOMPARE(w->GeneralNotes->memoText().size(), 251);
        QVERIFY(HasScrollBar(w->GeneralNotes));
    }

    void secondLookupStartsClean() {
        auto w = open(QStringLiteral("data.dat"));
        QVERIFY(w);
        QCOMPARE(w->ExtsTabPages->count(), 36);
        QCOMPARE(w->ExtsTabPages->tabText(35), QStringLiteral("36. f36"));
        w->ExtsTabPages->setCurrentIndex(35);
        QCOMPARE(w->ExtFunction->memoText(), QStringLiteral("f36"));

        load(*w, QStringLiteral("scene.3ds"));
        load(*w, QStringLiteral("picture.ceg"));
        QCOMPARE(w->ExtsTabPages->count(), 2);
        QCOMPARE(w->ExtsTabPages->currentIndex(), 0);
        QCOMPARE(w->ExtensionInfo().Entries.size(), std::size_t(2));
        QCOMPARE(w->ExtFunction->memoText(), QStringLiteral("Continuous Edge Graphic Bitmap    "));
        QCOMPARE(w->ProgramID->memoText(), QStringLiteral("(None or Unknown)"));
        QVERIFY(LooksPlain(w->ExtFunction));
        QVERIFY(LooksPlain(w->Company));
        click(w->Company);
        QVERIFY(opened_.isEmpty());
    }
};

QTEST_MAIN(TstExtensionPage)
#include "tst_extension_page.moc"
