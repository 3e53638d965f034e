// The LED screen: font, layouts, the twenty effects driven tick by tick,
// the end rules and the dot pictures.
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "controls/LedScreen.h"

using kx::TLedScreen;
using Frame = TLedScreen::DisplayColumnsArray;
using Effect = std::function<void(TLedScreen&, const QString&, std::uint16_t tag, int align)>;

// Lets the Effect std::function type sit in QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(Effect)

namespace {

// "Kestrix" is 39 columns wide with each glyph's spacer: K, e, s, r and x are 6 each, t is 5 and i
// is 4, so 6+6+6+5+6+4+6 = 39.
const QString kName = QStringLiteral("Kestrix");
constexpr int kNameWidth = 39;
// Caps runToEnd and the other tick loops, so an effect that never ends fails a check instead of
// hanging the test.
constexpr int kLimit = 100000;  // ticks after which a test calls an effect endless

// A sign whose timer does not run: the tests drive every tick themselves.
struct Sign {
    // Declaration order matters. owner is built first and becomes led's parent, and the spy
    // connects to led only after led exists. Destruction runs in reverse, so the spy and led go
    // before owner.
    QWidget owner;
    TLedScreen led{&owner};
    QSignalSpy finished{&led, &TLedScreen::OnFinish};
    // Stops the 10 ms timer that createdIdle shows is running, so only explicit Tick calls advance
    // an effect and frame counts are exact.
    Sign() { led.Timer()->stop(); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) led.Tick();
    }
    // Ticks until the running effect ends; returns how many it took.
    int runToEnd() {
        // Counts ticks while an effect runs, including the tick that ends it. For RiseIn on
        // "Kestrix" the result is 9. An effect still running after kLimit ticks returns kLimit.
        int n = 0;
        while (led.EffectRunning() && n < kLimit) {
            led.Tick();
            ++n;
        }
        return n;
    }
};

// The text at rest in the in-place layout, as RiseIn leaves it.
Frame InPlace(const QString& text, int align) {
    // Uses tag 0 and runs RiseIn to its end. The resulting frame is the reference layout the other
    // tests compare against.
    Sign s;
    s.led.RiseIn(text, 0, align);
    s.runToEnd();
    return s.led.Display();
}

// Value-initialised, so every column is 0 and no dot is lit.
Frame Unlit() { return Frame{}; }

// Display column (1-based) of the first lit dot column, 0 for none.
int FirstLit(const Frame& f) {
    // Index i is display column i + 1. A frame whose first nonzero index is 25 gives 26, as
    // kestrixCentred expects.
    for (int i = 0; i < TLedScreen::DisplayColumns; ++i)
        if (f[i]) return i + 1;
    return 0;
}

// Bit j of a column is dot row j, with 0x80 the lowest row, row 7. Mask 1 keeps only the top row.
// Every element of out is assigned, so its starting value never shows.
Frame Masked(const Frame& f, std::uint8_t mask) {
    Frame out;
    for (int i = 0; i < TLedScreen::DisplayColumns; ++i) out[i] = f[i] & mask;
    return out;
}

// All three macros wrap the call in one Effect signature (text, tag, align), so table rows can mix
// effects. KX_REPEATED puts the repeat count before the tag. KX_SCROLL drops the alignment, since
// the scroll calls take none.
#define KX_EFFECT(NAME) \
    Effect([](TLedScreen& l, const QString& t, std::uint16_t tag, int a) { l.NAME(t, tag, a); })
#define KX_REPEATED(NAME, REPEATS) \
    Effect([](TLedScreen& l, const QString& t, std::uint16_t tag, int a) { l.NAME(t, REPEATS, tag, a); })
#define KX_SCROLL(NAME, REPEATS) \
    Effect([](TLedScreen& l, const QString& t, std::uint16_t tag, int) { l.NAME(t, REPEATS, tag); })

// inPlace marks the effects that lay the text out inside the sign. Only these are expected to
// refuse text wider than the sign in textTooLong.
struct NamedEffect {
    const char* name;
    Effect run;
    bool inPlace;
};

