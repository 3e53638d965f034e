// The flat check box: press order, mouse and keyboard rules, painting.
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QtEndian>
#include <QtTest>

#include "controls/PCheck.h"
#include "ui/app_start.h"

using kx::TPCheck;
using kx::TPCustomCheck;

namespace {

// A shown, active window, so that focus and shortcuts work as in the program.
class Host : public QWidget {
public:
    // The second button at (200, 80) gives the tests a place to put the focus other than the box
    // under test. Showing the window and making it active lets key events and Alt shortcuts reach
    // their targets.
    Host() {
        resize(320, 120);
        other = new QPushButton(QStringLiteral("Other"), this);
        other->setGeometry(200, 80, 100, 24);
        show();
        QApplication::setActiveWindow(this);
    }
    QPushButton* other;
};

// Converting to RGB32 makes every pixel opaque 0xffRRGGBB, so pixel() values compare directly with
// QColor::rgb().
QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels compare by their RGB value (QColor also compares how it was made).
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y); }

// Whether every opaque pixel of the built-in image `name` shows at (left, top).
bool ShowsImage(const QImage& shot, const QString& name, int left, int top) {
    // A null image counts as not shown. Only fully opaque pixels of the keyed image are compared,
    // so keyed-out areas may show anything, such as the fill or a frame.
    const QImage image = TPCustomCheck::CheckImage(name);
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255 && shot.pixel(left + x, top + y) != image.pixel(x, y)) return false;
    return true;
}

// Scans the rectangle with its right and bottom edges included, because QRect::right() is left +
// width - 1, and stops at the first matching pixel.
bool HasColour(const QImage& img, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) == colour.rgb()) return true;
    return false;
}

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pos) {
    // A release carries no held buttons, while press and double-click carry the button itself,
    // matching what the toolkit sends.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Carries out one step of the little action language of the interaction table.
void Act(Host& host, TPCheck* box, const QString& step) {
    // in (10, 9) lies on the check image of a 97 x 19 box. out (200, 9) lies past the box's right
    // edge, so a release there ends outside the control.
    const QPoint in(10, 9), out(200, 9);
    const auto click = [&](Qt::MouseButton b, QPoint releaseAt) {
        SendMouse(box, QEvent::MouseButtonPress, b, in);
        SendMouse(box, QEvent::MouseButtonRelease, b, releaseAt);
    };
    // What the toolkit delivers for a double click: press, release, double click, release.
    const auto doubleClick = [&](Qt::MouseButton b) {
        click(b, in);
        SendMouse(box, QEvent::MouseButtonDblClick, b, in);
        SendMouse(box, QEvent::MouseButtonRelease, b, in);
    };
    // L, Lout and R are single clicks and DL and DR are double clicks. Enter, Space, x and X go to
    // the box, which then needs the focus. Alt+x goes to the host window so the shortcut must be
    // found from there. Any other step fails the row.
    if (step == "L") click(Qt::LeftButton, in);
    else if (step == "Lout") click(Qt::LeftButton, out);
    else if (step == "R") click(Qt::RightButton, in);
    else if (step == "DL") doubleClick(Qt::LeftButton);
    else if (step == "DR") doubleClick(Qt::RightButton);
    else if (step == "Enter") QTest::keyClick(box, Qt::Key_Return);
    else if (step == "Space") QTest::keyClick(box, Qt::Key_Space);
    else if (step == "x") QTest::keyClick(box, Qt::Key_X, Qt::NoModifier);
    else if (step == "X") QTest::keyClick(box, Qt::Key_X, Qt::ShiftModifier);
    else if (step == "Alt+x") QTest::keyClick(&host, Qt::Key_X, Qt::AltModifier);
    else QFAIL(qPrintable("unknown step " + step));
}

}  // namespace

// log_ gathers "sound:", "down:" and "click:" entries in the order they happen, and init empties
// it before each row.
class TestPCheck : public QObject {
    Q_OBJECT
    QStringList log_;

private slots:
    void initTestCase() {
        // The sound player hook is set once for the whole run. Plays are logged instead of heard,
        // so each row can check where the sound falls among the signals.
        kx::PrepareApplication();
        TPCustomCheck::SetSoundPlayer([this](const QString& name) { log_ << "sound:" + name; });
    }
    void init() { log_.clear(); }

