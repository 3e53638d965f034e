/*
 * Builds and drives the painted frame of a window without a system border: thirteen bitmap parts
 * loaded from resources by part name, a caption label, and a close button whose normal, hover and
 * pressed looks lie in one rect, so only the top shown one is seen. The frame installs itself as
 * an event filter on every part, on the caption and on each widget given to addMouseMoveClearer,
 * and eventFilter sends each mouse event to a handler chosen by the widget it hit. Title-bar
 * events drag the window in screen coordinates. Close-button events show or hide the hover and
 * pressed looks and run the close action on a full click. Moves anywhere else reset those looks,
 * and windowShape cuts the key-coloured corner pixels out of the window mask.
 */
#include "ui/skinned_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace kx {

namespace {

// Lists each FramePart in declaration order, so element i has idx i.
constexpr FramePart kAllParts[FramePartCount] = {FramePart::TL, FramePart::TC, FramePart::TR, FramePart::xn,
                                                 FramePart::xs, FramePart::xc, FramePart::L, FramePart::R,
                                                 FramePart::BLcon, FramePart::BRcon, FramePart::BL, FramePart::BC,
                                                 FramePart::BR};

// Turns a part into an array index. This holds because FramePart starts at 0 with no gaps, which
// is the order of every FramePartCount-sized array here.
constexpr int idx(FramePart p) { return static_cast<int>(p); }

// Only the parts whose length comes from the layout are scaled to their rect. Corners and the
// three close looks are drawn at the bitmap's own size from their top-left corner.
bool isStretched(FramePart p) {
    return p == FramePart::TC || p == FramePart::L || p == FramePart::R || p == FramePart::BC;
}

// Windows without a place of their own on screen (Wayland) are moved by the
// compositor instead.
bool windowCannotPlaceItself() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

QString FramePartName(FramePart part) {
    // Must stay in enum order because it is indexed by idx. Each name also becomes the part's
    // object name and its resource file, ":/images/frame/<name>.png".
    static const char* const names[FramePartCount] = {"TL", "TC", "TR",    "xn",    "xs", "xc", "L",
                                                      "R",  "BLcon", "BRcon", "BL", "BC", "BR"};
    return QString::fromLatin1(names[idx(part)]);
}

const TFrameLayout& MainFrameLayout() {
    // Built once, on the first call, as a function-local static, so the returned reference lives
    // until the program ends. TSkinnedFrame keeps only a reference to its layout, so it depends on
    // that lifetime.
    static const TFrameLayout layout = [] {
        TFrameLayout l;
        l.windowSize = QSize(711, 437);
        // Rects are in host coordinates and follow enum order. TC (120 + 561 = 681) overlaps TR,
        // which starts at 678, by 3 pixels. R (705 + 6) ends at 711, the window's width.
        l.parts = {
            QRect(0, 0, 120, 24) /* TL */,
            QRect(120, 0, 561, 24) /* TC */,
            QRect(678, 0, 33, 24) /* TR */,
            QRect(686, 4, 18, 18) /* xn */,
            QRect(686, 4, 18, 18) /* xs */,
            QRect(686, 4, 18, 18) /* xc */,
            QRect(0, 24, 6, 405) /* L */,
            QRect(705, 24, 6, 405) /* R */,
            QRect(0, 428, 6, 3) /* BLcon */,
            QRect(705, 428, 6, 3) /* BRcon */,
            QRect(0, 431, 28, 6) /* BL */,
            QRect(28, 431, 663, 6) /* BC */,
            QRect(683, 431, 28, 6) /* BR */};
        // Parts are created in this order as siblings, and later siblings stack above earlier
        // ones. So TC, coming after TR, covers their 3-pixel overlap. Each part must appear here,
        // because the constructor fills parts_ only from this list.
        l.paintOrder = {FramePart::TR, FramePart::TC, FramePart::xn, FramePart::xs, FramePart::xc,
                        FramePart::TL, FramePart::R,  FramePart::BR, FramePart::BRcon, FramePart::BC,
                        FramePart::BL, FramePart::BLcon, FramePart::L};
        l.captionName = QStringLiteral("captionLabel");
        l.captionRect = QRect(12, 4, 671, 19);
        l.captionText = QStringLiteral("Kestrix by Varno");
        return l;
    }();
    return layout;
}

const TFrameLayout& AboutFrameLayout() {
    static const TFrameLayout layout = [] {
        TFrameLayout l;
        l.windowSize = QSize(499, 287);
        // The same structure sized for 499 by 287, for example R at 493 + 6 = 499 and BR at 471 +
        // 28 = 499. Its paint order differs from the main window's, which changes which part
        // covers which where rects overlap.
        l.parts = {
            QRect(0, 0, 120, 24) /* TL */,
            QRect(120, 0, 347, 24) /* TC */,
            QRect(466, 0, 33, 24) /* TR */,
            QRect(474, 4, 18, 18) /* xn */,
            QRect(474, 4, 18, 18) /* xs */,
            QRect(474, 4, 18, 18) /* xc */,
            QRect(0, 24, 6, 255) /* L */,
            QRect(493, 24, 6, 255) /* R */,
            QRect(0, 278, 6, 3) /* BLcon */,
            QRect(493, 278, 6, 3) /* BRcon */,
            QRect(0, 281, 28, 6) /* BL */,
            QRect(28, 281, 445, 6) /* BC */,
            QRect(471, 281, 28, 6) /* BR */};
        l.paintOrder = {FramePart::TR, FramePart::TC, FramePart::xn, FramePart::xs, FramePart::xc,
                        FramePart::R,  FramePart::TL, FramePart::L,  FramePart::BLcon, FramePart::BL,
                        FramePart::BC, FramePart::BRcon, FramePart::BR};
        l.captionName = QStringLiteral("captionLabel");
        l.captionRect = QRect(22, 6, 447, 15);
        l.captionText = QStringLiteral("About Kestrix by Varno");
        return l;
    }();
    return layout;
}

TFramePart::TFramePart(const QString& name, const QPixmap& bitmap, bool stretched, QWidget* parent)
    : QWidget(parent), bitmap_(bitmap), stretched_(stretched) {
    setObjectName(name);
    // Qt skips clearing the background before each paint, as the bitmap is meant to cover the
    // part. Mouse tracking delivers moves with no button held, and the hover look needs those.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TFramePart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (stretched_) p.drawPixmap(rect(), bitmap_);
    else p.drawPixmap(0, 0, bitmap_);
}

TSkinnedFrame::TSkinnedFrame(QWidget* host, const TFrameLayout& layout, std::function<void()> closeAction)
    : QObject(host), host_(host), layout_(layout), closeAction_(std::move(closeAction)) {
    // parts_ is indexed by enum value but filled only for parts in paintOrder. A part left out of
    // that list stays null, and part() returns null for it.
    for (FramePart p : layout_.paintOrder) {
        const QString name = FramePartName(p);
        const QPixmap bitmap(QStringLiteral(":/images/frame/%1.png").arg(name));
        auto* w = new TFramePart(name, bitmap, isStretched(p), host);
        w->setGeometry(layout_.parts[idx(p)]);
        w->installEventFilter(this);
        parts_[idx(p)] = w;
    }
    // The caption is made after all parts, so it stacks above the title bar. It gets the pointer
    // over its own rect, and isTitlePart treats it like the bar itself.
    caption_ = new QLabel(layout_.captionText, host);
    caption_->setObjectName(layout_.captionName);
    caption_->setGeometry(layout_.captionRect);
    caption_->setAlignment(Qt::AlignCenter);
    // The label draws no background, so the title-bar bitmap under it shows through.
    caption_->setAttribute(Qt::WA_TranslucentBackground);
    caption_->setAutoFillBackground(false);
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setPixelSize(13);
    caption_->setFont(font);
    QPalette pal = caption_->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    caption_->setPalette(pal);
    caption_->setMouseTracking(true);
    caption_->installEventFilter(this);
    // At rest only the normal look of the close button shows.
    part(FramePart::xs)->hide();
    part(FramePart::xc)->hide();
}

// host_ is a QPointer and becomes null once the host is destroyed, so every caller checks for
// null.
QWidget* TSkinnedFrame::window() const { return host_ ? host_->window() : nullptr; }

void TSkinnedFrame::setFrameVisible(bool visible) {
    visible_ = visible;
    // The caption first, then the parts from the title bar down.
    caption_->setVisible(visible);
    // Names all thirteen parts itself, so this does not depend on which parts paintOrder contains.
    for (FramePart p : {FramePart::TC, FramePart::TL, FramePart::xn, FramePart::xs, FramePart::xc, FramePart::TR,
                        FramePart::L, FramePart::R, FramePart::BC, FramePart::BR, FramePart::BL, FramePart::BRcon,
                        FramePart::BLcon}) {
        // The hover and pressed looks wait for the pointer.
        const bool restingLook = p != FramePart::xs && p != FramePart::xc;
        part(p)->setVisible(visible && restingLook);
    }
}

QRegion TSkinnedFrame::windowShape() const {
    // Starts from the whole window rect and removes each key-coloured pixel of the TL and TR
    // bitmaps at that part's place, using the bitmap's own size. In the main layout, a key pixel
    // at (30, 0) of TR's bitmap removes window pixel (708, 0). pixel() includes alpha, so only
    // fully opaque pixels of that colour match.
    QRegion shape(QRect(QPoint(0, 0), layout_.windowSize));
    for (FramePart p : {FramePart::TL, FramePart::TR}) {
        const QImage img = part(p)->bitmap().toImage();
        const QPoint origin = layout_.parts[idx(p)].topLeft();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == FrameKeyColour) shape -= QRegion(origin.x() + x, origin.y() + y, 1, 1);
    }
    return shape;
}

