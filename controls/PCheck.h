// TPCheck: the flat check box used by every window. Custom drawn from small
// built-in images, with hot tracking, a hand cursor and a click sound.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

namespace kx {

class TPCustomCheck : public QWidget {
    Q_OBJECT
public:
    enum TLeft { taRightJustify, taLeftJustify };
    enum TImageType { igCrossRed, igHookBlue, igCirce, igCrossBlue, igCrossGreen, igHookLime, igHookRed };
    enum TMargine { bmNone, bmLowered, bmRaised, bmSimple };

    explicit TPCustomCheck(QWidget* owner = nullptr);
    ~TPCustomCheck() override;

    // Plays the built-in WAV sound of that name (silent without an audio device).
    static void PlayClickSound(const QString& soundName);

signals:
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnClick();
    void OnMouseEnter();
    void OnMouseExit();

protected:
    // State, in declared order.
    bool FTransparent = false;
    QRect DrawArea;
    QRect CaptionArea;
    bool FShowFocused = true;
    bool FFlat = false;
    int Hot = 0;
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
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool pressedLeft_ = false;
    bool suppressNextClick_ = false;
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
    void setCaption(const QString& text);
    int HotState() const { return Hot; }
    QRect CaptionRect() const { return CaptionArea; }
    QRect DrawRect() const { return DrawArea; }
};

}  // namespace kx