    // Qt runs private slots in declaration order. sharedHotPattern must come before enterAndLeave
    // and transparent, and before any other slot that makes a box hot.
    void builtInAssets_data();
    void builtInAssets();
    void handCursorAndClickSound();
    void defaults();
    void acceleratorChar_data();
    void acceleratorChar();
    void interaction_data();
    void interaction();
    void displayOnlyBox();
    void realSoundPlayerIsHarmless();
    void hintSecondLine_data();
    void hintSecondLine();
    void geometry_data();
    void geometry();
    void frames_data();
    void frames();
    void marks();
    void disabledCheckedShowsNoMark();
    void disabledCaption();
    void focusRectangle_data();
    void focusRectangle();
    void sharedHotPattern();
    void enterAndLeave_data();
    void enterAndLeave();
    void transparent();
};

// Seven mark images and four box images. Only the two Enabled box images, used for a disabled
// control, are expected to be transparent inside.
void TestPCheck::builtInAssets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("insideTransparent");  // the box of a disabled control
    for (const char* n : {"CheckIks", "CheckOk", "CHECKELLI", "CHECKEIKSB", "CHECKIKSG", "CHECKOKG", "CheckOkR"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
    QTest::newRow("Blank") << "Blank" << false;
    QTest::newRow("BlankFlat") << "BlankFlat" << false;
    QTest::newRow("Enabled") << "Enabled" << true;
    QTest::newRow("EnabledFlat") << "EnabledFlat" << true;
}

void TestPCheck::builtInAssets() {
    QFETCH(QString, name);
    QFETCH(bool, insideTransparent);
    // The raw resource must be 16 x 16, have the magenta key at its bottom-left pixel (0, 15), and
    // use between 2 and 16 distinct colours.
    const QImage raw(":/images/check/" + name + ".png");
    QCOMPARE(raw.size(), QSize(16, 16));
    QCOMPARE(raw.pixelColor(0, 15), QColor(255, 0, 255));  // the key
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) colours.insert(raw.pixel(x, y));
    QVERIFY2(colours.size() <= 16, "a 16-colour image");
    QVERIFY(colours.size() >= 2);

    // After keying, the key pixel must have alpha 0. Box images keep an opaque edge at (1, 1).
    // Marks are transparent at (1, 1) and (14, 14), so they never cover the box edge.
    const QImage keyed = TPCustomCheck::CheckImage(name);
    QCOMPARE(qAlpha(keyed.pixel(0, 15)), 0);
    const bool boxImage = name.startsWith("Blank") || name.startsWith("Enabled");
    if (boxImage) {
        QCOMPARE(qAlpha(keyed.pixel(1, 1)), 255);  // the box's edge
        if (insideTransparent)
            QCOMPARE(qAlpha(keyed.pixel(7, 7)), 0);
        else
            QCOMPARE(keyed.pixelColor(7, 7), QColor(Qt::white));
    } else {
        // A mark stays inside the box, whose edge and inside corners show through.
        QCOMPARE(qAlpha(keyed.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(keyed.pixel(14, 14)), 0);
    }
}

void TestPCheck::handCursorAndClickSound() {
    const QImage hand(":/images/handd.png");
    QVERIFY(!hand.isNull());
    QVERIFY(hand.hasAlphaChannel());
    // The finger's tip sits at the top-left corner, where the hot spot is.
    int opaqueInCorner = 0;
    // Counts opaque pixels in the 3 x 3 top-left corner; at least one is needed for the hot spot
    // at (0, 0) to land on the fingertip.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) opaqueInCorner += qAlpha(hand.pixel(x, y)) == 255;
    QVERIFY(opaqueInCorner > 0);

    QFile wav(":/sound/klik.wav");
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray b = wav.readAll();
    QVERIFY(b.size() >= 44);
    // Reads the fixed 44-byte WAV header: format tag at 20, channels at 22, sample rate at 24,
    // bits per sample at 34, the "data" tag at 36 and the data size at 40.
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u16(20), quint16(1));       // PCM
    QCOMPARE(u16(22), quint16(1));       // mono
    QCOMPARE(u32(24), quint32(22050));   // frames per second
    QCOMPARE(u16(34), quint16(16));      // bits per sample
    QCOMPARE(b.mid(36, 4), QByteArray("data"));
    // A 16-bit mono frame is 2 bytes, so frames = data size / 2. The file must be exactly the
    // header plus the data. Any count from 1246 to 1267 frames rounds to 57 ms; 1257 frames, for
    // example, gives 57.007.
    const quint32 frames = u32(40) / 2;
    QCOMPARE(qsizetype(44 + u32(40)), b.size());
    QCOMPARE(qRound(frames * 1000.0 / 22050), 57);  // milliseconds
}

