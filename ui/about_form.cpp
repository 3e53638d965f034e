#include "ui/about_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "controls/LedScreen.h"
#include "platform/url.h"
#include "ui/fade_label.h"

namespace kx {

Taboutt* aboutt = nullptr;
int LedStage = 0;

namespace {

const QString kLedText = QStringLiteral("Kestrix");
constexpr std::uint16_t kLedTag = 0;
const QColor kLime(0, 255, 0);
const QString kNotice = QStringLiteral("Kestrix is free software: GPL version 3 or later");
// The frame: title bar height, edge width, bottom height.
constexpr int kTitleHeight = 24;
constexpr int kEdge = 6;

// The caption and the notice line: "Times New Roman", bold, 13 pixels high.
QFont TitleFont() {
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

    Label3 = new QLabel(windowTitle(), this);
    Label3->setGeometry(22, 6, 447, 15);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setFont(TitleFont());
    Label3->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    Label3->installEventFilter(this);

    xn = new QToolButton(this);
    xn->setGeometry(474, 4, 18, 18);
    xn->setText(QStringLiteral("\u00D7"));
    xn->setToolTip(QStringLiteral("Close"));
    xn->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-weight: bold; border: 1px solid #7a1010; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f05050, stop:1 #b01818); }"
        "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ff8050, stop:1 #d83a10); }"
        "QToolButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b01818, stop:1 #f05050); }"));
    connect(xn, &QToolButton::clicked, this, &QDialog::close);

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
    DIBFadeLabel1->setFont(TitleFont());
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
    if (watched == Label3) {
        // Dragging the caption moves the window.
        auto* m = static_cast<QMouseEvent*>(e);
        switch (e->type()) {
            case QEvent::MouseButtonPress:
                if (m->button() == Qt::LeftButton) {
                    dragging_ = true;
                    dragFrom_ = m->globalPosition().toPoint() - pos();
                }
                return true;
            case QEvent::MouseMove:
                if (dragging_) move(m->globalPosition().toPoint() - dragFrom_);
                return true;
            case QEvent::MouseButtonRelease:
                dragging_ = false;
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Taboutt::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // A light blue-grey title bar with a dark slate outline, and dark slate edges.
    QPainter p(this);
    const QColor slate(47, 62, 78);
    QLinearGradient bar(0, 0, 0, kTitleHeight);
    bar.setColorAt(0, QColor(226, 234, 242));
    bar.setColorAt(1, QColor(160, 178, 196));
    p.fillRect(0, 0, width(), kTitleHeight, bar);
    p.fillRect(0, kTitleHeight, kEdge, height() - kTitleHeight, slate);
    p.fillRect(width() - kEdge, kTitleHeight, kEdge, height() - kTitleHeight, slate);
    p.fillRect(0, height() - kEdge, width(), kEdge, slate);
    p.setPen(slate);
    p.drawRect(0, 0, width() - 1, kTitleHeight - 1);
}

}  // namespace kx
