// The about window: its controls, the system lines and their formats, the
// LED cycle over showing, closing and reopening, the logo's web page and the
// fading notice line. Timers and LED ticks are driven by hand.
#include <QEnterEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QtTest>

#include "controls/LedScreen.h"
#include "kx_test_env.h"
#include "platform/url.h"
#include "ui/about_form.h"
#include "ui/app_start.h"
#include "ui/fade_label.h"
#include "ui/skinned_frame.h"

using kx::AboutWindow;
using kx::TLedScreen;
using kxtest::Child;
using kxtest::Fire;
using Frame = TLedScreen::DisplayColumnsArray;

namespace {

// 1 day, 3 hours, 46 minutes and 40 seconds.
constexpr std::uint64_t kUptime = ((24 + 3) * 3600 + 46 * 60 + 40) * 1000ULL + 250;

void UseFixedFacts(AboutWindow& a) {
    AboutWindow::SystemFacts facts;
    facts.kernel = [] { return kx::ParseKernelRelease("Linux", "6.1.0-18-amd64"); };
    facts.product = [] { return kx::OsProduct{"Debian GNU/Linux 12 (bookworm)", ""}; };
    facts.memory = [] { return kx::MemoryFacts{8ULL << 30, 1ULL << 20}; };
    facts.uptimeMilliseconds = [] { return kUptime; };
    a.setSystemFacts(facts);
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
    AboutWindow a;
    QCOMPARE(a.size(), QSize(499, 287));
    QVERIFY(a.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(a.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(a.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(a.windowTitle(), QStringLiteral("About Kestrix by Varno"));
    QCOMPARE(a.frame()->caption()->text(), QStringLiteral("About Kestrix by Varno"));
    const struct {
        QWidget* w;
        QRect at;
    } places[] = {
        {Child<QLabel>(a, "logoPicture"), {24, 98, 445, 123}},
        {Child<QLabel>(a, "bannerPicture"), {26, 58, 450, 52}},
        {Child<kx::TLedScreen>(a, "ledSign"), {21, 28, 461, 40}},
        {Child<QLabel>(a, "systemLine"), {23, 239, 452, 13}},
        {Child<QLabel>(a, "memoryLine"), {23, 254, 452, 13}},
        {Child<QLabel>(a, "uptimeLine"), {25, 268, 452, 13}},
        {Child<QWidget>(a, "noticeContainer"), {46, 208, 417, 19}},
        {Child<kx::TFadeLabel>(a, "noticeLabel"), {2, 4, 413, 17}},
    };
    for (const auto& p : places) QCOMPARE(p.w->geometry(), p.at);
    // Our own pictures, at their full size.
    QCOMPARE(Child<QLabel>(a, "logoPicture")->pixmap().size(), QSize(445, 123));
    QCOMPARE(Child<QLabel>(a, "bannerPicture")->pixmap().size(), QSize(450, 52));
    QCOMPARE(Child<QLabel>(a, "logoPicture")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(Child<kx::TLedScreen>(a, "ledSign")->LightColor(), QColor(0, 255, 0));
    QCOMPARE(Child<kx::TLedScreen>(a, "ledSign")->DarkColor(), QColor(Qt::black));
    QCOMPARE(Child<kx::TLedScreen>(a, "ledSign")->Background(), QColor(Qt::black));
    // The logo lies under the frame, the banner over it, and the LED sign
    // and the notice line over all pictures.
    const QObjectList& order = a.children();
    QVERIFY(order.indexOf(Child<QLabel>(a, "logoPicture")) < order.indexOf(a.frame()->part(kx::FramePart::TR)));
    QVERIFY(order.indexOf(a.frame()->caption()) < order.indexOf(Child<QLabel>(a, "bannerPicture")));
    QVERIFY(order.indexOf(Child<QLabel>(a, "bannerPicture")) < order.indexOf(Child<kx::TLedScreen>(a, "ledSign")));
    QVERIFY(order.indexOf(Child<QLabel>(a, "logoPicture")) < order.indexOf(Child<QWidget>(a, "noticeContainer")));
    for (QTimer* t :
         {Child<QTimer>(a, "uptimeTimer"), Child<QTimer>(a, "memoryTimer"), Child<QTimer>(a, "signPauseTimer")})
        QVERIFY(!t->isActive());  // off until shown
    QCOMPARE(Child<QTimer>(a, "uptimeTimer")->interval(), 1000);
    QCOMPARE(Child<QTimer>(a, "memoryTimer")->interval(), 1000);
    QCOMPARE(Child<QTimer>(a, "signPauseTimer")->interval(), 2000);
}

void TestAbout::systemLines() {
    AboutWindow a;
    UseFixedFacts(a);
    a.show();
    Child<kx::TLedScreen>(a, "ledSign")->Timer()->stop();
    QCOMPARE(Child<QLabel>(a, "systemLine")->text(),
             QStringLiteral("OS: Linux 6.1 (Build 0: 18-amd64) - Debian GNU/Linux 12 (bookworm) "));
    QCOMPARE(Child<QLabel>(a, "memoryLine")->text(),
             QStringLiteral("Total Physical Memory: 8,388,608 KB     Available: 1,024 KB"));
    QCOMPARE(Child<QLabel>(a, "uptimeLine")->text(), QStringLiteral("REFRESHING"));
    for (QTimer* t :
         {Child<QTimer>(a, "uptimeTimer"), Child<QTimer>(a, "memoryTimer"), Child<QTimer>(a, "signPauseTimer")})
        QVERIFY(t->isActive());
    // The first ticks, a second later.
    Fire(a, "uptimeTimer");
    Fire(a, "memoryTimer");
    QCOMPARE(Child<QLabel>(a, "uptimeLine")->text(),
             QStringLiteral("Linux has been running for: 1 days 3 hours 46 minutes 40 seconds"));
    QCOMPARE(Child<QLabel>(a, "memoryLine")->text(),
             QStringLiteral("Total phisycal memory: 8,388,608 KB     Available: 1,024 KB"));
    // Centred on the screen.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(a.pos(), QPoint(screen.width() / 2 - 499 / 2, screen.height() / 2 - 287 / 2));
}

void TestAbout::ledCycle() {
    kx::LedStage = 0;
    AboutWindow a;
    UseFixedFacts(a);
    a.show();
    Child<kx::TLedScreen>(a, "ledSign")->Timer()->stop();
    Sign s{*Child<kx::TLedScreen>(a, "ledSign")};
    // First showing: RowsInFromLeft, and RowsOutRight two seconds later,
    // before RowsInFromLeft has ended (whose end then never comes).
    QVERIFY(s.rowsInFromLeft());
    s.ticks(170);
    QVERIFY(Child<QTimer>(a, "signPauseTimer")->isActive());
    Fire(a, "signPauseTimer");
    QVERIFY(!Child<QTimer>(a, "signPauseTimer")->isActive());
    QVERIFY(s.rowsOutRight());
    s.ticks(210);
    QCOMPARE(kx::LedStage, 1);  // its end started ColumnsDropIn
    QVERIFY(s.columnsDropIn());
    s.ticks(195);
    // ColumnsDropIn has ended: the name stands still while Timer1 runs.
    QCOMPARE(kx::LedStage, 2);
    QVERIFY(Child<QTimer>(a, "signPauseTimer")->isActive());
    QVERIFY(!Child<kx::TLedScreen>(a, "ledSign")->EffectRunning());
    QCOMPARE(Child<kx::TLedScreen>(a, "ledSign")->Display(), Rest());
    Fire(a, "signPauseTimer");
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
    QVERIFY(Child<QTimer>(a, "signPauseTimer")->isActive());
    QVERIFY(s.rowsInFromLeft());
    s.ticks(210);
    // With LedStage 1 its end begins the pause at once.
    QCOMPARE(kx::LedStage, 2);
    QVERIFY(!Child<kx::TLedScreen>(a, "ledSign")->EffectRunning());
    QCOMPARE(Child<kx::TLedScreen>(a, "ledSign")->Display(), Rest());
}

void TestAbout::closeOnlyHides() {
    AboutWindow a;
    UseFixedFacts(a);
    a.show();
    Child<kx::TLedScreen>(a, "ledSign")->Timer()->stop();
    Fire(a, "uptimeTimer");
    // The frame's close button: hover look, then a click on it.
    QTest::mouseMove(a.frame()->part(kx::FramePart::xn), QPoint(9, 9));
    QTest::mouseClick(a.frame()->part(kx::FramePart::xs), Qt::LeftButton, {}, QPoint(9, 9));
    QVERIFY(a.isHidden());
    for (QTimer* t : {Child<QTimer>(a, "uptimeTimer"), Child<QTimer>(a, "memoryTimer")})
        QVERIFY(t->isActive());  // they go on while hidden
    Fire(a, "memoryTimer");
    a.show();
    // Shown again: the lines are filled anew; the uptime keeps its last text.
    QVERIFY(Child<QLabel>(a, "memoryLine")->text().startsWith(QStringLiteral("Total Physical Memory: ")));
    QVERIFY(Child<QLabel>(a, "uptimeLine")->text().startsWith(QStringLiteral("Linux has been running for: ")));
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
    AboutWindow a;
    a.show();
    QTest::mousePress(Child<QLabel>(a, "logoPicture"), button);
    kx::SetUrlOpener(nullptr);
    QCOMPARE(opened, QStringList{QString::fromLatin1(kx::kProductWebPage)});
    QVERIFY(kx::IsWebAddress(opened.first()));
}

void TestAbout::noticeLineFades() {
    AboutWindow a;
    kx::TFadeLabel& label = *Child<kx::TFadeLabel>(a, "noticeLabel");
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