void TestPCheck::defaults() {
    TPCheck box;
    // 97 x 19 is the size the geometry and painting tests below base their pixel positions on.
    QCOMPARE(box.size(), QSize(97, 19));
    QVERIFY(box.TabStop());
    QCOMPARE(box.focusPolicy(), Qt::StrongFocus);
    QVERIFY(!box.Transparent());
    QVERIFY(box.ShowFocused());
    QVERIFY(!box.Flat());
    QCOMPARE(box.Version(), QStringLiteral("Version 1.00"));
    QVERIFY(box.HotTrack());
    QVERIFY(!box.Checked());
    QCOMPARE(box.Alignment(), TPCheck::taRightJustify);
    QCOMPARE(box.ImageType(), TPCheck::igCrossRed);
    QVERIFY(box.ShowHandCursor());
    QVERIFY(box.PlayMusic());
    QCOMPARE(box.Style(), TPCheck::bmNone);
    QCOMPARE(box.ColorSipleMargine(), QColor(0, 0, 255));
    QVERIFY(box.HintSecondLine().isEmpty());
    QCOMPARE(box.HotState(), 0);

    // Whatever it is told, the version text stays.
    box.setVersion(QStringLiteral("Version 2.00"));
    QCOMPARE(box.Version(), QStringLiteral("Version 1.00"));
    box.setVersion(QString());
    QCOMPARE(box.Version(), QStringLiteral("Version 1.00"));

    // Tab stop off keeps the box reachable by mouse only.
    box.setTabStop(false);
    QVERIFY(!box.TabStop());
    QCOMPARE(box.focusPolicy(), Qt::ClickFocus);
}

void TestPCheck::acceleratorChar_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("letter");
    QTest::newRow("first letter") << "&Quit" << "Q";
    QTest::newRow("inside") << "Show &x" << "x";
    QTest::newRow("none") << "Plain" << "";
    // "&&" is a literal ampersand. In "A&&&B" the first pair is literal and the third & marks B. A
    // trailing & has no letter after it, so it gives a null character.
    QTest::newRow("literal ampersand") << "Salt && pepper" << "";
    QTest::newRow("literal then accelerator") << "A&&&B" << "B";
    QTest::newRow("trailing ampersand") << "End&" << "";
}

void TestPCheck::acceleratorChar() {
    QFETCH(QString, caption);
    QFETCH(QString, letter);
    const QChar c = TPCustomCheck::AcceleratorChar(caption);
    // A null character becomes an empty string, so rows with no accelerator compare against "".
    QCOMPARE(c.isNull() ? QString() : QString(c), letter);
}

void TestPCheck::interaction_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("playMusic");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("startFocused");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("checked");
    // focusedAfter records whether the box holds the focus after the steps; it starts on the
    // host's other button unless startFocused is set.
    QTest::addColumn<bool>("focusedAfter");

    // "Show &x" makes x the accelerator used by the key rows.
    const QString cap = QStringLiteral("Show &x");
    const QStringList none;
    // Events: sound:<name>, down:<Checked as the handler saw it>, click:<Checked>.
    QTest::newRow("left click: inverts, sound, then down, then click")
        << true << true << cap << false << QStringList{"L"} << QStringList{"sound:klik", "down:1", "click:1"} << true << true;
    QTest::newRow("left click without sound")
        << true << false << cap << false << QStringList{"L"} << QStringList{"down:1", "click:1"} << true << true;
    // The second click logs down:0, so the state is inverted before OnMouseDown is emitted on
    // every press.
    QTest::newRow("two clicks")
        << true << false << cap << false << QStringList{"L", "L"} << QStringList{"down:1", "click:1", "down:0", "click:0"} << false << true;
    // The press has already inverted the state and played the sound, so a release outside only
    // withholds OnClick.
    QTest::newRow("released outside: no click")
        << true << true << cap << false << QStringList{"Lout"} << QStringList{"sound:klik", "down:1"} << true << true;
    // A right click neither changes the state nor takes the focus, unlike a left click, which
    // focuses an unfocused box.
    QTest::newRow("right click: nothing")
        << true << true << cap << false << QStringList{"R"} << none << false << false;
    QTest::newRow("right double click: nothing")
        << true << true << cap << false << QStringList{"DR"} << none << false << false;
    QTest::newRow("disabled: no mouse, no accelerator")
        << false << true << cap << false << QStringList{"L", "DL", "Alt+x"} << none << false << false;
    // The double-click event counts as a second press with its own sound, inversion and click.
    QTest::newRow("double click: inverts twice, clicks twice")
        << true << true << cap << false << QStringList{"DL"}
        << QStringList{"sound:klik", "down:1", "click:1", "sound:klik", "down:0", "click:0"} << false << true;
    QTest::newRow("Enter: click, no change")
        << true << true << cap << true << QStringList{"Enter"} << QStringList{"click:0"} << false << true;
    QTest::newRow("space: nothing")
        << true << true << cap << true << QStringList{"Space"} << none << false << true;
    QTest::newRow("accelerator letter: click first, then inverts, no sound")
        << true << true << cap << true << QStringList{"x"} << QStringList{"click:0"} << true << true;
    QTest::newRow("accelerator letter in upper case")
        << true << true << cap << true << QStringList{"X"} << QStringList{"click:0"} << true << true;
    QTest::newRow("Alt+accelerator from elsewhere takes the focus")
        << true << true << cap << false << QStringList{"Alt+x"} << QStringList{"click:0"} << true << true;
    QTest::newRow("letter without accelerator")
        << true << true << QStringLiteral("Show x") << true << QStringList{"x", "Alt+x"} << none << false << true;
    QTest::newRow("literal ampersand is no accelerator")
        << true << true << QStringLiteral("a&&x") << true << QStringList{"x", "Alt+x"} << none << false << true;
}

