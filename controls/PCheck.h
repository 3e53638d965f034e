// TPCheck: the flat check box used by every window. Custom drawn from small
// built-in images, with hot tracking, a hand cursor and a click sound.
//
// A left-button press inverts Checked *before* OnMouseDown is raised, so a
// handler already sees the new state; a window that wants a display-only box
// inverts it back in that handler.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

namespace kx {

class TPCustomCheck : public QWidget {
    Q_OBJECT
public:
    enum TLeft { taRightJustify, taLeftJustify };
    enum TImageType { igCrossRed, igHookBlue, igCirce, igCrossBlue, igCrossGreen, igHookLime, igHookRed };
    enum TMargine { bmNone, bmLowered, bmRaised, bmSimple };

    explicit TPCustomCheck(QWidget* owner = nullptr);
    ~TPCustomCheck() override;

    // Plays the built-in WAV sound of that name (":/sound/<name>.wav").
    // The sound is started and the call returns at once: waiting for its end
    // would freeze the window. Silent where there is no audio device or no
    // such sound.
    static void PlayClickSound(const QString& soundName);
    // Replaces the player (tests record the sounds asked for); nullptr
    // restores the real one.
    static void SetSoundPlayer(std::function<void(const QString&)> player);

    // The shared 8 x 8 highlight pattern; null until some box painted itself hot.
    static const QImage* HotPattern();
    // The built-in image of that name with its key-coloured pixels made
    // transparent (the key is the bottom-left pixel); null image if missing.
    static QImage CheckImage(const QString& name);
    // The letter after a single "&" in `caption`, or a null QChar.
    static QChar AcceleratorChar(const QString& caption);

signals:
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void OnClick();
    void OnMouseEnter();
    void OnMouseExit();
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnEnter();
    void OnExit();

protected:
    // State, in declared order.
    bool FTransparent = false;
    QRect DrawArea;     // client area less the frame, recomputed at every paint
    QRect CaptionArea;  // where the caption was last drawn
    QColor TransparentColor;  // key colour of the image drawn last
    bool FShowFocused = true;
    bool FFlat = false;
    int Hot = 0;
    QColor FontColor;  // caption colour of the last paint
    QString FVersion = QStringLiteral("Version 1.00");
    bool FChecked = false;
    bool FShowHandCursor = true;
    bool FPlayMusic = true;
    bool FHotTrack = true;
    TImageType FImageType = igCrossRed;
    TMargine FStyle = bmNone;
    TLeft FAlignment = taRightJustify;
    QColor FColorSipleMargine = QColor(0, 0, 255);
    QString FHintSecondLine;
    QString FCaption;

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

    void SetCaptionText(const QString& text);
    // Stores a changed look-affecting value and schedules a repaint.
    template <class T>
    void StoreAndUpdate(T& field, const T& value) {
        if (field == value) return;
        field = value;
        update();
    }
    void SetHot(int hot);

private:
    void PressLeft(QMouseEvent* e);
    void Accelerate();
    void ResetCursor();
    void PaintParentInto(class QPainter& p);
    void DrawCaption(class QPainter& p, int x, int top, int w, int h);
    void DrawImage(class QPainter& p, const QString& name, int left, int top);

    bool pressedLeft_ = false;
    bool handCursorSet_ = false;
    int shortcutId_ = 0;
};

class TPCheck : public TPCustomCheck {
    Q_OBJECT
public:
    explicit TPCheck(QWidget* owner = nullptr) : TPCustomCheck(owner) {}

    bool Transparent() const { return FTransparent; }
    void setTransparent(bool v);
    bool ShowFocused() const { return FShowFocused; }
    void setShowFocused(bool v) { FShowFocused = v; }
    bool Flat() const { return FFlat; }
    void setFlat(bool v);
    QString Version() const { return FVersion; }
    void setVersion(const QString&) {}  // the text always stays "Version 1.00"
    bool HotTrack() const { return FHotTrack; }
    void setHotTrack(bool v) { FHotTrack = v; }
    bool Checked() const { return FChecked; }
    void setChecked(bool v) { FChecked = v; update(); }
    TLeft Alignment() const { return FAlignment; }
    void setAlignment(TLeft v);
    TImageType ImageType() const { return FImageType; }
    void setImageType(TImageType v);
    bool ShowHandCursor() const { return FShowHandCursor; }
    void setShowHandCursor(bool v) { FShowHandCursor = v; }
    bool PlayMusic() const { return FPlayMusic; }
    void setPlayMusic(bool v) { FPlayMusic = v; }
    TMargine Style() const { return FStyle; }
    void setStyle(TMargine v);
    QColor ColorSipleMargine() const { return FColorSipleMargine; }
    void setColorSipleMargine(const QColor& c);
    QString HintSecondLine() const { return FHintSecondLine; }
    void setHintSecondLine(const QString& text);
    QString Caption() const { return FCaption; }
    void setCaption(const QString& text) { SetCaptionText(text); }
    // The fill colour (the palette's window colour, inherited from the parent
    // until set).
    QColor Color() const;
    void setColor(const QColor& c);
    // On: reached with Tab. Off: focus only by mouse or program.
    bool TabStop() const { return focusPolicy() == Qt::StrongFocus; }
    void setTabStop(bool v) { setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus); }
    int HotState() const { return Hot; }
    QRect CaptionRect() const { return CaptionArea; }
    QRect DrawRect() const { return DrawArea; }
};

}  // namespace kx
