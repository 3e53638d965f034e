/*
 * Implements a check box widget drawn from keyed images rather than a system style: a left press,
 * a double click, the caption's accelerator letter or Alt plus that letter each invert FChecked.
 * paintEvent draws, in order, an optional one-pixel frame, a plain or checkerboard "hot" fill, the
 * parent's own painting when transparent, an optional dotted focus rectangle, the caption, the
 * empty box image and finally the mark. Images come from a cache that turns each image's
 * bottom-left colour transparent. Click sounds go through a replaceable player, or an embedded
 * resource when none is set. The TPCheck setters store a value and then repaint or update.
 */
#include "PCheck.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcutEvent>
#include <QSoundEffect>
#include <QUrl>

namespace kx {

namespace {

// With no frame the whole 97-pixel width is DrawArea; a left-side caption then puts the box at 97
// - 18 = 79, spanning columns 79 to 94.
constexpr int kWidth = 97;       // size of a new box
constexpr int kHeight = 19;
constexpr int kImageSize = 16;   // every box and mark image is 16 x 16
constexpr int kBoxInset = 2;     // box left of the caption: DrawArea.left + 2
constexpr int kBoxFromRight = 18;  // box right of the caption: DrawArea.right - 18
constexpr int kCaptionAfterBox = 22;
constexpr int kCaptionInset = 2;
// Name of the click sound; PlayEmbeddedSound looks it up as ":/sound/klik.wav".
const QString kClickSound = QStringLiteral("klik");

// One player is shared by every box in the program; while it is empty, PlayClickSound falls back
// to the embedded resources.
std::function<void(const QString&)>& SoundPlayer() {
    static std::function<void(const QString&)> player;
    return player;
}

// Starts the sound and returns; each named sound gets one effect object,
// made on first use and owned by the application.
void PlayEmbeddedSound(const QString& name) {
    QCoreApplication* app = QCoreApplication::instance();
    const QString path = QStringLiteral(":/sound/") + name + QStringLiteral(".wav");
    // A missing resource or a missing application object means no sound, with no error.
    if (!app || !QFile::exists(path)) return;
    static QHash<QString, QPointer<QSoundEffect>> effects;
    // The QPointer goes null if the effect object is destroyed, so the next play makes a new one.
    QPointer<QSoundEffect>& effect = effects[name];
    if (!effect) {
        effect = new QSoundEffect(app);
        effect->setSource(QUrl(QStringLiteral("qrc") + path));
    }
    effect->play();
}

QImage& SharedHotPattern() {
    static QImage pattern;  // lives until the program ends
    return pattern;
}

const QCursor& HandCursor() {
    static const QCursor cursor = [] {
        const QPixmap hand(QStringLiteral(":/images/handd.png"));
        // If the hand image cannot be loaded, the system pointing-hand cursor is used; the image's
        // hot spot is its top-left pixel.
        return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 0, 0);
    }();
    return cursor;
}

QString MarkImageName(TPCustomCheck::TImageType type) {
    switch (type) {
    case TPCustomCheck::igCrossRed: return QStringLiteral("CheckIks");
    case TPCustomCheck::igHookBlue: return QStringLiteral("CheckOk");
    case TPCustomCheck::igCirce: return QStringLiteral("CHECKELLI");
    case TPCustomCheck::igCrossBlue: return QStringLiteral("CHECKEIKSB");
    case TPCustomCheck::igCrossGreen: return QStringLiteral("CHECKIKSG");
    case TPCustomCheck::igHookLime: return QStringLiteral("CHECKOKG");
    case TPCustomCheck::igHookRed: return QStringLiteral("CheckOkR");
    }
    // Reached only for a value outside the enum; it falls back to the red cross.
    return QStringLiteral("CheckIks");
}

// The system's dotted focus rectangle: every other pixel of the outline.
void DrawFocusRect(QPainter& p, const QRect& r, const QColor& colour) {
    if (r.isEmpty()) return;
    p.setPen(colour);
    for (int x = r.left(); x <= r.right(); ++x) {
        // Even offsets only: a side from 0 to 4 gets dots at 0, 2 and 4.
        if ((x - r.left()) % 2 == 0) {
            p.drawPoint(x, r.top());
            p.drawPoint(x, r.bottom());
        }
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        if ((y - r.top()) % 2 == 0) {
            p.drawPoint(r.left(), y);
            p.drawPoint(r.right(), y);
        }
    }
}

// One-pixel frame: `topLeft` on the top and left edges, `bottomRight` on the
// bottom and right edges (which take the two far corners).
void DrawFrame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // The bottom and right edges are filled last, so they overwrite the top-left colour at the
    // bottom-left and top-right corners.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

struct KeyedImage {
    QImage image;  // key-coloured pixels made fully transparent
    QColor key;
};

// The images are loaded once and kept: they never change while the program runs.
const KeyedImage& LoadKeyedImage(const QString& name) {
    static QHash<QString, KeyedImage> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return *it;
    KeyedImage keyed;
    QImage image(QStringLiteral(":/images/check/") + name + QStringLiteral(".png"));
    if (!image.isNull()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        // The bottom-left pixel sets the key colour; every pixel of exactly that value becomes
        // fully transparent.
        const QRgb key = image.pixel(0, image.height() - 1);
        keyed.key = QColor(key);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == key) line[x] = 0;
        }
        keyed.image = image;
    }
    // An image that fails to load is cached too, as a null image with an invalid key, so it is not
    // looked for again and DrawImage skips it.
    return *cache.insert(name, keyed);
}

}  // namespace