// A failing QCOMPARE inside the OnMouseDown handler is recorded as a failure of the row, so a down
// signal for any other button fails it.
void TestPCheck::interaction() {
    QFETCH(bool, enabled);
    QFETCH(bool, playMusic);
    QFETCH(QString, caption);
    QFETCH(bool, startFocused);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);
    QFETCH(bool, checked);
    QFETCH(bool, focusedAfter);

    Host host;
    // The box is a child of host, so it is deleted with host at the end of the row.
    auto* box = new TPCheck(&host);
    box->setCaption(caption);
    box->setPlayMusic(playMusic);
    box->setEnabled(enabled);
    box->show();
    connect(box, &TPCheck::OnMouseDown, this, [&](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        QCOMPARE(b, Qt::LeftButton);
        log_ << QStringLiteral("down:%1").arg(int(box->Checked()));
    });
    connect(box, &TPCheck::OnClick, this, [&] { log_ << QStringLiteral("click:%1").arg(int(box->Checked())); });
    if (startFocused) box->setFocus(); else host.other->setFocus();
    // Confirms the chosen focus actually took, which needs the active Host window, before any key
    // step runs.
    QCOMPARE(box->hasFocus(), startFocused);

    for (const QString& step : steps) Act(host, box, step);
    // The whole event order is compared only after every step has run.
    QCOMPARE(log_, events);
    QCOMPARE(box->Checked(), checked);
    QCOMPARE(box->hasFocus(), focusedAfter);
}

void TestPCheck::displayOnlyBox() {
    // A handler that inverts the state back makes a box the user cannot change.
    Host host;
    auto* box = new TPCheck(&host);
    auto* untouched = new TPCheck(&host);
    // Both boxes start with the same caption and checked state. Focus painting is off so the
    // clicked box's focus rectangle cannot make its grab differ.
    for (TPCheck* b : {box, untouched}) {
        b->setCaption(QStringLiteral("Read-only"));
        b->setChecked(true);
        b->setShowFocused(false);
        b->show();
    }
    untouched->move(0, 30);
    // The handler sees the state already inverted (down:0 from checked) and flips it back, so
    // after the click and the double click, three presses in all, the box is still checked.
    connect(box, &TPCheck::OnMouseDown, this, [&] {
        log_ << QStringLiteral("down:%1").arg(int(box->Checked()));
        box->setChecked(!box->Checked());
    });
    Act(host, box, "L");
    Act(host, box, "DL");
    QCOMPARE(log_, (QStringList{"sound:klik", "down:0", "sound:klik", "down:0", "sound:klik", "down:0"}));
    QVERIFY(box->Checked());
    // Equal grabs show the box is painted exactly like one that was never touched.
    QCOMPARE(Grab(box), Grab(untouched));
}

