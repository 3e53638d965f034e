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

Taboutt* aboutt = nullptr;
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

QLabel* MakePicture(QWidget* parent, const QString& resource, const QRect& geometry) {
    auto* picture = new QLabel(parent);
    picture->setGeometry(geometry);
    picture->setPixmap(QPixmap(resource));
    return picture;
}

}  // namespace

Taboutt::Taboutt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    aboutt = this;
    setWindowTitle(QStringLiteral("About Kestrix by Varno"));
    setFixedSize(499, 287);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // In paint order: the logo first, then the frame's caption and button,
    // then the banner, and the LED sign and the notice line over all pictures.
    Image1 = MakePicture(this, QStringLiteral(":/images/about/logo.png"), QRect(24, 98, 445, 123));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    Frame = new TSkinnedFrame(this, AboutFrameLayout(), [this] { close(); });
    Label3 = Frame->caption();
    // Pointer moves over the window's background and the logo clear the
    // close button's hover and pressed looks.
    Frame->addMouseMoveClearer(this);
    Frame->addMouseMoveClearer(Image1);
    Frame->applyWindowShape();

    Image3 = MakePicture(this, QStringLiteral(":/images/about/banner.png"), QRect(26, 58, 450, 52));

    Led = new TLedScreen(this);
    Led->setGeometry(21, 28, 461, 40);
    Led->setLightColor(kLime);
    Led->setDarkColor(Qt::black);
    Led->setBackground(Qt::black);
    connect(Led, &TLedScreen::OnFinish, this, &Taboutt::LedFinish);

    os = MakeSystemLine(23, 239);
    PhysMem = MakeSystemLine(23, 254);
    uptimeL = MakeSystemLine(25, 268);
    uptimeL->setText(QStringLiteral("REFRESHING"));

    DIBContainer1 = new QWidget(this);
    DIBContainer1->setGeometry(46, 208, 417, 19);
    DIBContainer1->setAutoFillBackground(true);
    DIBFadeLabel1 = new TFadeLabel(DIBContainer1);
    DIBFadeLabel1->setGeometry(2, 4, 413, 17);
    DIBFadeLabel1->setFont(NoticeFont());
    DIBFadeLabel1->setFontColor(Qt::blue);
    DIBFadeLabel1->setHighlightColor(Qt::yellow);
    DIBFadeLabel1->setFrameCount(100);
    DIBFadeLabel1->setFrameInterval(10);
    DIBFadeLabel1->setCaption(kNotice);

    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &Taboutt::TimerTimer);
    phmem = new QTimer(this);
    phmem->setInterval(1000);
    connect(phmem, &QTimer::timeout, this, &Taboutt::phmemTimer);
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &Taboutt::Timer1Timer);

    FormCreate();
}

QLabel* Taboutt::MakeSystemLine(int left, int top) {
    auto* line = new QLabel(this);
    line->setGeometry(left, top, 452, 13);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color: #00ff00; background: transparent;"));
    return line;
}

void Taboutt::FormCreate() { Centre(); }

void Taboutt::Centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize area = screen->geometry().size();
    move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
}

void Taboutt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Taboutt::FormShow() {
    // Switching on a timer that already runs keeps its interval going.
    for (QTimer* t : {Timer, Timer1, phmem})
        if (!t->isActive()) t->start();
    InitializeCaptions();
    Centre();
    Led->RowsInFromLeft(kLedText, kLedTag, TLedScreen::alCenter);
}

void Taboutt::GetOSInfo() {
    os->setText(QStringLiteral("OS: ") + QString::fromStdString(FormatKernelLine(Facts.kernel())));
}

void Taboutt::RefreshMemory(const char* firstWords) {
    const std::string separator = QLocale().groupSeparator().toStdString();
    PhysMem->setText(QString::fromStdString(FormatMemoryLine(firstWords, Facts.memory(), separator)));
}

void Taboutt::InitializeCaptions() {
    GetOSInfo();
    RefreshMemory("Total Physical Memory: ");
    const OsProduct product = Facts.product();
    os->setText(os->text() + QStringLiteral(" - ") + QString::fromStdString(product.name) + QStringLiteral(" ") +
                QString::fromStdString(product.edition));
}

void Taboutt::phmemTimer() { RefreshMemory("Total phisycal memory: "); }

void Taboutt::TimerTimer() {
    uptimeL->setText(QString::fromStdString(FormatUptimeLine(Facts.kernel().name, Facts.uptimeMilliseconds())));
}

void Taboutt::LedFinish(QObject*) {
    if (LedStage == 1) {
        if (!Timer1->isActive()) Timer1->start();
        LedStage = 2;
    } else {
        Led->ColumnsDropIn(kLedText, kLedTag, TLedScreen::alCenter);
        LedStage = 1;
    }
}

void Taboutt::Timer1Timer() {
    Led->RowsOutRight(kLedText, kLedTag, TLedScreen::alCenter);
    Timer1->stop();
}

void Taboutt::Image1MouseDown() { OpenWebAddress(QString::fromLatin1(kProductWebPage)); }

bool Taboutt::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Image1 && e->type() == QEvent::MouseButtonPress) {
        Image1MouseDown();  // any button
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace kx