// Built once, on the first call, and shared by the tests that loop over every effect. The
// repeating effects get one repeat, so every entry ends.
const std::vector<NamedEffect>& AllEffects() {
    static const std::vector<NamedEffect> all = {
        {"ScrollLeft", KX_SCROLL(ScrollLeft, 1), false},
        {"ScrollRight", KX_SCROLL(ScrollRight, 1), false},
        {"FallThrough", KX_REPEATED(FallThrough, 1), true},
        {"RiseThrough", KX_REPEATED(RiseThrough, 1), true},
        {"ScrollInFromRight", KX_EFFECT(ScrollInFromRight), false},
        {"ScrollInFromLeft", KX_EFFECT(ScrollInFromLeft), false},
        {"RiseIn", KX_EFFECT(RiseIn), true},
        {"DropIn", KX_EFFECT(DropIn), true},
        {"ScrollOutLeft", KX_EFFECT(ScrollOutLeft), false},
        {"ScrollOutRight", KX_EFFECT(ScrollOutRight), false},
        {"RiseOut", KX_EFFECT(RiseOut), true},
        {"DropOut", KX_EFFECT(DropOut), true},
        {"RowsInFromRight", KX_EFFECT(RowsInFromRight), true},
        {"RowsInFromLeft", KX_EFFECT(RowsInFromLeft), true},
        {"RowsOutLeft", KX_EFFECT(RowsOutLeft), true},
        {"RowsOutRight", KX_EFFECT(RowsOutRight), true},
        {"ColumnsRiseIn", KX_EFFECT(ColumnsRiseIn), true},
        {"ColumnsDropIn", KX_EFFECT(ColumnsDropIn), true},
        {"ColumnsRiseOut", KX_EFFECT(ColumnsRiseOut), true},
        {"ColumnsDropOut", KX_EFFECT(ColumnsDropOut), true},
    };
    return all;
}

}  // namespace

class TestLed : public QObject {
    Q_OBJECT
private slots:
    void createdIdle();
    void font();
    void glyphsOnShow_data();
    void glyphsOnShow();
    void kestrixCentred();
    void alignments();
    void effectRuns_data();
    void effectRuns();
    void firstFrames_data();
    void firstFrames();
    void rowsAndColumnsInOrder();
    void repeats_data();
    void repeats();
    void negativeRepeatsNeverEnd();
    void tags();
    void textTooLong();
    void emptyText_data();
    void emptyText();
    void nextEffectFromOnFinish_data();
    void nextEffectFromOnFinish();
    void dotPatterns();
    void colourChange();
    void paintedFrame();
};

// The 450 x 40 default size matches 90 columns and 8 rows of the 5-pixel cells that dotPatterns
// checks. A tick with no effect leaves the sign unlit and emits nothing.
void TestLed::createdIdle() {
    QWidget owner;
    TLedScreen led(&owner);
    QCOMPARE(led.parentWidget(), &owner);
    QCOMPARE(led.size(), QSize(450, 40));
    QVERIFY(led.Timer()->isActive());
    QCOMPARE(led.Timer()->interval(), 10);
    QCOMPARE(led.LightColor(), QColor(Qt::red));
    QCOMPARE(led.DarkColor(), QColor(128, 0, 0));
    QCOMPARE(led.Background(), QColor(Qt::black));
    QCOMPARE(led.FinishedTag(), 0);
    QSignalSpy finished(&led, &TLedScreen::OnFinish);
    led.Timer()->stop();
    led.Tick();  // no effect: a tick changes nothing
    QCOMPARE(led.Display(), Unlit());
    QVERIFY(!led.EffectRunning());
    QCOMPARE(finished.count(), 0);
}