void TestPCheck::realSoundPlayerIsHarmless() {
    // The embedded click through the real audio path (silent here, without a
    // device): the press still goes through in order and nothing blocks.
    TPCustomCheck::SetSoundPlayer(nullptr);
    Host host;
    auto* box = new TPCheck(&host);
    box->show();
    connect(box, &TPCheck::OnMouseDown, this, [&] { log_ << QStringLiteral("down:%1").arg(int(box->Checked())); });
    Act(host, box, "L");
    Act(host, box, "L");
    // Asking for a sound name that does not exist must return without blocking or throwing.
    TPCustomCheck::PlayClickSound(QStringLiteral("no such sound"));
    // The logging player is put back before the checks, because a failing check would end the test
    // early and leave later tests without it.
    TPCustomCheck::SetSoundPlayer([this](const QString& name) { log_ << "sound:" + name; });
    QCOMPARE(log_, (QStringList{"down:1", "down:0"}));
    QVERIFY(!box->Checked());
}

void TestPCheck::hintSecondLine_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");
    // Hint and second line are joined with a carriage return. An empty hint stays empty, and an
    // empty second line leaves the hint as it was.
    QTest::newRow("joined by a carriage return") << "a" << "x" << "a\rx";
    QTest::newRow("no hint: unchanged") << "" << "x" << "";
    QTest::newRow("empty second line: unchanged") << "a" << "" << "a";
}

void TestPCheck::hintSecondLine() {
    QFETCH(QString, hint);
    QFETCH(QString, second);
    QFETCH(QString, expected);
    TPCheck box;
    box.setToolTip(hint);
    // The tooltip is set first and the second line after it. HintSecondLine still returns the
    // second line by itself.
    box.setHintSecondLine(second);
    QCOMPARE(box.toolTip(), expected);
    QCOMPARE(box.HintSecondLine(), second);
}

void TestPCheck::geometry_data() {
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<int>("captionLeft");
    QTest::addColumn<int>("boxLeft");
    QTest::addColumn<int>("boxTop");
    // 97 x 19 box: without a frame DrawArea is 0..96 (right edge 97), with one 1..95 (right edge 96).
    QTest::newRow("caption right of the box") << int(TPCheck::taRightJustify) << int(TPCheck::bmNone) << false << 22 << 2 << 1;
    QTest::newRow("caption left, box 18 before the right edge") << int(TPCheck::taLeftJustify) << int(TPCheck::bmNone) << false << 2 << 79 << 1;
    QTest::newRow("flat, caption left") << int(TPCheck::taLeftJustify) << int(TPCheck::bmNone) << true << 2 << 79 << 1;
    QTest::newRow("framed, caption right") << int(TPCheck::taRightJustify) << int(TPCheck::bmSimple) << false << 23 << 3 << 1;
    QTest::newRow("framed, caption left") << int(TPCheck::taLeftJustify) << int(TPCheck::bmRaised) << true << 3 << 78 << 1;
}

void TestPCheck::geometry() {
    QFETCH(int, alignment);
    QFETCH(int, style);
    QFETCH(bool, flat);
    QFETCH(int, captionLeft);
    QFETCH(int, boxLeft);
    QFETCH(int, boxTop);
    TPCheck box;
    box.setCaption(QStringLiteral("Caption"));
    box.setAlignment(TPCheck::TLeft(alignment));
    box.setStyle(TPCheck::TMargine(style));
    box.setFlat(flat);
    // Grabbing paints the box, which places CaptionRect before it is read.
    const QImage shot = Grab(&box);
    QCOMPARE(box.CaptionRect().left(), captionLeft);
    const QFontMetrics fm(box.font());
    // The caption is centred vertically in DrawRect with integer division, so an odd leftover
    // pixel goes below the text.
    QCOMPARE(box.CaptionRect().top(), box.DrawRect().top() + (box.DrawRect().height() - fm.height()) / 2);
    QVERIFY(ShowsImage(shot, flat ? "BlankFlat" : "Blank", boxLeft, boxTop));
}

void TestPCheck::frames_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("simpleColour");  // invalid: keep the default
    QTest::addColumn<QString>("topLeft");      // colour names: "shadow", "highlight", "simple"
    QTest::addColumn<QString>("bottomRight");
    // An invalid colour in the first row means the setter is not called, so the default colour is
    // checked.
    QTest::newRow("simple, default colour") << int(TPCheck::bmSimple) << QColor() << "simple" << "simple";
    QTest::newRow("simple, own colour") << int(TPCheck::bmSimple) << QColor(Qt::red) << "simple" << "simple";
    QTest::newRow("lowered") << int(TPCheck::bmLowered) << QColor() << "shadow" << "highlight";
    QTest::newRow("raised") << int(TPCheck::bmRaised) << QColor() << "highlight" << "shadow";
}

