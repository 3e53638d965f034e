/*
 * Builds the about dialog, a fixed black frameless window that stays on top, and drives its live
 * parts. Pictures, the skinned frame, the LED sign, three system lines and the fading notice are
 * created in paint order in the constructor. A show the program asks for starts three timers,
 * fills the system lines from facts_ and plays the sign's first effect. After that, each finished
 * sign effect chooses the next through the global LedStage, with the pause timer in between. The
 * two one-second timers rewrite the memory and uptime lines, and a press on the logo opens the
 * product page through the event filter.
 */
#include "ui/about_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "controls/LedScreen.h"
#include "platform/url.h"
#include "ui/fade_label.h"
#include "ui/skinned_frame.h"

namespace kx {

// 0 until the first effect ends, 1 after a columns drop-in has been started, and 2 once the pause
// after that drop-in has begun.
int LedStage = 0;

namespace {

const QString kLedText = QStringLiteral("Kestrix");
constexpr std::uint16_t kLedTag = 0;
const QColor kLime(0, 255, 0);
const QString kNotice = QStringLiteral("Kestrix is free software: GPL version 3 or later");

// The notice line: "Times New Roman", bold, 13 pixels high.
QFont NoticeFont() {
    QFont f(QStringLiteral("Times New Roman"));
    f.setBold(true);
    f.setPixelSize(13);
    return f;
}

// The label's size comes from the geometry given, not from the pixmap loaded from the resource
// path.
QLabel* MakePicture(QWidget* parent, const char* name, const QString& resource, const QRect& geometry) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(geometry);
    picture->setPixmap(QPixmap(resource));
    return picture;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("About Kestrix by Varno"));
    setFixedSize(499, 287);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // With auto-fill on, the black palette paints every gap between the pictures.
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // In paint order: the logo first, then the frame's caption and button,
    // then the banner, and the LED sign and the notice line over all pictures.
    logoPicture = MakePicture(this, "logoPicture", QStringLiteral(":/images/about/logo.png"), QRect(24, 98, 445, 123));
    logoPicture->setCursor(Qt::PointingHandCursor);
    // The window watches the logo's events, so that eventFilter can turn a press on it into
    // opening the product page.
    logoPicture->installEventFilter(this);

    // The frame's close action closes this dialog.
    frame_ = new TSkinnedFrame(this, AboutFrameLayout(), [this] { close(); });
    // Pointer moves over the window's background and the logo clear the
    // close button's hover and pressed looks.
    frame_->addMouseMoveClearer(this);
    frame_->addMouseMoveClearer(logoPicture);
    frame_->applyWindowShape();

    bannerPicture =
        MakePicture(this, "bannerPicture", QStringLiteral(":/images/about/banner.png"), QRect(26, 58, 450, 52));

    ledSign = new TLedScreen(this);
    ledSign->setObjectName(QStringLiteral("ledSign"));
    ledSign->setGeometry(21, 28, 461, 40);
    ledSign->setLightColor(kLime);
    ledSign->setDarkColor(Qt::black);
    ledSign->setBackground(Qt::black);
    // Each finished effect hands control to signEffectFinished, which picks the next effect.
    connect(ledSign, &TLedScreen::OnFinish, this, [this] { signEffectFinished(); });

    systemLine = makeSystemLine("systemLine", 23, 239);
    memoryLine = makeSystemLine("memoryLine", 23, 254);
    uptimeLine = makeSystemLine("uptimeLine", 25, 268);
    // The uptime line is first set by the uptime timer's first tick, one second after showing, so
    // it reads this text until then.
    uptimeLine->setText(QStringLiteral("REFRESHING"));

    noticeContainer = new QWidget(this);
    noticeContainer->setObjectName(QStringLiteral("noticeContainer"));
    noticeContainer->setGeometry(46, 208, 417, 19);
    noticeContainer->setAutoFillBackground(true);
    noticeLabel = new TFadeLabel(noticeContainer);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel->setGeometry(2, 4, 413, 17);
    noticeLabel->setFont(NoticeFont());
    noticeLabel->setFontColor(Qt::blue);
    noticeLabel->setHighlightColor(Qt::yellow);
    // 100 frames 10 ms apart, so one full fade in either direction takes about a second.
    noticeLabel->setFrameCount(100);
    noticeLabel->setFrameInterval(10);
    noticeLabel->setCaption(kNotice);