// Scans codes 0 to 255. An empty glyph is allowed only for control codes, 127, codes from 128 up
// other than ² and ³, and the listed punctuation. Every other glyph's width counts its blank
// spacer column.
void TestLed::font() {
    const QString rowSeven = QStringLiteral("gjpqy$");
    const QString widthTwo = QStringLiteral("!"), widthThree = QStringLiteral(",.:;");
    const QString widthFour = QString::fromUtf8("()1I[]ijl²"), widthFive = QString::fromUtf8("<>ft³");
    const QString missing = QStringLiteral("#%&'_`{}~@|");
    int glyphs = 0;
    for (int code = 0; code < 256; ++code) {
        const QChar c(code);
        const auto g = TLedScreen::Glyph(c);
        if (g.empty()) {
            QVERIFY2(code < 32 || code == 127 || (code >= 128 && code != 0xB2 && code != 0xB3) || missing.contains(c),
                     qPrintable(QString::number(code)));
            continue;
        }
        ++glyphs;
        // Example: "i" is 4 wide, and "W" or "K" falls through to 6.
        const int expected = widthTwo.contains(c)     ? 2
                             : widthThree.contains(c) ? 3
                             : widthFour.contains(c)  ? 4
                             : widthFive.contains(c)  ? 5
                                                      : 6;
        QCOMPARE(int(g.size()), expected);
        QCOMPARE(g.back(), 0);  // the spacer column
        bool lowest = false;
        // Bit 0x80 is row 7. Only the descender characters in rowSeven may light it, and each of
        // them must.
        for (std::uint8_t col : g) lowest = lowest || (col & 0x80);
        QVERIFY2(lowest == rowSeven.contains(c), qPrintable(QString(c)));
    }
    // Printable ASCII 32 to 126 is 95 codes. Minus the 11 missing gives 84, and ² and ³ make 86,
    // so the space also has a glyph.
    QCOMPARE(glyphs, 86);
    QVERIFY(TLedScreen::Glyph(QChar(0x20AC)).empty());
}

// Every character as the sign shows it: its width, and whether it reaches row 7.
void TestLed::glyphsOnShow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("rowSeven");
    // "j" is in the 4-wide set; the other five are 6 wide. All six reach row 7.
    for (const char* t : {"g", "j", "p", "q", "y", "$"}) QTest::newRow(t) << QString(t) << (QString(t) == "j" ? 4 : 6) << true;
    QTest::newRow("Kestrix") << kName << kNameWidth << false;
    // "1" is 4 wide and the nine other digits 6 each: 9 * 6 + 4 = 58.
    QTest::newRow("digits") << QStringLiteral("0123456789") << 58 << false;
    // Glyph() is empty for these, yet on the sign each still takes six unlit columns: 3 * 6 = 18.
    QTest::newRow("missing glyphs are six unlit columns") << QStringLiteral("#@|") << 18 << false;
    QTest::newRow("beyond the code page") << QString(QChar(0x263A)) << 6 << false;
}

// Each text is laid out left-aligned by RiseIn. The reported width, the row-7 dots at rest and the
// unlit tail after the width are all checked.
void TestLed::glyphsOnShow() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, rowSeven);
    Sign s;
    s.led.RiseIn(text, 0, TLedScreen::alLeft);
    QCOMPARE(s.led.TextWidth(), width);
    s.runToEnd();
    bool lowest = false;
    for (std::uint8_t col : s.led.Display()) lowest = lowest || (col & 0x80);
    QCOMPARE(lowest, rowSeven);
    // Nothing lit beyond the text's own columns.
    for (int i = width; i < TLedScreen::DisplayColumns; ++i) QCOMPARE(s.led.Display()[i], 0);
}

void TestLed::kestrixCentred() {
    // (90 - 39) / 2 = 25 in integer division, so the text covers display columns 26 to 64. The
    // loop checks indices 64 and up, that is columns 65 to 90.
    const Frame f = InPlace(kName, TLedScreen::alCenter);
    QCOMPARE(FirstLit(f), 26);
    for (int i = 25 + kNameWidth; i < TLedScreen::DisplayColumns; ++i) QCOMPARE(f[i], 0);
}

void TestLed::alignments() {
    // "Kestrix" starts with "K", whose first column is lit.
    QCOMPARE(FirstLit(InPlace(kName, TLedScreen::alLeft)), 1);
    // Right-aligned text ends at column 90, so it starts at 91 - 39 = 52. Centred, it starts at 1
    // + 25 = 26.
    QCOMPARE(FirstLit(InPlace(kName, TLedScreen::alRight)), 91 - kNameWidth);
    QCOMPARE(FirstLit(InPlace(kName, TLedScreen::alCenter)), 1 + (90 - kNameWidth) / 2);
    QCOMPARE(InPlace(kName, 7), InPlace(kName, TLedScreen::alLeft));  // no such alignment: left
    // 15 "W" fill the sign exactly.
    QCOMPARE(FirstLit(InPlace(QString(15, 'W'), TLedScreen::alRight)), 1);
}