void TestPCheck::frames() {
    QFETCH(int, style);
    QFETCH(QColor, simpleColour);
    QFETCH(QString, topLeft);
    QFETCH(QString, bottomRight);
    TPCheck box;
    box.setStyle(TPCheck::TMargine(style));
    if (simpleColour.isValid()) box.setColorSipleMargine(simpleColour);
    const QImage shot = Grab(&box);
    const QPalette& pal = box.palette();
    const auto colour = [&](const QString& n) {
        if (n == "shadow") return pal.color(QPalette::Normal, QPalette::Dark);
        if (n == "highlight") return pal.color(QPalette::Normal, QPalette::Light);
        return simpleColour.isValid() ? simpleColour : QColor(0, 0, 255);  // the default is pure blue
    };
    const QColor tl = colour(topLeft), br = colour(bottomRight);
    // Top and left edges use the top-left colour, bottom and right edges the bottom-right one. The
    // loops leave out the corners (96, 0) and (0, 18), where the two colours meet.
    for (int x = 0; x < 96; ++x) QCOMPARE(At(shot, x, 0), tl.rgb());
    for (int y = 0; y < 18; ++y) QCOMPARE(At(shot, 0, y), tl.rgb());
    for (int x = 1; x < 97; ++x) QCOMPARE(At(shot, x, 18), br.rgb());
    for (int y = 1; y < 19; ++y) QCOMPARE(At(shot, 96, y), br.rgb());
    // Everything inside moves in by one pixel.
    QCOMPARE(box.DrawRect(), QRect(1, 1, 95, 17));
    QCOMPARE(At(shot, 1, 1), box.Color().rgb());
    QCOMPARE(At(shot, 95, 17), box.Color().rgb());
}

void TestPCheck::marks() {
    // Each mark type draws its own image over the box.
    const QHash<int, QString> images{{TPCheck::igCrossRed, "CheckIks"},   {TPCheck::igHookBlue, "CheckOk"},
                                     {TPCheck::igCirce, "CHECKELLI"},     {TPCheck::igCrossBlue, "CHECKEIKSB"},
                                     {TPCheck::igCrossGreen, "CHECKIKSG"}, {TPCheck::igHookLime, "CHECKOKG"},
                                     {TPCheck::igHookRed, "CheckOkR"}};
    // For each mark type the image must appear at (2, 1) once checked, and must not appear while
    // unchecked.
    for (auto it = images.begin(); it != images.end(); ++it) {
        TPCheck box;
        box.setImageType(TPCheck::TImageType(it.key()));
        const QImage unchecked = Grab(&box);
        box.setChecked(true);
        const QImage checked = Grab(&box);
        QVERIFY2(ShowsImage(checked, it.value(), 2, 1), qPrintable(it.value()));
        QVERIFY(!ShowsImage(unchecked, it.value(), 2, 1));
    }
}

void TestPCheck::disabledCheckedShowsNoMark() {
    for (bool flat : {false, true}) {
        TPCheck box;
        box.setCaption(QStringLiteral("Disabled"));
        box.setFlat(flat);
        box.setEnabled(false);
        const QImage unchecked = Grab(&box);
        box.setChecked(true);
        const QImage checked = Grab(&box);
        // A disabled box paints the same checked or not, so no mark is drawn.
        QCOMPARE(checked, unchecked);
        // The disabled box lets the fill colour show inside.
        QVERIFY(ShowsImage(checked, flat ? "EnabledFlat" : "Enabled", 2, 1));
        // (9, 8) lies inside the box, where the Enabled images are transparent, so it shows the
        // fill colour.
        QCOMPARE(At(checked, 9, 8), box.Color().rgb());
        box.setEnabled(true);
        // Enabling the box again must change its painting, so the disabled look is not also the
        // enabled one.
        QVERIFY(Grab(&box) != checked);
    }
}

