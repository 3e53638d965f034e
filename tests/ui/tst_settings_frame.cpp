// Settings at start-up, the two frame styles of the main window and the
// mouse behaviour of the skinned frame (dragging, close-button looks,
// closing), on a private configuration folder.
#include <QtTest>

#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTimer>

#include "helpers/kx_test_env.h"
#include "platform/settings.h"
#include "ui/about_form.h"
#include "ui/app_start.h"
#include "ui/main.h"
#include "ui/skinned_frame.h"

using namespace kx;
using kxtest::Child;

namespace {

// A private home whose configuration folder QSettings uses too (it keeps the
// folder it found first, so it is told again for every test).
struct Env {
    // Declared first, so the private home exists before the constructor body points QSettings at
    // its configuration folder; config() and store() are built from its path.
    kxtest::IsolatedHome home;
    // Collects every message box shown while the test runs; tests check that its list is empty or
    // holds exactly one warning.
    kxtest::BoxRecorder boxes;
    kxtest::FixtureBlocks blocks;
    // An empty argument means the home's own .config; unwritableStoreReportedOnce passes a path
    // under a plain file instead.
    explicit Env(const QString& configFolder = QString()) {
        // Set in the constructor, so the path is in place before start() builds a window that
        // reads and writes the settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           configFolder.isEmpty() ? config() : configFolder);
    }
    QString config() const { return home.path() + "/.config"; }
    // The settings file that tests prefill and read back; its text is compared byte for byte, so
    // key order and line endings matter.
    QString store() const { return config() + "/Quorvane/Kestrix.conf"; }
    QByteArray storeText() const {
        QFile f(store());
        // A marker text, so an absent file fails a comparison visibly instead of matching an empty
        // expected text.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The arguments act as the command line, for example a file to analyse; a failed start gives
    // null, so every test checks the result first.
    std::unique_ptr<MainWindow> start(const QStringList& args = {}) {
        return kxtest::MakeMainWindow(blocks.store, args);
    }
};

// Finds a frame part by object name; callers dereference the result directly, so the name must
// exist.
QWidget* framePart(MainWindow& w, const char* name) { return w.findChild<QWidget*>(QLatin1String(name)); }

// True only when every mark of the skinned style holds together: the fixed outer size, the content
// panel offset by (10, 28), caption and frame parts shown, not a tool window, and a non-empty
// shape mask.
bool skinnedLook(MainWindow& w) {
    return w.size() == QSize(711, 437) && Child<QWidget>(w, "contentPanel")->pos() == QPoint(10, 28) &&
           w.frame()->caption()->isVisible() && framePart(w, "TL")->isVisible() && framePart(w, "BC")->isVisible() &&
           w.windowType() != Qt::Tool && !w.mask().isEmpty();
}

// The opposite marks: a smaller window, no caption or frame parts (xn included, which skinnedLook
// does not check), a tool window and no mask.
bool borderedLook(MainWindow& w) {
    // The inside is the content panel, with no empty band beside or under it.
    return w.size() == QSize(695, 401) && Child<QWidget>(w, "contentPanel")->geometry() == w.rect() &&
           !w.frame()->caption()->isVisible() && !framePart(w, "TL")->isVisible() && !framePart(w, "xn")->isVisible() &&
           w.windowType() == Qt::Tool && w.mask().isEmpty();
}

// Drops `path` on the window the way the windowing system delivers it.
void dropFile(MainWindow& w, const QString& path) {
    // The mime data lives on the stack, which is enough because sendEvent delivers both events
    // before returning.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Sent to the QWindow rather than to a widget, so Qt's own routing finds the child under the
    // point, as with a real drop.
    QWindow* win = w.windowHandle();
    // The panel's geometry is relative to the main window, so its centre is a window point that
    // lands on the content in both styles.
    const QPointF at = QPointF(Child<QWidget>(w, "contentPanel")->geometry().center());
    // The enter comes first, because a widget only receives a drop after it has accepted the drag
    // enter.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &drop);
}

// Delivers a pointer event the way the window system reports it: with the
// pointer's place on the screen and its place relative to the window where
// the window is at that moment (moving a window under a still pointer
// changes the second, not the first).
void sendPointer(QWidget* window, QEvent::Type type, QPoint onScreen, Qt::MouseButtons held) {
    // Kept across calls and tests, so each event's timestamp is 16 later than the one before, like
    // a steady stream of real events.
    static int timestamp = 0;
    timestamp += 16;
    // For example, a window at (300, 250) and a pointer at (500, 262) give (200, 12); once a drag
    // has moved the window, the same screen point gives a different local point.
    const QPointF local(onScreen - window->geometry().topLeft());
    // A move carries no changing button; a press or release carries the left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // After a release no button is held any more, whatever the caller passed.
    if (type == QEvent::MouseButtonRelease) held = {};
    // Goes into Qt's own mouse handling for the window with an explicit screen position, instead
    // of one computed from where the window is now.
    qt_handleMouseEvent(window->windowHandle(), local, QPointF(onScreen), held, button, type, Qt::NoModifier, timestamp);
}

}  // namespace

// QtTest runs each private slot as a test in declaration order; a slot with a _data twin runs once
// per row that twin adds.
class SettingsFrameTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartOnCleanConfiguration();
    void storedValuesAtStartUp_data();
    void storedValuesAtStartUp();
    void unwritableStoreReportedOnce();
    void switchingStylesBackAndForth();
    void droppingAfterSwitches_data();
    void droppingAfterSwitches();
    void keyColourCornersAndPaintOrder_data();
    void keyColourCornersAndPaintOrder();
    void rightButtonDoesNotDrag();
    void dragFollowsThePointer_data();
    void dragFollowsThePointer();
    void releaseOutsideTheTitleBarEndsTheDrag();
    void hoverLookClearedOverBrowse();
    void pressMoveOffReleaseDoesNotClose();
    void closeButtonEndsTheProgram();
    void closingTheBorderedWindowEndsTheProgram();
    void aboutCloseButtonClosesOnlyTheAboutWindow();
};