// Each effect on "Kestrix": how many ticks it runs, one OnFinish, and what it leaves.
void TestLed::effectRuns_data() {
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("lastStart");  // display column of the text at the end, 0 = unlit
    // The raw alignments are 0 left, 1 right and 2 centre, and c = 25 here. Counts: rows take 8 *
    // 30 = 240 ticks, columns 5 * 40 = 200, ScrollLeft 39 + 90 = 129 and ScrollRight 130.
    const int W = kNameWidth, c = (90 - W) / 2;
    QTest::newRow("RowsInFromLeft") << KX_EFFECT(RowsInFromLeft) << 2 << 240 << 1 + c;
    QTest::newRow("RowsInFromRight") << KX_EFFECT(RowsInFromRight) << 2 << 240 << 1 + c;
    QTest::newRow("RowsOutLeft") << KX_EFFECT(RowsOutLeft) << 2 << 240 << 0;
    QTest::newRow("RowsOutRight") << KX_EFFECT(RowsOutRight) << 2 << 240 << 0;
    QTest::newRow("ColumnsDropIn") << KX_EFFECT(ColumnsDropIn) << 2 << 5 * (W + 1) << 1 + c;
    QTest::newRow("ColumnsRiseIn") << KX_EFFECT(ColumnsRiseIn) << 0 << 5 * (W + 1) << 1;
    QTest::newRow("ColumnsDropOut") << KX_EFFECT(ColumnsDropOut) << 1 << 5 * (W + 1) << 0;
    QTest::newRow("ColumnsRiseOut") << KX_EFFECT(ColumnsRiseOut) << 2 << 5 * (W + 1) << 0;
    QTest::newRow("RiseIn") << KX_EFFECT(RiseIn) << 2 << 9 << 1 + c;
    QTest::newRow("DropIn") << KX_EFFECT(DropIn) << 1 << 9 << 91 - W;
    QTest::newRow("RiseOut") << KX_EFFECT(RiseOut) << 2 << 9 << 0;
    QTest::newRow("DropOut") << KX_EFFECT(DropOut) << 0 << 9 << 0;
    QTest::newRow("FallThrough once") << KX_REPEATED(FallThrough, 1) << 2 << 16 << 0;
    QTest::newRow("RiseThrough once") << KX_REPEATED(RiseThrough, 1) << 2 << 16 << 0;
    QTest::newRow("FallThrough twice") << KX_REPEATED(FallThrough, 2) << 2 << 32 << 0;
    QTest::newRow("ScrollLeft once") << KX_SCROLL(ScrollLeft, 1) << 0 << W + 90 << 0;
    QTest::newRow("ScrollRight once") << KX_SCROLL(ScrollRight, 1) << 0 << W + 91 << 0;
    // From the right with left alignment the text needs 91 ticks to reach column 1. With right
    // alignment it needs 39 ticks and stops at column 53, one right of the in-place 52. Centred,
    // it takes 65 ticks and ends at 27, also shifted by one.
    QTest::newRow("ScrollInFromRight left") << KX_EFFECT(ScrollInFromRight) << 0 << 91 << 1;
    QTest::newRow("ScrollInFromRight right") << KX_EFFECT(ScrollInFromRight) << 1 << W << 92 - W;
    QTest::newRow("ScrollInFromRight centre") << KX_EFFECT(ScrollInFromRight) << 2 << 90 - c << 2 + c;
    // From the left, left alignment needs W + 1 = 40 ticks, right alignment 91 and centre 40 + 25
    // = 65, all landing exactly in place.
    QTest::newRow("ScrollInFromLeft left") << KX_EFFECT(ScrollInFromLeft) << 0 << W + 1 << 1;
    QTest::newRow("ScrollInFromLeft right") << KX_EFFECT(ScrollInFromLeft) << 1 << 91 << 91 - W;
    QTest::newRow("ScrollInFromLeft centre") << KX_EFFECT(ScrollInFromLeft) << 2 << W + 1 + c << 1 + c;
    // Leaving leftward from the left end takes 39 ticks; from the right end it takes 90.
    QTest::newRow("ScrollOutLeft left") << KX_EFFECT(ScrollOutLeft) << 0 << W << 0;
    QTest::newRow("ScrollOutLeft right") << KX_EFFECT(ScrollOutLeft) << 1 << 90 << 0;
    QTest::newRow("ScrollOutRight left") << KX_EFFECT(ScrollOutRight) << 0 << 91 << 0;
    QTest::newRow("ScrollOutRight centre") << KX_EFFECT(ScrollOutRight) << 2 << 90 - c << 0;
}