    uptimeTimer = new QTimer(this);
    uptimeTimer->setObjectName(QStringLiteral("uptimeTimer"));
    uptimeTimer->setInterval(1000);
    connect(uptimeTimer, &QTimer::timeout, this, &AboutWindow::refreshUptimeLine);
    memoryTimer = new QTimer(this);
    memoryTimer->setObjectName(QStringLiteral("memoryTimer"));
    memoryTimer->setInterval(1000);
    connect(memoryTimer, &QTimer::timeout, this, &AboutWindow::refreshMemoryLine);
    signPauseTimer = new QTimer(this);
    signPauseTimer->setObjectName(QStringLiteral("signPauseTimer"));
    // The sign rests two seconds between a drop-in and its exit to the right.
    signPauseTimer->setInterval(2000);
    connect(signPauseTimer, &QTimer::timeout, this, &AboutWindow::endSignPause);

    // The window is centred before its first show and again in startShowing.
    centre();
}

QLabel* AboutWindow::makeSystemLine(const char* name, int left, int top) {
    auto* line = new QLabel(this);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(left, top, 452, 13);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color: #00ff00; background: transparent;"));
    return line;
}

void AboutWindow::centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize area = screen->geometry().size();
    // Centres on the primary screen's whole area, not its available area: on 1920×1080 the window
    // goes to (960-249, 540-143) = (711, 397). With no primary screen the window stays where it
    // is.
    move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
}

void AboutWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows the program asks for restart the display; spontaneous ones from the window system
    // leave the running cycle alone.
    if (!e->spontaneous()) startShowing();
}

void AboutWindow::startShowing() {
    // Switching on a timer that already runs keeps its interval going.
    for (QTimer* t : {uptimeTimer, signPauseTimer, memoryTimer})
        if (!t->isActive()) t->start();
    fillSystemLines();
    centre();
    // The entry from the left is played only here; later cycles begin with a columns drop-in.
    ledSign->RowsInFromLeft(kLedText, kLedTag, TLedScreen::alCenter);
}

void AboutWindow::showSystemVersion() {
    systemLine->setText(QStringLiteral("OS: ") + QString::fromStdString(FormatKernelLine(facts_.kernel())));
}

void AboutWindow::refreshMemory(const char* firstWords) {
    // The current locale's digit-group separator is passed on for the memory figure's formatting.
    const std::string separator = QLocale().groupSeparator().toStdString();
    memoryLine->setText(QString::fromStdString(FormatMemoryLine(firstWords, facts_.memory(), separator)));
}

void AboutWindow::fillSystemLines() {
    // It must run first, because the product's name and edition are appended to the text it sets,
    // giving "OS: <kernel line> - <name> <edition>".
    showSystemVersion();
    // This wording lasts until the memory timer's first tick, which rewrites the line with its own
    // first words every second.
    refreshMemory("Total Physical Memory: ");
    const OsProduct product = facts_.product();
    systemLine->setText(systemLine->text() + QStringLiteral(" - ") + QString::fromStdString(product.name) +
                        QStringLiteral(" ") + QString::fromStdString(product.edition));
}

void AboutWindow::refreshMemoryLine() { refreshMemory("Total phisycal memory: "); }

void AboutWindow::refreshUptimeLine() {
    // Each tick reads the uptime afresh from facts_, together with the kernel's name.
    uptimeLine->setText(QString::fromStdString(FormatUptimeLine(facts_.kernel().name, facts_.uptimeMilliseconds())));
}

// The cycle traced from stage 0: the first finish drops the columns in (stage 1); the next starts
// the pause (stage 2). The pause ends in a rows-out exit, whose finish finds stage 2 and drops the
// columns in again (stage 1), and so on without end.
void AboutWindow::signEffectFinished() {
    if (LedStage == 1) {
        if (!signPauseTimer->isActive()) signPauseTimer->start();
        LedStage = 2;
    } else {
        ledSign->ColumnsDropIn(kLedText, kLedTag, TLedScreen::alCenter);
        LedStage = 1;
    }
}

void AboutWindow::endSignPause() {
    ledSign->RowsOutRight(kLedText, kLedTag, TLedScreen::alCenter);
    // Stopping makes the pause fire once; signEffectFinished starts it again after the next
    // drop-in.
    signPauseTimer->stop();
}

void AboutWindow::openProductPage() { OpenWebAddress(QString::fromLatin1(kProductWebPage)); }

bool AboutWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == logoPicture && e->type() == QEvent::MouseButtonPress) {
        openProductPage();  // any button
        // Returning true keeps the press from reaching the logo label itself.
        return true;
    }
    // Every other event, and every event of other watched objects, takes the default path.
    return QDialog::eventFilter(watched, e);
}

}  // namespace kx
