// TLedScreen: an LED dot-matrix sign of 90 x 8 round dots that shows one line
// of text in a built-in font and animates it with twenty effects. Every
// effect counts ticks of the control's own 10 ms timer; Tick() runs one, so
// a caller (or a test) can drive the effects without waiting.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

class QTimer;

namespace kx {

// Raised by an effect operation that cannot lay out its text.
class ELedScreenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TLedScreen : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor LightColor READ LightColor WRITE setLightColor)
    Q_PROPERTY(QColor DarkColor READ DarkColor WRITE setDarkColor)
    Q_PROPERTY(QColor Background READ Background WRITE setBackground)
public:
    static constexpr int DisplayColumns = 90;
    static constexpr int DotRows = 8;
    static constexpr int DotCell = 5;                      // pixels per dot, each way
    static constexpr int FrameWidth = DisplayColumns * DotCell;  // 450
    static constexpr int FrameHeight = DotRows * DotCell;        // 40
    static constexpr int TickMilliseconds = 10;
    // The scroll effects run the text between two blank stretches this wide
    // (15 blanks of the font), so it enters and leaves from an empty sign.
    static constexpr int ScrollMargin = DisplayColumns;

    enum TAlign { alLeft = 0, alRight = 1, alCenter = 2 };
    using DisplayColumnsArray = std::array<std::uint8_t, DisplayColumns>;

    explicit TLedScreen(QWidget* owner);
    ~TLedScreen() override;

    // Colours of lit dots, unlit dots and the gaps; a change redraws the
    // dot patterns and repaints.
    QColor LightColor() const { return FLightColor; }
    void setLightColor(const QColor& c);
    QColor DarkColor() const { return FDarkColor; }
    void setDarkColor(const QColor& c);
    QColor Background() const { return FBackground; }
    void setBackground(const QColor& c);

    // The twenty effects. Each replaces the running one (whose end is then
    // never reported); the first frame comes at the next tick. The in-place
    // effects throw ELedScreenError("Text too long") for a text wider than
    // the sign, before anything changes.
    virtual void ScrollLeft(const QString& Text, std::int32_t Repeats, std::uint16_t Tag);
    virtual void ScrollRight(const QString& Text, std::int32_t Repeats, std::uint16_t Tag);
    virtual void FallThrough(const QString& Text, std::int32_t Repeats, std::uint16_t Tag, int Align);
    virtual void RiseThrough(const QString& Text, std::int32_t Repeats, std::uint16_t Tag, int Align);
    virtual void ScrollInFromRight(const QString& Text, std::uint16_t Tag, int Align);
    virtual void ScrollInFromLeft(const QString& Text, std::uint16_t Tag, int Align);
    virtual void RiseIn(const QString& Text, std::uint16_t Tag, int Align);
    virtual void DropIn(const QString& Text, std::uint16_t Tag, int Align);
    virtual void ScrollOutLeft(const QString& Text, std::uint16_t Tag, int Align);
    virtual void ScrollOutRight(const QString& Text, std::uint16_t Tag, int Align);
    virtual void RiseOut(const QString& Text, std::uint16_t Tag, int Align);
    virtual void DropOut(const QString& Text, std::uint16_t Tag, int Align);
    virtual void RowsInFromRight(const QString& Text, std::uint16_t Tag, int Align);
    virtual void RowsInFromLeft(const QString& Text, std::uint16_t Tag, int Align);
    virtual void RowsOutLeft(const QString& Text, std::uint16_t Tag, int Align);
    virtual void RowsOutRight(const QString& Text, std::uint16_t Tag, int Align);
    virtual void ColumnsRiseIn(const QString& Text, std::uint16_t Tag, int Align);
    virtual void ColumnsDropIn(const QString& Text, std::uint16_t Tag, int Align);
    virtual void ColumnsRiseOut(const QString& Text, std::uint16_t Tag, int Align);
    virtual void ColumnsDropOut(const QString& Text, std::uint16_t Tag, int Align);

    // One timer tick: runs a step of the running effect; idle otherwise.
    void Tick();
    bool EffectRunning() const { return FStep != nullptr; }
    QTimer* Timer() const { return FTimer; }

    // The dot columns on show (bit 0 = top row), index 0 = display column 1.
    const DisplayColumnsArray& Display() const { return FDisplay; }
    int TextWidth() const { return FTextWidth; }
    std::uint16_t Tag() const { return FTag; }
    std::uint16_t FinishedTag() const { return FFinishedTag; }
    // The drawing of all 256 dot columns, 1280 x 40.
    const QImage& DotPatterns() const { return FDotPatterns; }
    // The frame as painted: 450 x 40, put together from DotPatterns.
    QImage RenderFrame();

    // The font: the dot columns of a character's glyph (ending with its
    // unlit spacer), or empty when the font has no glyph for it.
    static std::span<const std::uint8_t> Glyph(QChar c);