TPCustomCheck::TPCustomCheck(QWidget* owner) : QWidget(owner) {
    resize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);          // TabStop on
    setAttribute(Qt::WA_OpaquePaintEvent);   // paintEvent covers every pixel
}

TPCustomCheck::~TPCustomCheck() = default;

void TPCustomCheck::PlayClickSound(const QString& soundName) {
    if (SoundPlayer())
        SoundPlayer()(soundName);
    else
        PlayEmbeddedSound(soundName);
}

void TPCustomCheck::SetSoundPlayer(std::function<void(const QString&)> player) { SoundPlayer() = std::move(player); }

const QImage* TPCustomCheck::HotPattern() {
    const QImage& pattern = SharedHotPattern();
    return pattern.isNull() ? nullptr : &pattern;
}

QImage TPCustomCheck::CheckImage(const QString& name) { return LoadKeyedImage(name).image; }

QChar TPCustomCheck::AcceleratorChar(const QString& caption) {
    // The loop stops one short of the end, so a trailing "&" names nothing. For "Save && &Quit",
    // the "&&" at index 5 is skipped and index 8 returns 'Q'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1];
        ++i;  // "&&" is a literal "&"
    }
    return {};
}

void TPCustomCheck::SetCaptionText(const QString& text) {
    FCaption = text;
    // The old grab is released before the new one is taken, so the previous letter stops working;
    // an id of 0 means no shortcut is held.
    if (shortcutId_ != 0) releaseShortcut(shortcutId_);
    shortcutId_ = 0;
    // Alt plus the accelerator letter works anywhere in the window; the bare
    // letter works while the box has the focus (keyPressEvent).
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (!mnemonic.isEmpty()) shortcutId_ = grabShortcut(mnemonic);
    update();
}

void TPCustomCheck::SetHot(int hot) {
    Hot = hot;
    // repaint, not update, so the highlight changes at once while the mouse moves.
    repaint();
}