// With no settings file, start-up writes both keys itself (page 0 and the skinned style) and shows
// no message box.
void SettingsFrameTest::firstStartOnCleanConfiguration() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    // Showing page 0 passes the page rule, which stores it.
    QCOMPARE(env.storeText(), QByteArray("[General]\nInfoPage=0\nWindowsStyledBorder=0\n"));
    QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), 0);
    QVERIFY(skinnedLook(*w));
    QVERIFY(!Child<kx::TPCheck>(w, "borderedLookBox")->Checked());
    QVERIFY(!Child<kx::TPCheck>(w, "shellEntryBox")->Checked());
    // The hover look (xs) and pressed look (xc) of the close button start hidden; the mouse tests
    // below show them.
    QVERIFY(!framePart(*w, "xs")->isVisible());
    QVERIFY(!framePart(*w, "xc")->isVisible());
    QVERIFY(env.boxes.boxes.empty());
}

// Each row gives the stored text, the page and style expected after start-up, and the file text
// expected then. Numeric pages 7, -1 and 4294967296 (one more than the largest 32-bit unsigned
// value) all come back as page 1, text that is not a number gives 0, and a missing key is written.
void SettingsFrameTest::storedValuesAtStartUp_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("page 7") << QByteArray("[General]\nInfoPage=7\n") << 1 << false
                            << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=0\n");
    QTest::newRow("page -1") << QByteArray("[General]\nInfoPage=-1\nWindowsStyledBorder=0\n") << 1 << false
                             << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=0\n");
    QTest::newRow("page 4294967296") << QByteArray("[General]\nInfoPage=4294967296\n") << 1 << false
                                     << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=0\n");
    QTest::newRow("page 1") << QByteArray("[General]\nInfoPage=1\n") << 1 << false
                            << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=0\n");
    QTest::newRow("page not a number") << QByteArray("[General]\nInfoPage=abc\n") << 0 << false
                                       << QByteArray("[General]\nInfoPage=0\nWindowsStyledBorder=0\n");
    // Any non-zero border value, 5 or -1, selects the bordered style and is written back as 1.
    QTest::newRow("border 5") << QByteArray("[General]\nWindowsStyledBorder=5\n") << 0 << true
                              << QByteArray("[General]\nInfoPage=0\nWindowsStyledBorder=1\n");
    QTest::newRow("border -1") << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=-1\n") << 1 << true
                               << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=1\n");
    QTest::newRow("border 0") << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=0\n") << 1 << false
                              << QByteArray("[General]\nInfoPage=1\nWindowsStyledBorder=0\n");
}