signals:
    void OnFinish(QObject* Sender);

protected:
    virtual void BuildDotPatterns();
    virtual void DrawDot(QImage& target, int x, int y, bool lit);
    // Fills TextColumns and TextWidth; `inPlace` selects the 90-column
    // layout at `Align`, otherwise the scroll layout.
    virtual void RenderText(const QString& Text, bool inPlace, int Align);

    virtual void ScrollLeftStep();
    virtual void ScrollRightStep();
    virtual void FallThroughStep();
    virtual void RiseThroughStep();
    virtual void ScrollInFromRightStep();
    virtual void ScrollInFromLeftStep();
    virtual void RiseInStep();
    virtual void DropInStep();
    virtual void ScrollOutLeftStep();
    virtual void ScrollOutRightStep();
    virtual void RiseOutStep();
    virtual void DropOutStep();
    virtual void RowsInFromRightStep();
    virtual void RowsInFromLeftStep();
    virtual void RowsOutLeftStep();
    virtual void RowsOutRightStep();
    virtual void ColumnsRiseInStep();
    virtual void ColumnsDropInStep();
    virtual void ColumnsRiseOutStep();
    virtual void ColumnsDropOutStep();

    void paintEvent(QPaintEvent* e) override;

private:
    using StepFn = void (TLedScreen::*)();
    enum class Phase { In, Out };
    static constexpr int GridColumns = 2 * DisplayColumns;
    static constexpr int RowMove = 3;                             // columns per tick
    static constexpr int RowTicks = DisplayColumns / RowMove;     // 30 ticks per row

    // Width of the text and the column where the in-place layout starts it;
    // throws for the in-place layout when the text does not fit.
    static int MeasureText(const QString& text);
    static int AlignOffset(int width, int align);
    static int CentreGap(int width) { return (DisplayColumns - width) / 2; }
    std::uint8_t TextColumn(long long index) const;

    void Start(StepFn step, std::uint16_t tag);
    void EndEffect();
    void ShowWindow(long long position);
    void ShowShifted(bool down, int by);
    void Paint();
    void StartThrough(const QString& text, std::int32_t repeats, std::uint16_t tag, int align, StepFn step);
    void ThroughStep(bool falling);
    void InStep(bool rising);
    void OutStep(bool rising);
    void StartRows(const QString& text, std::uint16_t tag, int align, bool textLeft, StepFn step);
    void RowsStep(bool moveLeft, bool showRightHalf);
    void StartColumns(const QString& text, std::uint16_t tag, int align, StepFn step);
    void ColumnsStep(bool down, bool building);
    void Rebuild();

    QColor FLightColor;
    QColor FDarkColor;
    QColor FBackground;

    DisplayColumnsArray FDisplay{};
    std::vector<std::uint8_t> FTextColumns;
    int FTextWidth = 0;
    QImage FDotPatterns;
    QImage FFrame;
    QTimer* FTimer = nullptr;

    StepFn FStep = nullptr;
    std::uint16_t FTag = 0;
    std::uint16_t FFinishedTag = 0;
    long long FPosition = 0;  // window position P
    long long FStop = 0;      // stop position S
    std::int32_t FRepeats = 0;
    std::int64_t FPasses = 0;
    int FStepCount = 0;
    Phase FPhase = Phase::In;
    int FColumn = 0;          // current column k
    int FAlignStart = 0;      // A
    bool FDotGrid[DotRows][GridColumns] = {};
    bool FRowDone[DotRows] = {};
};

}  // namespace kx