// Each row runs with tag 5. ticks - 1 ticks must not finish; the next tick must emit exactly one
// OnFinish, record tag 5 and stop the effect. Three idle ticks afterwards change neither the frame
// nor the signal count.
void TestLed::effectRuns() {
    QFETCH(Effect, effect);
    QFETCH(int, align);
    QFETCH(int, ticks);
    QFETCH(int, lastStart);
    Sign s;
    effect(s.led, kName, 5, align);
    QVERIFY(s.led.EffectRunning());
    s.ticks(ticks - 1);
    QCOMPARE(s.finished.count(), 0);
    s.led.Tick();
    QCOMPARE(s.finished.count(), 1);
    // The signal's single argument is the sign itself.
    QCOMPARE(s.finished.first().first().value<QObject*>(), &s.led);
    QVERIFY(!s.led.EffectRunning());
    QCOMPARE(s.led.FinishedTag(), 5);
    if (lastStart == 0) {
        QCOMPARE(s.led.Display(), Unlit());
    } else {
        QCOMPARE(FirstLit(s.led.Display()), lastStart);
        // The text at rest, possibly one column right of the in-place layout.
        const int shift = lastStart - FirstLit(InPlace(kName, align));
        QVERIFY(shift == 0 || shift == 1);
        const Frame rest = InPlace(kName, align);
        for (int i = 0; i + shift < TLedScreen::DisplayColumns; ++i) QCOMPARE(s.led.Display()[i + shift], rest[i]);
    }
    const Frame last = s.led.Display();
    s.ticks(3);  // idle again: the last frame stays
    QCOMPARE(s.led.Display(), last);
    QCOMPARE(s.finished.count(), 1);
}

void TestLed::firstFrames_data() {
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("firstStart");  // display column of the text in frame 1, 0 = unlit
    const int W = kNameWidth, c = (90 - W) / 2;
    QTest::newRow("RiseIn") << KX_EFFECT(RiseIn) << 2 << 0;
    QTest::newRow("DropIn") << KX_EFFECT(DropIn) << 2 << 0;
    // Out effects show the text in place on their first frame. ScrollOutRight has already moved
    // one column, so its right row starts at 92 - W = 53.
    QTest::newRow("RiseOut") << KX_EFFECT(RiseOut) << 2 << 1 + c;
    QTest::newRow("DropOut") << KX_EFFECT(DropOut) << 1 << 91 - W;
    QTest::newRow("ScrollOutLeft left") << KX_EFFECT(ScrollOutLeft) << 0 << 1;
    QTest::newRow("ScrollOutLeft right") << KX_EFFECT(ScrollOutLeft) << 1 << 91 - W;
    QTest::newRow("ScrollOutLeft centre") << KX_EFFECT(ScrollOutLeft) << 2 << 1 + c;
    QTest::newRow("ScrollOutRight left") << KX_EFFECT(ScrollOutRight) << 0 << 1;
    QTest::newRow("ScrollOutRight right") << KX_EFFECT(ScrollOutRight) << 1 << 92 - W;
    QTest::newRow("ScrollOutRight centre") << KX_EFFECT(ScrollOutRight) << 2 << 2 + c;
    // ScrollLeft's first frame is unlit: the text enters from off the sign.
    QTest::newRow("ScrollLeft") << KX_SCROLL(ScrollLeft, 1) << 0 << 0;
}

void TestLed::firstFrames() {
    QFETCH(Effect, effect);
    QFETCH(int, align);
    QFETCH(int, firstStart);
    Sign s;
    // One tick after starting, with tag 0.
    effect(s.led, kName, 0, align);
    s.led.Tick();
    QCOMPARE(FirstLit(s.led.Display()), firstStart);
}