void SettingsFrameTest::storedValuesAtStartUp() {
    QFETCH(QByteArray, stored);
    QFETCH(int, page);
    QFETCH(bool, bordered);
    QFETCH(QByteArray, after);
    Env env;
    // Written before start(), so start-up reads these values rather than defaults.
    kxtest::WriteFile(env.store(), stored);
    auto w = env.start();
    QVERIFY(w);
    QCOMPARE(Child<kx::TPageControl>(w, "pages")->currentIndex(), page);
    QCOMPARE(Child<kx::TPCheck>(w, "borderedLookBox")->Checked(), bordered);
    // The style is checked by the window's actual look, not only by the box.
    QVERIFY(bordered ? borderedLook(*w) : skinnedLook(*w));
    // After start-up the file holds both keys in their corrected form.
    QCOMPARE(env.storeText(), after);
    QVERIFY(env.boxes.boxes.empty());
}

void SettingsFrameTest::unwritableStoreReportedOnce() {
    kxtest::IsolatedHome probe;  // only for a folder to put the obstacle in
    // A plain file where a folder is needed, so nothing under blocker + "/config" can be created.
    const QString blocker = kxtest::WriteFile(probe.path() + "/not-a-folder", "x");
    Env env(blocker + "/config");
    const QString file = kxtest::WriteFile(env.home.path() + "/data.bin", "some bytes");
    // The file is passed as a command-line argument, so start-up goes on to analyse it despite the
    // failing store.
    auto w = env.start({file});
    QVERIFY(w);
    // Start-up went on to the end: the file was analysed.
    QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), file);
    // Every further write fails as well; only the first failure is shown.
    QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::LeftButton);
    QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::LeftButton);
    Child<kx::TPageControl>(w, "pages")->setCurrentIndex(1);
    // The three changes above write again, yet the recorder holds exactly one warning.
    QCOMPARE(env.boxes.boxes.size(), std::size_t(1));
    const kxtest::ShownBox& box = env.boxes.boxes[0];
    QCOMPARE(box.kind, MsgKind::Warning);
    QVERIFY2(box.text.contains(blocker + "/config/Quorvane/Kestrix.conf"), qPrintable(box.text));
    // The warning names both the settings file and the plain file that blocks its folder.
    QVERIFY2(box.text.contains("\"" + blocker + "\" is not a folder"), qPrintable(box.text));
}

void SettingsFrameTest::switchingStylesBackAndForth() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    w->move(123, 77);
    // The position is read back rather than taken from the literal, so later comparisons hold even
    // if the move was adjusted.
    const QPoint place = w->pos();

    QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::LeftButton);
    QVERIFY(Child<kx::TPCheck>(w, "borderedLookBox")->Checked());
    QVERIFY(borderedLook(*w));
    QCOMPARE(w->pos(), place);
    QVERIFY(w->isVisible());
    // Each switch is stored at once, as 1 for bordered and 0 for skinned.
    QCOMPARE(Settings::ReadWindowsStyledBorder(), std::optional<std::uint32_t>(1));

    QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::LeftButton);
    QVERIFY(!Child<kx::TPCheck>(w, "borderedLookBox")->Checked());
    QVERIFY(skinnedLook(*w));
    QVERIFY(!framePart(*w, "xs")->isVisible());
    QVERIFY(!framePart(*w, "xc")->isVisible());
    // Without a border the window is its inside: back at the same left and top.
    QCOMPARE(w->geometry().topLeft(), place);
    QCOMPARE(Settings::ReadWindowsStyledBorder(), std::optional<std::uint32_t>(0));
    // Round trips do not wander.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::LeftButton);
        // In the bordered style pos() is the outer frame's corner, which keeps the place; back in
        // the skinned style the geometry's corner is compared instead.
        QCOMPARE(w->pos(), place);
        QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::LeftButton);
        QCOMPARE(w->geometry().topLeft(), place);
    }
    // A right click is not a press of the box.
    QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::RightButton);
    QVERIFY(skinnedLook(*w));
}

// Each row gives the stored text and how many clicks on the style box come before the drop; an
// empty text means no file is written.
void SettingsFrameTest::droppingAfterSwitches_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("switches");
    QTest::newRow("bordered from the start") << QByteArray("[General]\nWindowsStyledBorder=1\n") << 0;
    QTest::newRow("skinned, switched once") << QByteArray() << 1;
    QTest::newRow("skinned, switched twice") << QByteArray() << 2;
}

