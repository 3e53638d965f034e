// The about window: its controls, the system lines and their formats, the
// LED cycle over showing, closing and reopening, the logo's web page and the
// fading notice line. Timers and LED ticks are driven by hand.
#include <QEnterEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QtTest>

#include "controls/LedScreen.h"
#include "platform/url.h"
#include "ui/about_form.h"
#include "ui/app_start.h"
#include "ui/fade_label.h"
#include "ui/skinned_frame.h"

using kx::Taboutt;
using kx::TLedScreen;
using Frame = TLedScreen::DisplayColumnsArray;

namespace {

// 1 day, 3 hours, 46 minutes and 40 seconds.
constexpr std::uint64_t kUptime = ((24 + 3) * 3600 + 46 * 60 + 40) * 1000ULL + 250;

void UseFixedFacts(Taboutt& a) {
    a.Facts.kernel = [] { return kx::ParseKernelRelease("Linux", "6.1.0-18-amd64"); };
    a.Facts.product = [] { return kx::OsProduct{"Debian GNU/Linux 12 (bookworm)", ""}; };
    a.Facts.memory = [] { return kx::MemoryFacts{8ULL << 30, 1ULL << 20}; };
    a.Facts.uptimeMilliseconds = [] { return kUptime; };
}

Frame Masked(const Frame& f, std::uint8_t mask) {
    Frame out;
    for (std::size_t i = 0; i < f.size(); ++i) out[i] = f[i] & mask;
    return out;
}

// "Kestrix" centred, at rest.
Frame Rest() {
    QWidget owner;
    TLedScreen led(&owner);
    led.RiseIn(QStringLiteral("Kestrix"), 0, TLedScreen::alCenter);
    while (led.EffectRunning()) led.Tick();
    return led.Display();
}

// The top row of `f` moved `by` columns (right when positive), the other rows
// as `others` leaves them.
Frame TopRowMoved(const Frame& f, int by, std::uint8_t others) {
    Frame out = Masked(f, others);
    for (int i = 0; i < int(f.size()); ++i) {
        const int from = i - by;
        if (from >= 0 && from < int(f.size())) out[i] |= f[from] & 0x01;
    }
    return out;
}

// Drives the window's LED by hand and tells the running effect by its frames.
struct Sign {
    TLedScreen& led;
    void ticks(int n) {
        for (int i = 0; i < n; ++i) led.Tick();
    }
    // The top row comes in from the left, alone: RowsInFromLeft.
    bool rowsInFromLeft() {
        ticks(15);
        const bool halfway = led.Display() == TopRowMoved(Rest(), -45, 0x00);
        ticks(15);
        return halfway && led.Display() == Masked(Rest(), 0x01);
    }
    // The top row leaves to the right, alone: RowsOutRight.
    bool rowsOutRight() {
        ticks(15);
        const bool halfway = led.Display() == TopRowMoved(Rest(), 45, 0xFE);
        ticks(15);
        return halfway && led.Display() == Masked(Rest(), 0xFE);
    }
    // The first column alone has dropped into place: ColumnsDropIn.
    bool columnsDropIn() {
        ticks(5);
        Frame first{};
        first[25] = Rest()[25];
        return led.Display() == first;
    }
};

}  // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controls();
    void systemLines();
    void ledCycle();
    void closeOnlyHides();
    void logoOpensWebPage_data();
    void logoOpensWebPage();
    void noticeLineFades();
};