void TestPCheck::disabledCaption() {
    TPCheck box;
    QFont f = box.font();
    // With antialiasing off, glyph pixels take exact palette colours that the searches below can
    // match.
    f.setStyleStrategy(QFont::NoAntialias);  // exact colours
    box.setFont(f);
    box.setCaption(QStringLiteral("HHHH"));
    const QPalette& pal = box.palette();
    const QColor text = pal.color(QPalette::Normal, QPalette::WindowText);
    const QColor highlight = pal.color(QPalette::Normal, QPalette::Light);
    const QColor shadow = pal.color(QPalette::Normal, QPalette::Dark);
    // Highlight and shadow must differ from the fill colour, otherwise background pixels would
    // count as matches.
    QVERIFY(highlight != box.Color() && shadow != box.Color());

    QImage shot = Grab(&box);
    // The area is widened by one pixel right and down to include the highlight edge drawn below
    // and to the right of each letter.
    const QRect area = box.CaptionRect().adjusted(0, 0, 1, 1);
    QVERIFY(HasColour(shot, area, text));
    QVERIFY(!HasColour(shot, area, shadow));

    box.setEnabled(false);
    shot = Grab(&box);
    QVERIFY(!HasColour(shot, area, text));
    // Shadow-coloured letters with a highlight edge one pixel below right.
    int edges = 0;
    // Loops stop one short of right() and bottom(), so x + 1 and y + 1 stay inside the area.
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            if (At(shot, x, y) == shadow.rgb() && At(shot, x + 1, y + 1) == highlight.rgb()) ++edges;
    QVERIFY(edges > 0);
    QVERIFY(HasColour(shot, area, shadow));
}

void TestPCheck::focusRectangle_data() {
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("showFocused");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("focused") << true << true << true;
    QTest::newRow("focused, ShowFocused off") << true << false << false;
    QTest::newRow("not focused") << false << true << false;
}

void TestPCheck::focusRectangle() {
    QFETCH(bool, focused);
    QFETCH(bool, showFocused);
    QFETCH(bool, drawn);
    Host host;
    auto* box = new TPCheck(&host);
    box->setCaption(QStringLiteral("&Focus"));
    box->setShowFocused(showFocused);
    box->show();
    if (focused) box->setFocus(); else host.other->setFocus();
    const QImage shot = Grab(box);
    const QRect cap = box->CaptionRect();
    const QFontMetrics fm(box->font());
    // The expected right end of the dotted line: the caption's width without the & plus 3. For
    // example, a caption at 22 that is 30 px wide gives 55.
    const int right = cap.left() + fm.horizontalAdvance("&Focus") - fm.horizontalAdvance('&') + 3;
    const QColor text = box->palette().color(QPalette::Normal, QPalette::WindowText);
    // The dotted line one pixel above the caption, from x - 1 to x + w - a + 3.
    const QRect above(cap.left() - 1, cap.top() - 1, right - cap.left() + 2, 1);
    QCOMPARE(HasColour(shot, above, text), drawn);
    if (drawn) {
        QCOMPARE(At(shot, cap.left() - 1, cap.top() - 1), text.rgb());
        QCOMPARE(At(shot, cap.left(), cap.top() - 1), box->Color().rgb());  // dotted
        // No text colour may appear to the right of that end anywhere in the box's full 19-pixel
        // height.
        QVERIFY(!HasColour(shot, QRect(right + 1, 0, 97 - right - 1, 19), text));
    }
}

void TestPCheck::sharedHotPattern() {
    // This must be the first test that makes a box hot: the pattern is made once.
    QVERIFY(TPCustomCheck::HotPattern() == nullptr);
    Host host;
    auto* first = new TPCheck(&host);
    auto* second = new TPCheck(&host);
    first->setColor(QColor(200, 50, 50));
    second->setColor(QColor(50, 200, 50));
    second->move(0, 30);
    first->show();
    second->show();
    QList<QImage> shots;
    for (TPCheck* b : {first, second}) {
        // Enter events are sent directly, so the boxes turn hot without moving the real mouse.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(b, &enter);
        QCOMPARE(b->HotState(), 1);
        shots << Grab(b);
    }
    const QImage* pattern = TPCustomCheck::HotPattern();
    QVERIFY(pattern);
    QCOMPARE(pattern->size(), QSize(8, 8));
    const QColor highlight = first->palette().color(QPalette::Normal, QPalette::Light);
    // The pattern is an 8 x 8 checkerboard: highlight where x and y have the same parity, the
    // first box's colour elsewhere.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(pattern->pixel(x, y), (x % 2 == y % 2 ? highlight : QColor(200, 50, 50)).rgb());
    // Both boxes show that one pattern, the second in the first one's colour.
    for (const QImage& shot : shots) {
        // Both shots are tiled from the box origin: (80, 2) has even x and y and shows highlight,
        // (81, 2) shows red, (81, 3) shows highlight. That holds for the second box too, whose own
        // colour is green.
        QCOMPARE(At(shot, 80, 2), highlight.rgb());
        QCOMPARE(At(shot, 81, 2), QColor(200, 50, 50).rgb());
        QCOMPARE(At(shot, 81, 3), highlight.rgb());
    }
}