void SettingsFrameTest::droppingAfterSwitches() {
    QFETCH(QByteArray, stored);
    QFETCH(int, switches);
    Env env;
    if (!stored.isEmpty()) kxtest::WriteFile(env.store(), stored);
    auto w = env.start();
    QVERIFY(w);
    // Each click rebuilds the window in the other style, so the drop is tried on a window that has
    // been switched.
    for (int i = 0; i < switches; ++i) QTest::mouseClick(Child<kx::TPCheck>(w, "borderedLookBox"), Qt::LeftButton);
    const QString file = kxtest::WriteFile(env.home.path() + "/dropped file.txt", "hello");
    dropFile(*w, file);
    QCOMPARE(Child<QLineEdit>(w, "fileNameEdit")->text(), file);
    // Five is the length of "hello", so the dropped file itself was loaded.
    QCOMPARE(w->currentFile().FileSize(), std::uint64_t(5));
}

// Each row picks the main or the about layout, a pixel, and the part expected on top there, or
// empty for a pixel cut out of the shape.
void SettingsFrameTest::keyColourCornersAndPaintOrder_data() {
    QTest::addColumn<bool>("about");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("topmost");  // empty: cut out of the window's shape
    // In row 0 the left cut ends at x 4 and the right one starts at x 706; x 5 and x 705 already
    // belong to TL and TR.
    QTest::newRow("main: corner pixel") << false << QPoint(4, 0) << QString();
    QTest::newRow("main: row 4 corner") << false << QPoint(0, 4) << QString();
    QTest::newRow("main: next to the corner") << false << QPoint(5, 0) << "TL";
    QTest::newRow("main: right corner") << false << QPoint(706, 0) << QString();
    QTest::newRow("main: right of it") << false << QPoint(705, 0) << "TR";
    // Where parts overlap, childAt returns the one stacked on top, so each "A over B" row fixes
    // the stacking order.
    QTest::newRow("main: TC over TR") << false << QPoint(679, 1) << "TC";
    QTest::newRow("main: close button") << false << QPoint(690, 10) << "xn";
    QTest::newRow("main: caption") << false << QPoint(300, 10) << "captionLabel";
    QTest::newRow("main: L over BLcon") << false << QPoint(2, 428) << "L";
    QTest::newRow("main: BRcon over R") << false << QPoint(708, 428) << "BRcon";
    QTest::newRow("main: BL over BC") << false << QPoint(27, 433) << "BL";
    QTest::newRow("main: BC over BR") << false << QPoint(684, 433) << "BC";
    QTest::newRow("about: corner pixel") << true << QPoint(2, 1) << QString();
    QTest::newRow("about: right end of the title bar") << true << QPoint(495, 23) << "TR";
    QTest::newRow("about: TC over TR") << true << QPoint(466, 2) << "TC";
    QTest::newRow("about: L over TL") << true << QPoint(2, 24) << "L";
    QTest::newRow("about: BLcon over L") << true << QPoint(2, 278) << "BLcon";
    QTest::newRow("about: BR over BC") << true << QPoint(472, 283) << "BR";
    QTest::newRow("about: caption") << true << QPoint(200, 10) << "captionLabel";
}

void SettingsFrameTest::keyColourCornersAndPaintOrder() {
    QFETCH(bool, about);
    QFETCH(QPoint, at);
    QFETCH(QString, topmost);
    const TFrameLayout& layout = about ? AboutFrameLayout() : MainFrameLayout();
    // A bare widget is enough, because the shape and the parts are checked without showing a
    // window.
    QWidget host;
    host.resize(layout.windowSize);
    // The third argument is what the close button runs (see
    // aboutCloseButtonClosesOnlyTheAboutWindow); here it does nothing.
    TSkinnedFrame frame(&host, layout, [] {});
    const QRegion shape = frame.windowShape();
    // A pixel is inside the shape exactly when some part is expected on top of it.
    QCOMPARE(shape.contains(at), !topmost.isEmpty());
    if (!topmost.isEmpty()) QCOMPARE(host.childAt(at)->objectName(), topmost);
    // Twelve key-coloured pixels in each top corner, nothing else is cut.
    int cut = 0;
    // Every pixel of the layout's size is tested, so a cut anywhere outside the two corners would
    // raise the count above 24.
    for (int y = 0; y < layout.windowSize.height(); ++y)
        for (int x = 0; x < layout.windowSize.width(); ++x) cut += shape.contains(QPoint(x, y)) ? 0 : 1;
    QCOMPARE(cut, 24);
}

