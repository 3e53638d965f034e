// TSkinnedFrame: the frame a window without a system border draws around
// itself: a title bar of three parts with a centred caption, side and bottom
// edges, and a close button with three looks. The frame moves its window when
// the title bar is dragged and runs the window's close action on a click of
// the close button. The main window and the about window each own one, with
// their own geometry and caption. A window without a system border uses it so:
//   frame = new TSkinnedFrame(this, AboutFrameLayout(), [this] { close(); });
//   content->raise();                  // the content lies over the frame
//   frame->addMouseMoveClearer(this);  // moves over these clear the close looks
//   frame->applyWindowShape();         // rounded top corners
#pragma once

#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

namespace kx {

// One picture control of the frame: a bitmap drawn at its place, scaled to
// the part's size when the part is stretched.
class TFramePart : public QWidget {
    Q_OBJECT
public:
    TFramePart(const QString& name, const QPixmap& bitmap, bool stretched, QWidget* parent);
    const QPixmap& bitmap() const { return bitmap_; }
    bool stretched() const { return stretched_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap bitmap_;
    bool stretched_;
};

// The thirteen parts, by name.
enum class FramePart { TL, TC, TR, xn, xs, xc, L, R, BLcon, BRcon, BL, BC, BR };
constexpr int FramePartCount = 13;
QString FramePartName(FramePart part);

// Where a window puts its frame.
struct TFrameLayout {
    QSize windowSize;
    std::array<QRect, FramePartCount> parts;  // indexed by FramePart
    std::vector<FramePart> paintOrder;        // later parts are drawn over earlier ones
    QString captionName;                      // the caption label's name
    QRect captionRect;
    QString captionText;
};

// The main window's and the about window's frames.
const TFrameLayout& MainFrameLayout();
const TFrameLayout& AboutFrameLayout();

// The colour whose pixels the window does not show (red 120, green 70, blue 70).
constexpr QRgb FrameKeyColour = 0xFF784646;

class TSkinnedFrame : public QObject {
    Q_OBJECT
public:
    // Builds the parts and the caption label as children of `host` (the
    // widget that covers the whole window), in paint order. The window's
    // content is raised over them by its owner. `closeAction` runs on a click
    // of the close button.
    TSkinnedFrame(QWidget* host, const TFrameLayout& layout, std::function<void()> closeAction);

    TFramePart* part(FramePart p) const { return parts_[static_cast<int>(p)]; }
    QLabel* caption() const { return caption_; }

    // Shows or hides all parts and the caption label at once. When shown,
    // only the normal look of the close button is visible.
    void setFrameVisible(bool visible);
    bool frameVisible() const { return visible_; }

    // The window's shape: everything but the key-coloured pixels of the two
    // title-bar ends.
    QRegion windowShape() const;
    // Applies windowShape() as the window's mask (or clears it when hidden).
    void applyWindowShape();

    // Controls whose pointer moves clear the close button's hover and
    // pressed looks (the window's own background and chosen controls).
    void addMouseMoveClearer(QWidget* w);

    // --- drag state, in screen coordinates ---
    // The window follows the pointer: while dragging, its top-left corner
    // keeps the distance to the pointer that it had when the button went
    // down. Screen positions are used because the window moves under the
    // pointer, which changes every position taken relative to the window.
    bool Dragging = false;
    bool Moved = false;         // the last pointer event on a title-bar part moved the pointer
    int LastX = 0;              // the pointer at the last event on a title-bar part
    int LastY = 0;
    QPoint DragOffset;          // window top-left minus pointer, taken when the drag started

    // --- mouse handlers (X, Y: the pointer on the screen) ---
    void TLMouseDown(Qt::MouseButton button, int X, int Y);
    void TLMouseUp(Qt::MouseButton button);
    void TCMouseMove(int X, int Y);
    void xnMouseMove();
    void xsMouseDown(Qt::MouseButton button);
    void xsMouseUp(Qt::MouseButton button);
    void xsClick();
    void xcMouseMove();
    void FormMouseMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isTitlePart(QObject* o) const;
    QWidget* window() const;
    QPointer<QWidget> host_;
    const TFrameLayout& layout_;
    std::function<void()> closeAction_;
    std::array<TFramePart*, FramePartCount> parts_{};
    QLabel* caption_ = nullptr;
    bool visible_ = true;
    bool xsPressedLeft_ = false;
};

}  // namespace kx