void TestPCheck::enterAndLeave_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hotTrack");
    QTest::addColumn<bool>("handCursor");
    QTest::addColumn<int>("hotWhileOver");
    QTest::addColumn<int>("signalsPerPass");
    // Hot tracking affects only HotState. The enter and exit signals still fire without it, but
    // not on a disabled box.
    QTest::newRow("defaults") << true << true << true << 1 << 1;
    QTest::newRow("no hot tracking") << true << false << true << 0 << 1;
    QTest::newRow("no hand cursor") << true << true << false << 1 << 1;
    QTest::newRow("disabled") << false << true << true << 0 << 0;
}

void TestPCheck::enterAndLeave() {
    QFETCH(bool, enabled);
    QFETCH(bool, hotTrack);
    QFETCH(bool, handCursor);
    QFETCH(int, hotWhileOver);
    QFETCH(int, signalsPerPass);
    Host host;
    auto* box = new TPCheck(&host);
    QFont f = box->font();
    f.setStyleStrategy(QFont::NoAntialias);
    box->setFont(f);
    box->setCaption(QStringLiteral("HHHH"));
    box->setHotTrack(hotTrack);
    box->setShowHandCursor(handCursor);
    box->setEnabled(enabled);
    box->show();
    int entered = 0, exited = 0;
    connect(box, &TPCheck::OnMouseEnter, this, [&] { ++entered; });
    connect(box, &TPCheck::OnMouseExit, this, [&] { ++exited; });

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(box, &enter);
    QCOMPARE(box->HotState(), hotWhileOver);
    QCOMPARE(entered, signalsPerPass);
    const bool handShown = enabled && handCursor;
    // The hand shows only on an enabled box with the hand cursor on. It is set as a bitmap cursor
    // whose hot spot is its top-left pixel.
    QCOMPARE(box->testAttribute(Qt::WA_SetCursor), handShown);
    if (handShown) {
        QCOMPARE(box->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(box->cursor().hotSpot(), QPoint(0, 0));
    }
    const QColor blue(0, 0, 255);
    const QImage over = Grab(box);  // paints, which places CaptionRect
    // Blue in the caption area appears only while the box is hot.
    QCOMPARE(HasColour(over, box->CaptionRect(), blue), hotWhileOver == 1);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    QCOMPARE(box->HotState(), 0);
    QCOMPARE(exited, signalsPerPass);
    // Leaving unsets the widget's own cursor, which clears WA_SetCursor.
    QVERIFY(!box->testAttribute(Qt::WA_SetCursor));
    const QImage left = Grab(box);
    QVERIFY(!HasColour(left, box->CaptionRect(), blue));

    // Disabled while the mouse is over it: the highlight and hand go at once.
    if (enabled) {
        QApplication::sendEvent(box, &enter);
        box->setEnabled(false);
        // Disabling the box clears the hot state and cursor without any Leave event.
        QCOMPARE(box->HotState(), 0);
        QVERIFY(!box->testAttribute(Qt::WA_SetCursor));
    }
}

void TestPCheck::transparent() {
    // A parent that paints its own content: a red field.
    class Painted : public QWidget {
    protected:
        // Fills the parent with red (220, 0, 0), a colour the box itself never paints.
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(220, 0, 0)); }
    };
    Painted parent;
    parent.resize(200, 60);
    auto* box = new TPCheck(&parent);
    box->move(10, 10);
    box->setCaption(QStringLiteral("Ab"));
    box->setStyle(TPCheck::bmSimple);
    // Before transparency is turned on, the point (90, 9) inside the frame shows the box's fill
    // colour.
    QCOMPARE(At(Grab(box), 90, 9), box->Color().rgb());
    box->setTransparent(true);
    const QImage shot = Grab(box);
    QCOMPARE(At(shot, 90, 9), QColor(220, 0, 0).rgb());  // the parent shows through
    QCOMPARE(At(shot, 0, 0), QColor(0, 0, 255).rgb());   // the frame stays
    // The Blank image sits at (3, 1) because the simple frame moves the box in by one pixel.
    QVERIFY(ShowsImage(shot, "Blank", 3, 1));
    // Only what lies inside the parent is taken from it.
    box->move(150, 10);
    const QImage cut = Grab(box);
    QCOMPARE(At(cut, 40, 9), QColor(220, 0, 0).rgb());
    QCOMPARE(At(cut, 70, 9), box->Color().rgb());
}

// QTEST_MAIN supplies main, creating the application object the widgets need before running the
// slots.
QTEST_MAIN(TestPCheck)
#include "tst_pcheck.moc"