void SettingsFrameTest::rightButtonDoesNotDrag() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    w->move(200, 150);
    // TC belongs to the title bar: a left press there starts a drag, a right press must not.
    QWidget* tc = framePart(*w, "TC");
    QTest::mousePress(tc, Qt::RightButton, {}, QPoint(50, 10));
    for (int x = 60; x <= 100; x += 10) QTest::mouseMove(tc, QPoint(x, 10));
    QTest::mouseRelease(tc, Qt::RightButton, {}, QPoint(100, 10));
    QCOMPARE(w->pos(), QPoint(200, 150));
    QVERIFY(!w->frame()->Dragging);
}

// Each row gives the window, the pressed point in window coordinates, the total screen travel and
// the number of moves it is split into.
void SettingsFrameTest::dragFollowsThePointer_data() {
    QTest::addColumn<bool>("about");
    QTest::addColumn<QPoint>("grip");   // where the button goes down, in the window
    QTest::addColumn<QPoint>("travel"); // how far the pointer goes on the screen
    QTest::addColumn<int>("steps");
    QTest::newRow("main: title bar, 200 x 100 in 20 steps") << false << QPoint(300, 10) << QPoint(200, 100) << 20;
    QTest::newRow("main: caption label, one big step") << false << QPoint(355, 12) << QPoint(-150, 90) << 1;
    QTest::newRow("main: left end, up and left") << false << QPoint(40, 8) << QPoint(-120, -60) << 7;
    // A move of a single pixel must still move the window.
    QTest::newRow("main: right end, jitter of 1 px") << false << QPoint(682, 2) << QPoint(1, -1) << 1;
    QTest::newRow("about: title bar") << true << QPoint(200, 12) << QPoint(200, 100) << 20;
    QTest::newRow("about: caption label") << true << QPoint(100, 10) << QPoint(-33, 47) << 9;
}

void SettingsFrameTest::dragFollowsThePointer() {
    QFETCH(bool, about);
    QFETCH(QPoint, grip);
    QFETCH(QPoint, travel);
    QFETCH(int, steps);
    Env env;
    auto w = env.start();
    QVERIFY(w);
    QWidget* win = w.get();
    if (about) {
        // The about window is shown and exposed first, so its pointer events reach a real window.
        win = w->aboutWindow();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
    }
    TSkinnedFrame* frame = about ? w->aboutWindow()->frame() : w->frame();
    win->move(300, 250);
    const QPoint start = win->pos();
    const QPoint pressedAt = start + grip;
    // The press is given in screen coordinates; sendPointer works out the window point from where
    // the window is now.
    sendPointer(win, QEvent::MouseButtonPress, pressedAt, Qt::LeftButton);
    QVERIFY(frame->Dragging);
    // The window follows every step: it never lags behind the pointer.
    for (int i = 1; i <= steps; ++i) {
        // QPoint division rounds: for travel (-33, 47) in 9 steps, step 1 is (-4, 5); the expected
        // position uses the same expression, so they match exactly.
        const QPoint at = pressedAt + travel * i / steps;
        sendPointer(win, QEvent::MouseMove, at, Qt::LeftButton);
        QCOMPARE(win->pos(), start + travel * i / steps);
    }
    sendPointer(win, QEvent::MouseButtonRelease, pressedAt + travel, Qt::LeftButton);
    QVERIFY(!frame->Dragging);
    QCOMPARE(win->pos(), start + travel);
    // The pointer is still over the spot of the title bar it grabbed.
    QCOMPARE(win->mapFromGlobal(pressedAt + travel), grip);
    // After the release, moves over the title bar do not move the window.
    sendPointer(win, QEvent::MouseMove, pressedAt + travel + QPoint(5, 3), {});
    QCOMPARE(win->pos(), start + travel);
    // Hidden again, so the about window is not left open when the test ends.
    if (about) win->hide();
}

void SettingsFrameTest::releaseOutsideTheTitleBarEndsTheDrag() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    // Through the window, so the pointer grab of the pressed part is at work.
    QWindow* win = w->windowHandle();
    // (300, 10) is over the caption, where a left press starts a drag.
    QTest::mousePress(win, Qt::LeftButton, {}, QPoint(300, 10));
    QVERIFY(w->frame()->Dragging);
    QTest::mouseMove(win, QPoint(300, 200));
    // The release happens below the title bar, yet the part that took the press still gets it and
    // ends the drag.
    QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(300, 200));
    QVERIFY(!w->frame()->Dragging);
}