void TestLed::rowsAndColumnsInOrder() {
    const Frame rest = InPlace(kName, TLedScreen::alCenter);
    // Row effects take 30 ticks per row, top row first. For rows = 3, done is 0x07: RowsInFromLeft
    // shows rows 0 to 2 and RowsOutRight keeps rows 3 to 7 (0xF8). At rows = 8, done is 0xFF.
    for (int rows = 1; rows <= 8; ++rows) {
        const std::uint8_t done = static_cast<std::uint8_t>((1u << rows) - 1);
        Sign in, out;
        in.led.RowsInFromLeft(kName, 0, TLedScreen::alCenter);
        out.led.RowsOutRight(kName, 0, TLedScreen::alCenter);
        in.ticks(30 * rows);
        out.ticks(30 * rows);
        QCOMPARE(in.led.Display(), Masked(rest, done));  // top rows first
        QCOMPARE(out.led.Display(), Masked(rest, static_cast<std::uint8_t>(~done)));
    }
    // Part way through a row it is on its road: RowsInFromLeft moves it right.
    Sign in;
    in.led.RowsInFromLeft(kName, 0, TLedScreen::alCenter);
    in.ticks(25);
    // At 25 of the 30 ticks for row 0, the top row's first lit column is still 15 columns left of
    // its rest position.
    QCOMPARE(FirstLit(Masked(in.led.Display(), 1)), FirstLit(Masked(rest, 1)) - 15);
    // Column by column from the left, five ticks each.
    Sign cols;
    // 50 ticks at five per column bring in the ten text columns at indices 25 to 34. Indices below
    // 25 are unlit in the rest frame anyway.
    cols.led.ColumnsDropIn(kName, 0, TLedScreen::alCenter);
    cols.ticks(5 * 10);
    for (int i = 0; i < TLedScreen::DisplayColumns; ++i) QCOMPARE(cols.led.Display()[i], i < 25 + 10 ? rest[i] : 0);
    Sign gone;
    // ColumnsRiseOut removes those same ten columns first and leaves the rest lit.
    gone.led.ColumnsRiseOut(kName, 0, TLedScreen::alCenter);
    gone.ticks(5 * 10);
    for (int i = 0; i < TLedScreen::DisplayColumns; ++i) QCOMPARE(gone.led.Display()[i], i < 25 + 10 ? 0 : rest[i]);
}

void TestLed::repeats_data() {
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("ticks");
    // Zero repeats still take one tick and emit one OnFinish.
    QTest::newRow("FallThrough 0") << KX_REPEATED(FallThrough, 0) << 1;
    QTest::newRow("RiseThrough 0") << KX_REPEATED(RiseThrough, 0) << 1;
    QTest::newRow("ScrollLeft 0") << KX_SCROLL(ScrollLeft, 0) << 1;
    QTest::newRow("ScrollRight 0") << KX_SCROLL(ScrollRight, 0) << 1;
    QTest::newRow("FallThrough 1") << KX_REPEATED(FallThrough, 1) << 16;
    // Three passes of 39 + 90 ticks each: 387.
    QTest::newRow("ScrollLeft 3") << KX_SCROLL(ScrollLeft, 3) << 3 * (kNameWidth + 90);
}

void TestLed::repeats() {
    QFETCH(Effect, effect);
    QFETCH(int, ticks);
    Sign s;
    effect(s.led, kName, 1, TLedScreen::alCenter);
    QCOMPARE(s.runToEnd(), ticks);
    QCOMPARE(s.finished.count(), 1);
}

void TestLed::negativeRepeatsNeverEnd() {
    Sign s;
    // ScrollLeft takes (text, repeats, tag), so -1 repeats here with tag 1. It survives five full
    // passes plus 7 ticks.
    s.led.ScrollLeft(kName, -1, 1);
    s.ticks(5 * (kNameWidth + 90) + 7);
    QVERIFY(s.led.EffectRunning());
    // Starting FallThrough replaces the running scroll without an OnFinish for it, as the zero
    // count below shows.
    s.led.FallThrough(kName, -3, 2, TLedScreen::alCenter);
    s.ticks(16 * 5);
    QVERIFY(s.led.EffectRunning());
    QCOMPARE(s.finished.count(), 0);
    s.led.RiseIn(kName, 3, TLedScreen::alCenter);  // replaces it; only this one ends
    s.runToEnd();
    QCOMPARE(s.finished.count(), 1);
    QCOMPARE(s.led.FinishedTag(), 3);
}