void TPCustomCheck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor fill = pal.color(QPalette::Normal, backgroundRole());
    const QColor highlight = pal.color(QPalette::Normal, QPalette::Light);
    const QColor shadow = pal.color(QPalette::Normal, QPalette::Dark);

    // DrawArea is worked out again on every paint and then shrunk by one pixel on each side when
    // there is a frame; the caption and box positions all depend on it.
    DrawArea = rect();
    switch (FStyle) {
    case bmNone: break;
    case bmLowered: DrawFrame(p, DrawArea, shadow, highlight); break;
    case bmRaised: DrawFrame(p, DrawArea, highlight, shadow); break;
    case bmSimple: DrawFrame(p, DrawArea, FColorSipleMargine, FColorSipleMargine); break;
    }
    if (FStyle != bmNone) DrawArea.adjust(1, 1, -1, -1);

    if (Hot == 1) {
        QImage& pattern = SharedHotPattern();
        if (pattern.isNull()) {
            // Made once, in the colour of the first box that is hot; every
            // other box reuses it.
            pattern = QImage(8, 8, QImage::Format_RGB32);
            // Half the cells get the highlight, where x and y share parity, so the fill looks like
            // a checkerboard of fill and highlight.
            pattern.fill(fill);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (x % 2 == y % 2) pattern.setPixelColor(x, y, highlight);
        }
        p.fillRect(DrawArea, QBrush(pattern));
    } else {
        p.fillRect(DrawArea, fill);
    }

    // This paints over the fill just drawn, so a transparent box shows its parent and not the hot
    // pattern.
    if (FTransparent && parentWidget()) PaintParentInto(p);

    const QFontMetrics fm(font());
    const int h = fm.height();
    const int top = DrawArea.top() + (DrawArea.height() - h) / 2;
    // With taRightJustify the box sits on the left and the caption starts 22 pixels in; otherwise
    // the caption starts 2 pixels in and the box is on the right.
    const int x = DrawArea.left() + (FAlignment == taRightJustify ? kCaptionAfterBox : kCaptionInset);
    const int w = fm.horizontalAdvance(FCaption);
    if (FShowFocused && hasFocus()) {
        // The width of one "&" is taken off the measured caption because the mnemonic marker is
        // not drawn.
        const int a = FCaption.contains(QLatin1Char('&')) ? fm.horizontalAdvance(QLatin1Char('&')) : 0;
        // From (x - 1, top - 1) up to, not including, (x + w - a + 4, top + h + 1).
        DrawFocusRect(p, QRect(QPoint(x - 1, top - 1), QPoint(x + w - a + 3, top + h)),
                      pal.color(QPalette::Normal, QPalette::WindowText));
    }
    DrawCaption(p, x, top, w, h);

    const int boxLeft = FAlignment == taRightJustify ? DrawArea.left() + kBoxInset
                                                     : DrawArea.left() + DrawArea.width() - kBoxFromRight;
    // A 19-pixel-high area centres the 16-pixel box at (19 - 16) / 2 = 1.
    const int boxTop = DrawArea.top() + (DrawArea.height() - kImageSize) / 2;
    QString box;
    if (isEnabled())
        box = FFlat ? QStringLiteral("BlankFlat") : QStringLiteral("Blank");
    else
        box = FFlat ? QStringLiteral("EnabledFlat") : QStringLiteral("Enabled");
    // The box image is drawn after the caption, so it covers any caption text that overlaps it.
    DrawImage(p, box, boxLeft, boxTop);
    // A disabled box draws its empty box again instead of the mark.
    if (FChecked) DrawImage(p, isEnabled() ? MarkImageName(FImageType) : box, boxLeft, boxTop);
}

void TPCustomCheck::PaintParentInto(QPainter& p) {
    QWidget* parent = parentWidget();
    // Only the part of DrawArea that lies inside the parent is copied; a box entirely outside its
    // parent copies nothing.
    const QRect inParent = QRect(mapToParent(DrawArea.topLeft()), DrawArea.size()) & parent->rect();
    if (inParent.isEmpty()) return;
    const qreal dpr = devicePixelRatioF();
    // The buffer is scaled by the device pixel ratio, so the copy stays sharp on high-density
    // screens.
    QImage back(inParent.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    back.setDevicePixelRatio(dpr);
    back.fill(Qt::transparent);
    // The parent's own background and painting, not its other children.
    parent->render(&back, QPoint(), QRegion(inParent), QWidget::DrawWindowBackground);
    p.drawImage(mapFromParent(inParent.topLeft()), back);
}

void TPCustomCheck::DrawCaption(QPainter& p, int x, int top, int w, int h) {
    const QPalette& pal = palette();
    QColor colour = pal.color(QPalette::Normal, QPalette::WindowText);
    if (FHotTrack && Hot == 1) colour = QColor(0, 0, 255);
    p.setFont(font());
    CaptionArea = QRect(x, top, w, h);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    // Disabled text is drawn three times: in the normal colour, then in Light shifted one pixel
    // down and right, then in Dark on top, which gives an embossed look.
    if (!isEnabled()) {
        p.setPen(colour);
        p.drawText(CaptionArea, flags, FCaption);
        p.setPen(pal.color(QPalette::Normal, QPalette::Light));
        p.drawText(CaptionArea.translated(1, 1), flags, FCaption);
        colour = pal.color(QPalette::Normal, QPalette::Dark);
    }
    p.setPen(colour);
    p.drawText(CaptionArea, flags, FCaption);
    // FontColor keeps the colour used last: blue when hot-tracked, Dark when disabled.
    FontColor = colour;
}

void TPCustomCheck::DrawImage(QPainter& p, const QString& name, int left, int top) {
    const KeyedImage& keyed = LoadKeyedImage(name);
    if (keyed.image.isNull()) return;
    // TransparentColor follows the last image drawn, which in paintEvent is the mark or the box.
    TransparentColor = keyed.key;
    p.drawImage(left, top, keyed.image);
}

void TPCustomCheck::PressLeft(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    // The state flips on the press, not the release, and repaint shows it before the sound starts
    // and before OnMouseDown is sent.
    FChecked = !FChecked;
    repaint();
    if (FPlayMusic) PlayClickSound(kClickSound);
    const QPoint pos = e->position().toPoint();
    emit OnMouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
}

void TPCustomCheck::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    // Remembers the press so that only a release following a left press can raise OnClick.
    pressedLeft_ = true;
    PressLeft(e);
}

