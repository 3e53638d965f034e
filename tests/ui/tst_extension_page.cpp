// The "Extension Info" page over small database blocks.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QtTest>

#include "helpers/kx_test_env.h"
#include "platform/url.h"
#include "tests/extension_fixture.h"
#include "ui/main.h"

using kxtest::Child;
using kxtest::ExtEntry;
using kxtest::ExtLines;
using kxtest::ExtSection;

namespace {

// Builds n entries whose first field is "f1" to "fn", in order. For n = 36 the last is "f36",
// which secondLookupStartsClean reads back as tab "36. f36". For n = 0 the vector is empty.
std::vector<ExtEntry> Numbered(std::size_t n) {
    std::vector<ExtEntry> v;
    for (std::size_t k = 1; k <= n; ++k) v.push_back({"f" + std::to_string(k)});
    return v;
}

// Collects every tab's text in index order, so one comparison checks the tab count, the order and
// the exact text, including any trailing blanks.
QStringList TabTexts(const QTabBar* tabs) {
    QStringList t;
    for (int i = 0; i < tabs->count(); ++i) t << tabs->tabText(i);
    return t;
}

// Each of the three checks must hold: underlined font, red text colour and a pointing-hand cursor
// on the viewport. LooksPlain is not its exact negation: it also asks for black text, so a memo in
// some third colour passes neither helper.
bool LooksLikeLink(kx::TMemo* m) {
    return m->font().underline() && m->palette().color(QPalette::Text) == QColor(Qt::red) &&
           m->viewport()->cursor().shape() == Qt::PointingHandCursor;
}

bool LooksPlain(kx::TMemo* m) {
    return !m->font().underline() && m->palette().color(QPalette::Text) == QColor(Qt::black) &&
           m->viewport()->cursor().shape() != Qt::PointingHandCursor;
}

// Reads the policy the page set, not whether the bar is visible now. AsNeeded and AlwaysOff both
// count as no bar here.
bool HasScrollBar(kx::TMemo* m) { return m->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }

}  // namespace

// Every test opens files from one temporary folder in windows built over the shared blocks_ store.
// The URL opener set in initTestCase stands in for the real one, so clicks on link fields can be
// checked through opened_ without starting anything.
class TstExtensionPage : public QObject {
    Q_OBJECT

    kxtest::IsolatedHome home_;
    // Holds every file the tests open. QTemporaryDir deletes the folder and its files when the
    // test object is destroyed.
    QTemporaryDir files_;
    // Filled once in initTestCase; open() hands its store to every window it builds.
    kxtest::FixtureBlocks blocks_;
    // Each URL passed to the opener is appended here in click order. init clears it, so each test
    // sees only its own clicks.
    QStringList opened_;

    // Opens `name` (a file created in a private folder) in a new main window.
    std::unique_ptr<kx::MainWindow> open(const QString& name) {
        // When MakeMainWindow returns null, the page index is not touched and null goes back to
        // the caller, whose QVERIFY(w) then fails. Otherwise the first page of "pages" is made
        // current before the test reads any widget.
        auto w = kxtest::MakeMainWindow(blocks_.store, {file(name)});
        if (w) Child<kx::TPageControl>(w, "pages")->setCurrentIndex(0);
        return w;
    }
    // Each call writes "content" under the temporary folder and returns what WriteFile returns.
    // The tests vary only the file name, so the name alone decides what the page shows.
    QString file(const QString& name) { return kxtest::WriteFile(files_.filePath(name), "content"); }
    // Loads another file into the same window, as a drop would.
    void load(kx::MainWindow& w, const QString& name) { w.dropFiles(QStringList{file(name)}); }
    // (5, 5) in viewport coordinates is near the top-left of the text, where the first characters
    // of the memo lie.
    void click(kx::TMemo* m) { QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); }
    // Clicks the centre of tab i's rectangle, so the change goes through the tab bar's mouse
    // handling as a user's would. secondLookupStartsClean calls setCurrentIndex directly instead.
    void pickTab(kx::MainWindow& w, int i) {
        QTest::mouseClick(Child<QTabBar>(w, "meaningTabs"), Qt::LeftButton, {},
                          Child<QTabBar>(w, "meaningTabs")->tabRect(i).center());
    }
    // extensionField is not in this list, because the no-entry cases still show the extension
    // there. A failing QVERIFY2 names the memo, and it returns only from this helper: the failure
    // is recorded and the calling test goes on.
    void expectFieldMemosEmpty(kx::MainWindow& w) {
        for (kx::TMemo* m : {Child<kx::TMemo>(w, "programField"), Child<kx::TMemo>(w, "mimeField"),
                             Child<kx::TMemo>(w, "classificationField"), Child<kx::TMemo>(w, "identifyingCharsField"),
                             Child<kx::TMemo>(w, "programIdField"), Child<kx::TMemo>(w, "notesField"),
                             Child<kx::TMemo>(w, "companyField")})
            QVERIFY2(m->memoText().isEmpty(), qPrintable(m->objectName()));
    }