void TestAbout::initTestCase() {
    kx::PrepareApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestAbout::controls() {
    Taboutt a;
    QCOMPARE(kx::aboutt, &a);
    QCOMPARE(a.size(), QSize(499, 287));
    QVERIFY(a.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(a.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(a.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(a.windowTitle(), QStringLiteral("About Kestrix by Varno"));
    QCOMPARE(a.Label3->text(), QStringLiteral("About Kestrix by Varno"));
    const struct {
        QWidget* w;
        QRect at;
    } places[] = {
        {a.Image1, {24, 98, 445, 123}}, {a.Image3, {26, 58, 450, 52}},     {a.Led, {21, 28, 461, 40}},
        {a.os, {23, 239, 452, 13}},     {a.PhysMem, {23, 254, 452, 13}},   {a.uptimeL, {25, 268, 452, 13}},
        {a.DIBContainer1, {46, 208, 417, 19}}, {a.DIBFadeLabel1, {2, 4, 413, 17}},
    };
    for (const auto& p : places) QCOMPARE(p.w->geometry(), p.at);
    // Our own pictures, at their full size.
    QCOMPARE(a.Image1->pixmap().size(), QSize(445, 123));
    QCOMPARE(a.Image3->pixmap().size(), QSize(450, 52));
    QCOMPARE(a.Image1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(a.Led->LightColor(), QColor(0, 255, 0));
    QCOMPARE(a.Led->DarkColor(), QColor(Qt::black));
    QCOMPARE(a.Led->Background(), QColor(Qt::black));
    // The logo lies under the frame, the banner over it, and the LED sign
    // and the notice line over all pictures.
    const QObjectList& order = a.children();
    QCOMPARE(a.Label3, a.Frame->caption());
    QVERIFY(order.indexOf(a.Image1) < order.indexOf(a.Frame->part(kx::FramePart::TR)));
    QVERIFY(order.indexOf(a.Label3) < order.indexOf(a.Image3));
    QVERIFY(order.indexOf(a.Image3) < order.indexOf(a.Led));
    QVERIFY(order.indexOf(a.Image1) < order.indexOf(a.DIBContainer1));
    for (QTimer* t : {a.Timer, a.phmem, a.Timer1}) QVERIFY(!t->isActive());  // off until shown
    QCOMPARE(a.Timer->interval(), 1000);
    QCOMPARE(a.phmem->interval(), 1000);
    QCOMPARE(a.Timer1->interval(), 2000);
}

void TestAbout::systemLines() {
    Taboutt a;
    UseFixedFacts(a);
    a.show();
    a.Led->Timer()->stop();
    QCOMPARE(a.os->text(), QStringLiteral("OS: Linux 6.1 (Build 0: 18-amd64) - Debian GNU/Linux 12 (bookworm) "));
    QCOMPARE(a.PhysMem->text(), QStringLiteral("Total Physical Memory: 8,388,608 KB     Available: 1,024 KB"));
    QCOMPARE(a.uptimeL->text(), QStringLiteral("REFRESHING"));
    for (QTimer* t : {a.Timer, a.phmem, a.Timer1}) QVERIFY(t->isActive());
    // The first ticks, a second later.
    a.TimerTimer();
    a.phmemTimer();
    QCOMPARE(a.uptimeL->text(), QStringLiteral("Linux has been running for: 1 days 3 hours 46 minutes 40 seconds"));
    QCOMPARE(a.PhysMem->text(), QStringLiteral("Total phisycal memory: 8,388,608 KB     Available: 1,024 KB"));
    // Centred on the screen.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(a.pos(), QPoint(screen.width() / 2 - 499 / 2, screen.height() / 2 - 287 / 2));
}

void TestAbout::ledCycle() {
    kx::LedStage = 0;
    Taboutt a;
    UseFixedFacts(a);
    a.show();
    a.Led->Timer()->stop();
    Sign s{*a.Led};
    // First showing: RowsInFromLeft, and RowsOutRight two seconds later,
    // before RowsInFromLeft has ended (whose end then never comes).
    QVERIFY(s.rowsInFromLeft());
    s.ticks(170);
    QVERIFY(a.Timer1->isActive());
    a.Timer1Timer();
    QVERIFY(!a.Timer1->isActive());
    QVERIFY(s.rowsOutRight());
    s.ticks(210);
    QCOMPARE(kx::LedStage, 1);  // its end started ColumnsDropIn
    QVERIFY(s.columnsDropIn());
    s.ticks(195);
    // ColumnsDropIn has ended: the name stands still while Timer1 runs.
    QCOMPARE(kx::LedStage, 2);
    QVERIFY(a.Timer1->isActive());
    QVERIFY(!a.Led->EffectRunning());
    QCOMPARE(a.Led->Display(), Rest());
    a.Timer1Timer();
    QVERIFY(s.rowsOutRight());
    s.ticks(210);
    QCOMPARE(kx::LedStage, 1);
    QVERIFY(s.columnsDropIn());
    // Closed in the middle of ColumnsDropIn and opened again: RowsInFromLeft
    // starts over, and LedStage stays where it was.
    a.close();
    s.ticks(20);
    a.show();
    QCOMPARE(kx::LedStage, 1);
    QVERIFY(a.Timer1->isActive());
    QVERIFY(s.rowsInFromLeft());
    s.ticks(210);
    // With LedStage 1 its end begins the pause at once.
    QCOMPARE(kx::LedStage, 2);
    QVERIFY(!a.Led->EffectRunning());
    QCOMPARE(a.Led->Display(), Rest());
}

void TestAbout::closeOnlyHides() {
    Taboutt a;
    UseFixedFacts(a);
    a.show();
    a.Led->Timer()->stop();
    a.TimerTimer();
    // The frame's close button: hover look, then a click on it.
    QTest::mouseMove(a.Frame->part(kx::FramePart::xn), QPoint(9, 9));
    QTest::mouseClick(a.Frame->part(kx::FramePart::xs), Qt::LeftButton, {}, QPoint(9, 9));
    QVERIFY(a.isHidden());
    QCOMPARE(kx::aboutt, &a);
    for (QTimer* t : {a.Timer, a.phmem}) QVERIFY(t->isActive());  // they go on while hidden
    a.phmemTimer();
    a.show();
    // Shown again: the lines are filled anew; the uptime keeps its last text.
    QVERIFY(a.PhysMem->text().startsWith(QStringLiteral("Total Physical Memory: ")));
    QVERIFY(a.uptimeL->text().startsWith(QStringLiteral("Linux has been running for: ")));
}

void TestAbout::logoOpensWebPage_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestAbout::logoOpensWebPage() {
    QFETCH(Qt::MouseButton, button);
    QStringList opened;
    kx::SetUrlOpener([&](const QString& url) {
        opened << url;
        return true;
    });
    Taboutt a;
    a.show();
    QTest::mousePress(a.Image1, button);
    kx::SetUrlOpener(nullptr);
    QCOMPARE(opened, QStringList{QString::fromLatin1(kx::kProductWebPage)});
    QVERIFY(kx::IsWebAddress(opened.first()));
}

void TestAbout::noticeLineFades() {
    Taboutt a;
    kx::TFadeLabel& label = *a.DIBFadeLabel1;
    QVERIFY(!label.Caption().isEmpty());
    QCOMPARE(label.FrameCount(), 100);
    QCOMPARE(label.FrameInterval(), 10);
    QCOMPARE(label.CurrentColor(), QColor(Qt::blue));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&label, &enter);
    QVERIFY(label.Timer()->isActive());
    for (int i = 0; i < 50; ++i) label.Tick();
    const QColor half = label.CurrentColor();  // between blue and yellow
    QVERIFY(half.red() > 100 && half.red() < 155);
    QVERIFY(half.blue() > 100 && half.blue() < 155);
    for (int i = 0; i < 50; ++i) label.Tick();
    QCOMPARE(label.CurrentColor(), QColor(Qt::yellow));
    QVERIFY(!label.Timer()->isActive());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    for (int i = 0; i < 100; ++i) label.Tick();
    QCOMPARE(label.CurrentColor(), QColor(Qt::blue));
    QVERIFY(!label.Fading());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