void TPCustomCheck::mouseReleaseEvent(QMouseEvent* e) {
    if (!isEnabled()) return;
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton && pressedLeft_) {
        pressedLeft_ = false;
        // Releasing outside the box cancels OnClick, but the state has already flipped at the
        // press.
        if (rect().contains(pos)) emit OnClick();
    }
    // OnMouseUp is sent for every button while enabled, even without an earlier press.
    emit OnMouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
}

void TPCustomCheck::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit OnMouseMove(e->modifiers(), pos.x(), pos.y());
}

void TPCustomCheck::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click: inverts again and clicks at once;
    // the release that follows clicks no more.
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    // A double click arrives as press, release, double-click, release: the first press and this
    // event each flip the box, so it ends where it started after two OnClick signals; clearing the
    // flag keeps the last release from sending a third.
    pressedLeft_ = false;
    PressLeft(e);
    emit OnClick();
}

void TPCustomCheck::Accelerate() {
    // OnClick is sent before the state flips, so its handlers still see the old FChecked.
    emit OnClick();
    setFocus(Qt::ShortcutFocusReason);
    FChecked = !FChecked;
    update();
}

void TPCustomCheck::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter and Return send OnClick without flipping the state, and then still go on to the base
    // handler.
    if (enter) emit OnClick();
    emit OnKeyDown(e->key(), e->modifiers());
    const QChar accel = AcceleratorChar(FCaption);
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!enter && plain && !accel.isNull() && e->text().size() == 1 &&
        e->text()[0].toCaseFolded() == accel.toCaseFolded()) {
        Accelerate();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TPCustomCheck::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (!isEnabled()) return;
    if (FHotTrack) SetHot(1);
    if (FShowHandCursor) {
        // handCursorSet_ records that this box set the cursor, so it can be reset even if
        // ShowHandCursor is switched off later.
        setCursor(HandCursor());
        handCursorSet_ = true;
    }
    emit OnMouseEnter();
}

void TPCustomCheck::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (!isEnabled()) return;
    // Also clears a highlight left over from before HotTrack was switched off.
    if (FHotTrack || Hot != 0) SetHot(0);
    if (FShowHandCursor || handCursorSet_) ResetCursor();
    emit OnMouseExit();
}

void TPCustomCheck::ResetCursor() {
    unsetCursor();
    handCursorSet_ = false;
}

void TPCustomCheck::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    repaint();
    emit OnEnter();
}

void TPCustomCheck::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    repaint();
    emit OnExit();
}

void TPCustomCheck::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        // A box disabled under the mouse gets no leave event: drop its highlight
        // and hand cursor now rather than keep them while disabled.
        if (!isEnabled() && Hot != 0) Hot = 0;
        if (!isEnabled() && handCursorSet_) ResetCursor();
        update();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        update();
        break;
    default: break;
    }
}

void TPCustomCheck::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    update();
}

bool TPCustomCheck::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(e);
        // The box's own shortcut event is consumed even when the box is hidden or disabled; it
        // just does nothing then.
        if (shortcutId_ != 0 && se->shortcutId() == shortcutId_) {
            if (isEnabled() && isVisible()) Accelerate();
            return true;
        }
    }
    return QWidget::event(e);
}

void TPCheck::setTransparent(bool v) {
    FTransparent = v;
    repaint();
}

void TPCheck::setFlat(bool v) {
    FFlat = v;
    repaint();
}

void TPCheck::setAlignment(TLeft v) { StoreAndUpdate(FAlignment, v); }
void TPCheck::setImageType(TImageType v) { StoreAndUpdate(FImageType, v); }
void TPCheck::setStyle(TMargine v) { StoreAndUpdate(FStyle, v); }
void TPCheck::setColorSipleMargine(const QColor& c) { StoreAndUpdate(FColorSipleMargine, c); }

void TPCheck::setHintSecondLine(const QString& text) {
    FHintSecondLine = text;
    // The hint is the tool tip; a second line joins it after a carriage return.
    if (!toolTip().isEmpty() && !text.isEmpty()) setToolTip(toolTip() + QLatin1Char('\r') + text);
}

QColor TPCheck::Color() const { return palette().color(QPalette::Normal, backgroundRole()); }

void TPCheck::setColor(const QColor& c) {
    QPalette pal = palette();
    // The colour is stored in the palette under the widget's background role, which is where
    // paintEvent reads its fill.
    pal.setColor(backgroundRole(), c);
    setPalette(pal);
}

}  // namespace kx