private slots:
    // Runs once before all tests. Registers every block the lookups read and installs the
    // recording URL opener.
    void initTestCase() {
        blocks_.add("C", kxtest::CegSection());
        blocks_.add("NUMBERS", kxtest::ThreeDsSection());
        // Besides a WAV entry, this block has a [WHOIS++] section whose count is 0. The "count 0"
        // row and linkStyleAfterNoEntries rely on it through list.whois++.
        blocks_.add("W", ExtSection("WAV", {{"Wave"}}) + ExtLines({"[WHOIS++]", "Nr=0"}));
        // 36 entries give secondLookupStartsClean a long tab strip that a later two-entry lookup
        // must replace completely.
        blocks_.add("D", ExtSection("DAT", Numbered(36)));
        blocks_.add("SYMBOLS", ExtSection("#01", {{"Hash"}}));
        // The text before each "<|>" is a plain word ("readme.txt") and a file: path. These are
        // the two kinds of target that linksOpenOnlyWebAddresses expects to be styled as links but
        // never opened.
        blocks_.add("P", ExtSection("PLW", {{"readme.txt<|>Plain words link", "(NoU)", "(NoU)", "(NoU)", "(NoU)",
                                             "(None)", "file:///etc/passwd<|>Local file"}}));
        // 249 'n' plus one tab is exactly 250 characters. The second entry appends "x" to make
        // 251, so the two entries sit on either side of the limit that
        // notesScrollBarAfter250Characters checks.
        const std::string note250 = std::string(249, 'n') + "\t";
        blocks_.add("G", ExtSection("GNN", {{"Short notes", "(NoU)", "(NoU)", "(NoU)", "(NoU)", note250},
                                            {"Long notes", "(NoU)", "(NoU)", "(NoU)", "(NoU)", note250 + "x"}}));
        // Records the URL instead of opening it, and returns true as if the open succeeded.
        kx::SetUrlOpener([this](const QString& url) {
            opened_ << url;
            return true;
        });
    }
    // Clears the opener so the lambda, which captures this, is not called after the test object is
    // gone.
    void cleanupTestCase() { kx::SetUrlOpener(nullptr); }
    void init() { opened_.clear(); }

    // "picture.Ceg" finds the two CEG entries. Their names keep their trailing blanks both in the
    // tab texts and in the fields, and the extension is shown upper-cased. The first entry's
    // fields are plain text, so clicks on them open nothing and show no message box.
    void twoEntriesWithTrailingBlanks() {
        // Collects the message boxes shown while it lives. The test ends by checking that none
        // appeared.
        kxtest::BoxRecorder boxes;
        auto w = open(QStringLiteral("picture.Ceg"));
        QVERIFY(w);
        QCOMPARE(TabTexts(Child<QTabBar>(w, "meaningTabs")),
                 (QStringList{QStringLiteral("1. Continuous Edge Graphic Bitmap    "),
                              QStringLiteral("2. Tempra Show Bitmap Graphic     ")}));
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->currentIndex(), 0);
        QCOMPARE(Child<kx::TMemo>(w, "extensionField")->memoText(), QStringLiteral(".CEG"));
        QCOMPARE(Child<QLabel>(w, "extensionValue")->text(), QStringLiteral(".CEG"));
        QCOMPARE(Child<kx::TMemo>(w, "identifyingCharsField")->memoText(),
                 QStringLiteral("Hex: 45 64 73 75 6E 20 43 45 47\nASCII: Edsun CEG"));
        // The two-line identifying text gets a bar here, while the single-line MIME and
        // classification fields do not.
        QVERIFY(HasScrollBar(Child<kx::TMemo>(w, "identifyingCharsField")));
        QCOMPARE(Child<kx::TMemo>(w, "mimeField")->memoText(), QStringLiteral("(None or Unknown)"));
        QVERIFY(!HasScrollBar(Child<kx::TMemo>(w, "mimeField")));
        QVERIFY(!HasScrollBar(Child<kx::TMemo>(w, "classificationField")));
        QCOMPARE(Child<kx::TMemo>(w, "notesField")->memoText(), QStringLiteral("(None)"));
        QCOMPARE(Child<kx::TMemo>(w, "companyField")->memoText(), QStringLiteral("Edsun    "));
        QVERIFY(LooksPlain(Child<kx::TMemo>(w, "programField")));
        QVERIFY(LooksPlain(Child<kx::TMemo>(w, "companyField")));

        // The user picks the second tab: its entry is shown.
        pickTab(*w, 1);
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->currentIndex(), 1);
        QCOMPARE(Child<kx::TMemo>(w, "programField")->memoText(), QStringLiteral("Tempra Show Bitmap Graphic     "));
        QCOMPARE(Child<kx::TMemo>(w, "classificationField")->memoText(), QStringLiteral("(None or Unknown)"));
        // After the switch the bar is gone, so the scroll-bar policy is set again for each entry
        // rather than left over from the first.
        QVERIFY(!HasScrollBar(Child<kx::TMemo>(w, "identifyingCharsField")));
        click(Child<kx::TMemo>(w, "programField"));
        click(Child<kx::TMemo>(w, "companyField"));
        QVERIFY(opened_.isEmpty());
        QVERIFY(boxes.boxes.empty());
    }

    // The Program ID box shows two whole lines and scrolls by whole lines.
    void programIdShowsTwoWholeLines() {
        // Three lines are set directly, and the layout is then measured. The second block's bottom
        // must fit inside the viewport, so two whole lines are visible.
        auto w = open(QStringLiteral("picture.Ceg"));
        QVERIFY(w);
        auto* m = Child<kx::TMemo>(w, "programIdField");
        m->setMemoText(QStringLiteral("First.Program.1\nSecond.Program.2\nThird.Program.3"));
        QAbstractTextDocumentLayout* layout = m->document()->documentLayout();
        const QTextBlock second = m->document()->findBlockByNumber(1);
        const QRectF secondLine = layout->blockBoundingRect(second);
        QVERIFY2(secondLine.bottom() <= m->viewport()->height(),
                 qPrintable(QString("second line ends at %1, the box shows %2")
                                .arg(secondLine.bottom())
                                .arg(m->viewport()->height())));
        // One scroll step must equal one line's height, rounded to whole pixels. A step of a
        // single line keeps the view on line boundaries.
        QCOMPARE(m->verticalScrollBar()->singleStep(), qRound(secondLine.height()));
        // Below it the notes' caption is still free.
        QVERIFY(m->geometry().bottom() < Child<kx::TMemo>(w, "notesField")->y() - 13);
    }

    // The 3DS entry carries http and https targets, and the query "?x=1" must reach the opener
    // unchanged. Loading words.plw into the same window afterwards checks the PLW targets in the
    // same widgets.
    void linksOpenOnlyWebAddresses() {
        kxtest::BoxRecorder boxes;
        auto w = open(QStringLiteral("scene.3ds"));
        QVERIFY(w);
        QCOMPARE(TabTexts(Child<QTabBar>(w, "meaningTabs")),
                 QStringList{QStringLiteral("1. 3D Studio 3D Scene (Mesh File)")});
        QCOMPARE(Child<kx::TMemo>(w, "mimeField")->memoText(), QStringLiteral("application/x-3ds\nimage/x-3ds"));
        // Two MIME lines here get a bar, unlike the one-line "(None or Unknown)" in
        // twoEntriesWithTrailingBlanks.
        QVERIFY(HasScrollBar(Child<kx::TMemo>(w, "mimeField")));
        QCOMPARE(Child<kx::TMemo>(w, "programIdField")->memoText(), QStringLiteral("3dsFile"));
        QCOMPARE(Child<kx::TMemo>(w, "companyField")->memoText(), QStringLiteral("Autodesk, Inc."));
        QVERIFY(LooksLikeLink(Child<kx::TMemo>(w, "programField")));
        QVERIFY(LooksLikeLink(Child<kx::TMemo>(w, "companyField")));
        click(Child<kx::TMemo>(w, "programField"));
        click(Child<kx::TMemo>(w, "companyField"));
        // The order follows the clicks: the program field's target first, then the company
        // field's.
        QCOMPARE(opened_, (QStringList{QStringLiteral("http://www.autodesk.example/3ds?x=1"),
                                       QStringLiteral("https://www.autodesk.example/")}));

        // Link targets that are plain words or local files are shown as links but not opened.
        opened_.clear();
        load(*w, QStringLiteral("words.plw"));
        QVERIFY(LooksLikeLink(Child<kx::TMemo>(w, "programField")));
        click(Child<kx::TMemo>(w, "programField"));
        click(Child<kx::TMemo>(w, "companyField"));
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
    // Every row first opens picture.ceg with its two entries and then loads the named file. The
    // checks therefore also prove that the earlier tabs, fields and extension were replaced, and
    // not merely that a fresh window starts empty.
    void singleTabInsteadOfEntries() {
        QFETCH(QString, name);
        QFETCH(QString, tab);
        QFETCH(QString, shown);
        kxtest::BoxRecorder boxes;
        auto w = open(QStringLiteral("picture.ceg"));
        QVERIFY(w);
        load(*w, name);
        QCOMPARE(TabTexts(Child<QTabBar>(w, "meaningTabs")), QStringList{tab});
        QCOMPARE(Child<kx::TMemo>(w, "extensionField")->memoText(), shown);
        QCOMPARE(Child<QLabel>(w, "extensionValue")->text(), shown);
        expectFieldMemosEmpty(*w);
        // The entry list itself is empty, not just hidden behind the message tab.
        QVERIFY(w->extensionInfo().Entries.empty());
        click(Child<kx::TMemo>(w, "programField"));
        QVERIFY(opened_.isEmpty());
        QVERIFY(boxes.boxes.empty());
    }

    // The sequence is: links (3ds), then count 0 (plain), then links again (3ds), then no section.
    // The final check sees the style left from the second 3ds load.
    void linkStyleAfterNoEntries() {
        // A section with count 0 turns the link style off; no section at all leaves it.
        auto w = open(QStringLiteral("scene.3ds"));
        QVERIFY(w);
        load(*w, QStringLiteral("list.whois++"));
        QVERIFY(LooksPlain(Child<kx::TMemo>(w, "programField")));
        QVERIFY(LooksPlain(Child<kx::TMemo>(w, "companyField")));
        // Reloading scene.3ds turns the link style back on, so the next load can show it is left
        // alone.
        load(*w, QStringLiteral("scene.3ds"));
        load(*w, QStringLiteral("sound.wab"));
        QVERIFY(LooksLikeLink(Child<kx::TMemo>(w, "programField")));
        click(Child<kx::TMemo>(w, "programField"));  // the strip shows "No Extension info found": nothing opens
        QVERIFY(opened_.isEmpty());
    }

    // The lookup for "unknown.qqq" needs block "Q", which this store lacks. The expected result is
    // exactly one error box, no tabs at all (not even a message tab) and empty fields, while the
    // extension field and label still show the previous ".CEG".
    void blockReadFailureKeepsPreviousExtension() {
        // A store without the block "Q".
        kx::BlockStore store;
        // Only these three blocks are copied from the shared fixture store, so every other block
        // is absent.
        for (const char* name : {"PESIGS", "HEADERSIGS", "C"}) store.add(name, *blocks_.store.find(name));
        kxtest::BoxRecorder boxes;
        // Built directly rather than through open(), so the window reads this reduced store. The
        // page index is left as the window sets it.
        auto w = kxtest::MakeMainWindow(store, {file(QStringLiteral("picture.ceg"))});
        QVERIFY(w);
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->count(), 2);
        load(*w, QStringLiteral("unknown.qqq"));
        QCOMPARE(boxes.boxes.size(), std::size_t(1));
        QCOMPARE(boxes.boxes[0].kind, kx::MsgKind::Error);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Error while reading file resources!"));
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->count(), 0);
        expectFieldMemosEmpty(*w);
        QCOMPARE(Child<kx::TMemo>(w, "extensionField")->memoText(), QStringLiteral(".CEG"));
        QCOMPARE(Child<QLabel>(w, "extensionValue")->text(), QStringLiteral(".CEG"));
    }

    // The first entry's notes are exactly 250 characters and get no bar; the second's are 251 and
    // get one. Picking the tab makes the check run again on the longer text.
    void notesScrollBarAfter250Characters() {
        auto w = open(QStringLiteral("notes.gnn"));
        QVERIFY(w);
        QCOMPARE(Child<kx::TMemo>(w, "notesField")->memoText().size(), 250);  // the trailing tab counts
        QVERIFY(!HasScrollBar(Child<kx::TMemo>(w, "notesField")));
        pickTab(*w, 1);
        QCOMPARE(Child<kx::TMemo>(w, "notesField")->memoText().size(), 251);
        QVERIFY(HasScrollBar(Child<kx::TMemo>(w, "notesField")));
    }

    // Starts from 36 tabs with the last one current. It then loads 3ds (links, a Program ID) and
    // then ceg. Every 3ds leftover must be gone: only two entries, index back to 0, plain style,
    // and "(None or Unknown)" in place of "3dsFile".
    void secondLookupStartsClean() {
        auto w = open(QStringLiteral("data.dat"));
        QVERIFY(w);
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->count(), 36);
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->tabText(35), QStringLiteral("36. f36"));
        // Setting the index directly, not by a click, must still update the fields.
        Child<QTabBar>(w, "meaningTabs")->setCurrentIndex(35);
        QCOMPARE(Child<kx::TMemo>(w, "programField")->memoText(), QStringLiteral("f36"));

        load(*w, QStringLiteral("scene.3ds"));
        load(*w, QStringLiteral("picture.ceg"));
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->count(), 2);
        QCOMPARE(Child<QTabBar>(w, "meaningTabs")->currentIndex(), 0);
        // Two entries, not 38, so each lookup replaces the list rather than appending to it.
        QCOMPARE(w->extensionInfo().Entries.size(), std::size_t(2));
        QCOMPARE(Child<kx::TMemo>(w, "programField")->memoText(), QStringLiteral("Continuous Edge Graphic Bitmap    "));
        QCOMPARE(Child<kx::TMemo>(w, "programIdField")->memoText(), QStringLiteral("(None or Unknown)"));
        QVERIFY(LooksPlain(Child<kx::TMemo>(w, "programField")));
        QVERIFY(LooksPlain(Child<kx::TMemo>(w, "companyField")));
        click(Child<kx::TMemo>(w, "companyField"));
        QVERIFY(opened_.isEmpty());
    }
};

QTEST_MAIN(TstExtensionPage)
#include "tst_extension_page.moc"