void TSkinnedFrame::applyWindowShape() {
    // The mask goes on the top-level window, not on the host. A hidden frame clears it, so the
    // whole rect shows.
    if (QWidget* w = window()) {
        if (visible_) w->setMask(windowShape());
        else w->clearMask();
    }
}

void TSkinnedFrame::addMouseMoveClearer(QWidget* w) {
    // Tracking makes moves with no button held reach the filter. For these widgets eventFilter
    // returns false, so they still handle their own events.
    w->setMouseTracking(true);
    w->installEventFilter(this);
}

void TSkinnedFrame::TLMouseDown(Qt::MouseButton button, int X, int Y) {
    if (button != Qt::LeftButton) return;
    QWidget* w = window();
    if (!w) return;
    // Where the compositor moves windows, it runs the drag, so no drag state is set and later
    // moves do nothing here.
    if (windowCannotPlaceItself()) {
        if (w->windowHandle()) w->windowHandle()->startSystemMove();
        return;
    }
    Dragging = true;
    // The window's top-left minus the pointer: a window at (100, 50) pressed at screen (300, 60)
    // gives (-200, -10).
    DragOffset = w->pos() - QPoint(X, Y);
    LastX = X;
    LastY = Y;
}

void TSkinnedFrame::TLMouseUp(Qt::MouseButton) { Dragging = false; }