void TestLed::tags() {
    Sign s;
    s.led.DropIn(kName, 7, TLedScreen::alLeft);
    // Tag is set when the effect starts; FinishedTag keeps the previous value (0 here) until the
    // effect ends.
    QCOMPARE(s.led.Tag(), 7);
    QCOMPARE(s.led.FinishedTag(), 0);
    s.runToEnd();
    QCOMPARE(s.led.FinishedTag(), 7);
    // Some scroll steps clear FinishedTag at every tick; the others keep it.
    s.led.ScrollRight(kName, 1, 8);
    s.led.Tick();
    QCOMPARE(s.led.FinishedTag(), 7);
    // ScrollLeft's tick resets FinishedTag to 0, and its end then sets 9.
    s.led.ScrollLeft(kName, 1, 9);
    s.led.Tick();
    QCOMPARE(s.led.FinishedTag(), 0);
    s.runToEnd();
    QCOMPARE(s.led.FinishedTag(), 9);
    // 0xFFFF, the largest uint16 tag, comes back unchanged.
    s.led.RiseIn(kName, 0xFFFF, TLedScreen::alLeft);
    s.runToEnd();
    QCOMPARE(s.led.FinishedTag(), 0xFFFF);
}

void TestLed::textTooLong() {
    // 16 "W" of 6 columns each is 96, six more than the 90-column sign.
    const QString wide(16, 'W');  // 96 dot columns
    for (const NamedEffect& e : AllEffects()) {
        if (!e.inPlace) continue;
        Sign s;
        // For each in-place effect a RiseIn with tag 4 runs for 3 ticks first. The refused call
        // must leave its frame, width and tag untouched.
        s.led.RiseIn(kName, 4, TLedScreen::alCenter);
        s.ticks(3);
        const Frame before = s.led.Display();
        bool refused = false;
        try {
            e.run(s.led, wide, 6, TLedScreen::alLeft);
        } catch (const kx::ELedScreenError& error) {
            refused = QString::fromUtf8(error.what()) == QStringLiteral("Text too long");
        }
        QVERIFY2(refused, e.name);
        QCOMPARE(s.led.Display(), before);
        QCOMPARE(s.led.TextWidth(), kNameWidth);
        QCOMPARE(s.led.Tag(), 4);
        // RiseIn takes 9 ticks in all, so 9 - 3 = 6 remain.
        QCOMPARE(s.runToEnd(), 6);  // RiseIn goes on where it was
        QCOMPARE(s.led.Display(), InPlace(kName, TLedScreen::alCenter));
        QCOMPARE(s.led.FinishedTag(), 4);
    }
    // The same text scrolls through the sign.
    Sign s;
    s.led.ScrollLeft(wide, 1, 0);
    QCOMPARE(s.led.TextWidth(), 96);
    // 90 ticks bring the text to the window's edge. The 91st puts its first column on display
    // column 1.
    s.ticks(91);  // window 90: the text's first column at display column 1
    QCOMPARE(FirstLit(s.led.Display()), 1);
    // A full pass is 96 + 90 ticks, and 91 are already spent: 95 remain.
    QCOMPARE(s.runToEnd(), 96 + 90 - 91);
    QCOMPARE(s.finished.count(), 1);
}

void TestLed::emptyText_data() {
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("align");
    // 20 effects times three alignments: 60 rows, each named by effect and alignment.
    for (const NamedEffect& e : AllEffects())
        for (int align : {0, 1, 2}) QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(e.name).arg(align))) << e.run << align;
}

// An empty text ends like any other and leaves the sign unlit.
void TestLed::emptyText() {
    QFETCH(Effect, effect);
    QFETCH(int, align);
    Sign s;
    // Every effect must accept an empty text, end within kLimit ticks, emit once and leave every
    // dot dark.
    effect(s.led, QString(), 0, align);
    QVERIFY(s.runToEnd() < kLimit);
    QCOMPARE(s.finished.count(), 1);
    QCOMPARE(s.led.Display(), Unlit());
}

void TestLed::nextEffectFromOnFinish_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(AllEffects().size()); ++i) QTest::newRow(AllEffects()[i].name) << i;
}

