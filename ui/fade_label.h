// TFadeLabel: a one-line text that fades from its colour to a highlight
// colour while the pointer is over it, and back when the pointer leaves.
// The fade runs in frames of a timer; Tick() runs one, so a caller can drive it.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QTimer;

namespace kx {

class TFadeLabel : public QWidget {
    Q_OBJECT
public:
    explicit TFadeLabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void setCaption(const QString& text);
    QColor FontColor() const { return fontColor_; }
    void setFontColor(const QColor& c);
    QColor HighlightColor() const { return highlightColor_; }
    void setHighlightColor(const QColor& c);
    // Frames from one colour to the other, and the time between two frames.
    int FrameCount() const { return frameCount_; }
    void setFrameCount(int frames);
    int FrameInterval() const;
    void setFrameInterval(int milliseconds);

    // Starts fading toward the highlight colour or back to the font colour.
    void FadeIn();
    void FadeOut();
    // One frame of the fade; nothing when the fade has arrived.
    void Tick();
    // The colour the text has now.
    QColor CurrentColor() const;
    bool Fading() const { return frame_ != target_; }
    QTimer* Timer() const { return timer_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void FadeTo(int target);

    QString caption_;
    QColor fontColor_ = Qt::blue;
    QColor highlightColor_ = Qt::yellow;
    int frameCount_ = 100;
    int frame_ = 0;   // 0 = font colour, frameCount_ = highlight colour
    int target_ = 0;
    QTimer* timer_ = nullptr;
};

}  // namespace kx