void SettingsFrameTest::hoverLookClearedOverBrowse() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    // Moving over xn shows the hover look xs on top of it.
    QTest::mouseMove(framePart(*w, "xn"), QPoint(9, 9));
    QVERIFY(framePart(*w, "xs")->isVisible());
    // xs has no move handler of its own: the look stays over it.
    QTest::mouseMove(framePart(*w, "xs"), QPoint(10, 9));
    QVERIFY(framePart(*w, "xs")->isVisible());
    // A move over a control of the content hides the hover look.
    QTest::mouseMove(Child<QPushButton>(w, "browseButton"), QPoint(10, 10));
    QVERIFY(!framePart(*w, "xs")->isVisible());
    // A move over the title bar clears it too.
    QTest::mouseMove(framePart(*w, "xn"), QPoint(9, 9));
    QTest::mouseMove(framePart(*w, "TC"), QPoint(400, 9));
    QVERIFY(!framePart(*w, "xs")->isVisible());
}

void SettingsFrameTest::pressMoveOffReleaseDoesNotClose() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    QWindow* win = w->windowHandle();
    const QPoint onClose(695, 13);
    // The steps run inside the event loop started below; a close that quits the application ends
    // it with 0 before the inner timer can return 42.
    QTimer::singleShot(0, [&] {
        // Runs after this step, and ends the loop only when nothing quit before.
        QTimer::singleShot(0, [] { QCoreApplication::exit(42); });
        QTest::mouseMove(framePart(*w, "xn"), QPoint(9, 9));
        QTest::mousePress(win, Qt::LeftButton, {}, onClose);
        // The press shows the pressed look xc.
        QVERIFY(framePart(*w, "xc")->isVisible());
        // Off the button, over the pages: the button keeps the pointer.
        QTest::mouseMove(win, QPoint(400, 300));
        QVERIFY(framePart(*w, "xc")->isVisible());
        QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(400, 300));
        // Releasing away from the button only drops the pressed look; nothing closes.
        QVERIFY(!framePart(*w, "xc")->isVisible());
    });
    // 42 means the inner timer ended the loop, so nothing quit during the steps.
    QCOMPARE(QCoreApplication::exec(), 42);
    QVERIFY(w->isVisible());
}

void SettingsFrameTest::closeButtonEndsTheProgram() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QCoreApplication::exit(42); });  // reached only when nothing quit
        // Hovering first shows xs, which then takes the click.
        QTest::mouseMove(framePart(*w, "xn"), QPoint(9, 9));
        QTest::mouseClick(framePart(*w, "xs"), Qt::LeftButton, {}, QPoint(9, 9));
    });
    // 0 comes from the program quitting before the inner timer fires.
    QCOMPARE(QCoreApplication::exec(), 0);
}

void SettingsFrameTest::closingTheBorderedWindowEndsTheProgram() {
    Env env;
    // Stored before start-up, so the window opens in the bordered style.
    kxtest::WriteFile(env.store(), "[General]\nWindowsStyledBorder=1\n");
    auto w = env.start();
    QVERIFY(w);
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QCoreApplication::exit(42); });  // reached only when nothing quit
        w->close();  // as the system's close button does
    });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void SettingsFrameTest::aboutCloseButtonClosesOnlyTheAboutWindow() {
    Env env;
    auto w = env.start();
    QVERIFY(w);
    // A frameless dialog owned by the main window, so both windows exist together.
    QDialog about(w.get(), Qt::FramelessWindowHint);
    about.resize(AboutFrameLayout().windowSize);
    // The close action closes only this dialog, and the test shows that the main window is not
    // affected.
    TSkinnedFrame frame(&about, AboutFrameLayout(), [&about] { about.close(); });
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseMove(frame.part(FramePart::xn), QPoint(9, 9));
    QTest::mouseClick(frame.part(FramePart::xs), Qt::LeftButton, {}, QPoint(9, 9));
    // The dialog is closed while the main window stays visible.
    QVERIFY(!about.isVisible());
    QVERIFY(w->isVisible());
}

// Creates the application object and runs every slot; the tests that start event loops rely on
// that object.
QTEST_MAIN(SettingsFrameTest)
#include "tst_settings_frame.moc"