void TestLed::nextEffectFromOnFinish() {
    QFETCH(int, index);
    Sign s;
    int handled = 0;
    // Only the first OnFinish starts DropOut (handled is 0 only then). A later OnFinish just
    // counts, so the chain stops.
    QObject::connect(&s.led, &TLedScreen::OnFinish, [&] {
        if (handled++ == 0) s.led.DropOut(QStringLiteral("ab"), 9, TLedScreen::alRight);
    });
    AllEffects()[index].run(s.led, kName, 3, TLedScreen::alCenter);
    // Ticks until the first effect ends, bounded by kLimit.
    for (int n = 0; handled == 0 && n < kLimit; ++n) s.led.Tick();
    QCOMPARE(handled, 1);  // the first effect ended; its handler started DropOut
    // DropOut started inside the ending effect's OnFinish must still be running after the emit
    // returns, with its own tag.
    QVERIFY(s.led.EffectRunning());
    QCOMPARE(s.led.Tag(), 9);
    s.led.Tick();  // DropOut's first frame: the text in place
    QCOMPARE(s.led.Display(), InPlace(QStringLiteral("ab"), TLedScreen::alRight));
    // DropOut takes 9 ticks in all (effectRuns); one is spent above, so 8 remain.
    QCOMPARE(s.runToEnd(), 8);
    QCOMPARE(handled, 2);
    QCOMPARE(s.led.FinishedTag(), 9);
    QCOMPARE(s.led.Display(), Unlit());
}

void TestLed::dotPatterns() {
    Sign s;
    const QImage& p = s.led.DotPatterns();
    // 256 patterns of 5 pixels side by side make 1280; 8 rows of 5 pixels make 40.
    QCOMPARE(p.size(), QSize(1280, 40));
    // One cell: a 4 x 4 dot with cut corners, the fifth row and column gap.
    const char* cell[5] = {".XX..", "XXXX.", "XXXX.", ".XX..", "....."};
    const QRgb light = s.led.LightColor().rgb(), dark = s.led.DarkColor().rgb(), gap = s.led.Background().rgb();
    // Pattern v starts at x = 5v and row j at y = 5j. For 0x5A, rows 1, 3, 4 and 6 are lit and the
    // others dark.
    for (int v : {0, 1, 0x5A, 0x80, 0xFF})
        for (int j = 0; j < 8; ++j)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 5; ++x) {
                    const QRgb dot = (v >> j) & 1 ? light : dark;
                    // 'X' pixels take the dot's colour; '.' pixels, including the gap row and
                    // column, take the background.
                    QCOMPARE(p.pixel(5 * v + x, 5 * j + y), cell[y][x] == 'X' ? dot : gap);
                }
}

void TestLed::colourChange() {
    Sign s;
    s.led.RiseIn(kName, 0, TLedScreen::alLeft);
    s.runToEnd();
    s.led.setLightColor(Qt::green);
    s.led.setDarkColor(Qt::darkBlue);
    s.led.setBackground(Qt::gray);
    // Column 1 shows "K" (7F): rows 0 to 6 lit, row 7 unlit.
    const QImage frame = s.led.RenderFrame();
    // x 1, y 16 lies inside column 0's row-3 dot. y 36 is the same column's row-7 dot, and x 4 is
    // that cell's gap column.
    QCOMPARE(frame.pixel(1, 5 * 3 + 1), QColor(Qt::green).rgb());
    QCOMPARE(frame.pixel(1, 5 * 7 + 1), QColor(Qt::darkBlue).rgb());
    QCOMPARE(frame.pixel(4, 5 * 3 + 1), QColor(Qt::gray).rgb());
    // The patterns follow the new colours too: x 1276, y 1 lies inside pattern 255's row-0 dot,
    // which is lit.
    QCOMPARE(s.led.DotPatterns().pixel(5 * 255 + 1, 1), QColor(Qt::green).rgb());
}

void TestLed::paintedFrame() {
    Sign s;
    // The owner is shown so grab() renders the sign as painted.
    s.owner.resize(500, 60);
    s.owner.show();
    s.led.ColumnsDropIn(kName, 0, TLedScreen::alCenter);
    // 77 ticks is 15 whole columns plus 2 ticks into the next, a frame partway through.
    s.ticks(77);
    const QImage frame = s.led.RenderFrame();
    // Each 5-pixel slice of the rendered frame must equal the pattern for that column's byte. The
    // frame is therefore the patterns laid side by side.
    for (int i = 0; i < TLedScreen::DisplayColumns; ++i)
        QCOMPARE(frame.copy(5 * i, 0, 5, 40), s.led.DotPatterns().copy(5 * s.led.Display()[i], 0, 5, 40));
    // Converted to RGB32 so the pixel format does not affect the comparison. The widget must paint
    // exactly RenderFrame's image.
    QCOMPARE(s.led.grab().toImage().convertToFormat(QImage::Format_RGB32), frame);
}

QTEST_MAIN(TestLed)
#include "tst_led.moc"
