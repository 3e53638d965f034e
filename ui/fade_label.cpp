/*
 * Implements the fading label. frame_ steps one unit per timer tick toward target_, and the pen
 * colour is mixed from the two colours in proportion to frame_ / frameCount_. Entering the widget
 * sets the target to frameCount_ and leaving sets it to 0. The timer runs only while the frame
 * differs from the target.
 */
#include "ui/fade_label.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace kx {

TFadeLabel::TFadeLabel(QWidget* parent) : QWidget(parent) {
    timer_ = new QTimer(this);
    // 10 ms is the starting interval; setFrameInterval replaces it.
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, &TFadeLabel::Tick);
}

void TFadeLabel::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void TFadeLabel::setFontColor(const QColor& c) {
    fontColor_ = c;
    update();
}

void TFadeLabel::setHighlightColor(const QColor& c) {
    highlightColor_ = c;
    update();
}

// Keeps the direction of the fade: a target at the old full count moves to the new one, and frame_
// is clamped into range. From frame 80 toward 100, setFrameCount(50) gives target 50 and frame 50.
// A count of 0 or less becomes 1, so CurrentColor never divides by zero.
void TFadeLabel::setFrameCount(int frames) {
    const bool highlighted = target_ == frameCount_;
    frameCount_ = std::max(1, frames);
    target_ = highlighted ? frameCount_ : 0;
    frame_ = std::clamp(frame_, 0, frameCount_);
    update();
}

int TFadeLabel::FrameInterval() const { return timer_->interval(); }
// Intervals below 1 ms become 1.
void TFadeLabel::setFrameInterval(int milliseconds) { timer_->setInterval(std::max(1, milliseconds)); }

void TFadeLabel::FadeIn() { FadeTo(frameCount_); }
void TFadeLabel::FadeOut() { FadeTo(0); }

void TFadeLabel::FadeTo(int target) {
    target_ = target;
    // A timer that is already running keeps going, so a reversed fade carries on from the current
    // frame.
    if (Fading() && !timer_->isActive()) timer_->start();
}

void TFadeLabel::Tick() {
    if (frame_ < target_) ++frame_;
    else if (frame_ > target_) --frame_;
    // The timer stops on the tick that reaches the target.
    if (!Fading()) timer_->stop();
    update();
}

QColor TFadeLabel::CurrentColor() const {
    // Integer mixing truncates toward zero: from blue (0,0,255) to yellow (255,255,0) at frame 50
    // of 100 gives (127,127,128).
    const auto mix = [this](int from, int to) { return from + (to - from) * frame_ / frameCount_; };
    return QColor(mix(fontColor_.red(), highlightColor_.red()), mix(fontColor_.green(), highlightColor_.green()),
                  mix(fontColor_.blue(), highlightColor_.blue()));
}

void TFadeLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(CurrentColor());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TFadeLabel::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    FadeIn();
}

void TFadeLabel::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    FadeOut();
}

}  // namespace kx