// Any move over the title bar hides the hover look. With the example offset, the pointer at (310,
// 70) moves the window to (110, 60).
void TSkinnedFrame::TCMouseMove(int X, int Y) {
    part(FramePart::xs)->hide();
    Moved = X != LastX || Y != LastY;
    LastX = X;
    LastY = Y;
    // Moves with no button held also arrive here, through tracking, and only update LastX and
    // LastY.
    if (!Dragging || !Moved) return;
    if (QWidget* w = window()) {
        const QPoint target = QPoint(X, Y) + DragOffset;
        if (w->pos() != target) w->move(target);
    }
}

// xs sits in the same rect as xn and stacks above it, so once shown it takes the pointer's events.
void TSkinnedFrame::xnMouseMove() { part(FramePart::xs)->show(); }

// Every button shows the pressed look. The press gives xs an implicit grab, so its release still
// reaches xs even though xc now covers it.
void TSkinnedFrame::xsMouseDown(Qt::MouseButton) { part(FramePart::xc)->show(); }

void TSkinnedFrame::xsMouseUp(Qt::MouseButton) { part(FramePart::xc)->hide(); }

void TSkinnedFrame::xsClick() {
    if (closeAction_) closeAction_();
}

// A move over the pressed look with no button held hides it, showing the hover look again.
void TSkinnedFrame::xcMouseMove() { part(FramePart::xc)->hide(); }

void TSkinnedFrame::FormMouseMove() {
    part(FramePart::xs)->hide();
    part(FramePart::xc)->hide();
}

bool TSkinnedFrame::isTitlePart(QObject* o) const {
    return o == part(FramePart::TL) || o == part(FramePart::TC) || o == part(FramePart::TR) || o == caption_;
}

// Only mouse events are handled; every other event passes through untouched. Returning true for
// frame parts keeps them from being handled further.
bool TSkinnedFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove &&
        t != QEvent::MouseButtonDblClick)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    const QPoint onScreen = me->globalPosition().toPoint();
    // A double-click counts as one more press, so it can also start a drag or show the pressed
    // look.
    const bool press = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick;

    if (isTitlePart(watched)) {
        if (press) TLMouseDown(me->button(), onScreen.x(), onScreen.y());
        else if (t == QEvent::MouseButtonRelease) TLMouseUp(me->button());
        else TCMouseMove(onScreen.x(), onScreen.y());
        return true;
    }
    if (watched == part(FramePart::xn)) {
        if (t == QEvent::MouseMove) xnMouseMove();
        return true;
    }
    if (watched == part(FramePart::xs)) {
        if (press) {
            // Only a left press on xs arms a click. Other buttons still show the pressed look.
            if (me->button() == Qt::LeftButton) xsPressedLeft_ = true;
            xsMouseDown(me->button());
        } else if (t == QEvent::MouseButtonRelease) {
            // A click is a left press and release both on the button.
            const bool click = me->button() == Qt::LeftButton && xsPressedLeft_ &&
                               part(FramePart::xs)->rect().contains(pos);
            if (me->button() == Qt::LeftButton) xsPressedLeft_ = false;
            xsMouseUp(me->button());
            if (click) xsClick();  // last: closing may end the window
        }
        return true;
    }
    if (watched == part(FramePart::xc)) {
        if (t == QEvent::MouseMove) xcMouseMove();
        return true;
    }
    // The window's background and the chosen controls: clear the looks, and
    // let the control handle its move as usual.
    if (t == QEvent::MouseMove) FormMouseMove();
    // False lets the background and the chosen controls handle the event as usual.
    return false;
}

}  // namespace kx
