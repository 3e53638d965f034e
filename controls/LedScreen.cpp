/*
 * Drives a dot-matrix sign widget. Text is turned into a row of column bytes through a built-in
 * font, with bit j of a byte lighting dot row j. On every timer tick the running effect's step
 * function writes DisplayColumns bytes into FDisplay and paints them, copying one strip per byte
 * from an atlas of all 256 column patterns; a colour change therefore rebuilds the atlas. Each
 * effect first calls RenderText and then Start, which stores the step and a tag. EndEffect stops
 * the steps, records the tag and emits OnFinish; starting another effect replaces the running one.
 */
#include "controls/LedScreen.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace kx {

namespace {

// One glyph of the sign's font: its dot columns, left to right, the last one
// being the unlit spacer before the next character.
struct GlyphDef {
    // FindGlyph stores glyphs in a 256-entry table indexed by this character, so every `ch` must
    // be below 256.
    char16_t ch;
    // Columns used from `columns`, the spacer included; it is the glyph's width in MeasureText and
    // RenderText, so '1' takes 4 columns.
    std::uint8_t count;
    // In each byte bit j lights row j, row 0 at the top, as BuildDotPatterns draws it.
    std::uint8_t columns[6];
};

// The 86 characters of the font (Windows-1252 positions; "²" and "³" are
// the only ones above 127, where Windows-1252 and Unicode agree).
constexpr GlyphDef kFont[] = {
    {u' ', 6, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {u'!', 2, {0x5F, 0x00}},
    {u'"', 6, {0x05, 0x03, 0x00, 0x05, 0x03, 0x00}}, {u'$', 6, {0x48, 0x54, 0xFE, 0x54, 0x24, 0x00}},
    {u'(', 4, {0x1C, 0x22, 0x41, 0x00}},             {u')', 4, {0x41, 0x22, 0x1C, 0x00}},
    {u'*', 6, {0x22, 0x14, 0x08, 0x14, 0x22, 0x00}}, {u'+', 6, {0x08, 0x08, 0x3E, 0x08, 0x08, 0x00}},
    {u',', 3, {0x50, 0x30, 0x00}},                   {u'-', 6, {0x08, 0x08, 0x08, 0x08, 0x08, 0x00}},
    {u'.', 3, {0x60, 0x60, 0x00}},                   {u'/', 6, {0x20, 0x10, 0x08, 0x04, 0x02, 0x00}},
    {u'0', 6, {0x3E, 0x51, 0x49, 0x45, 0x3E, 0x00}}, {u'1', 4, {0x42, 0x7F, 0x40, 0x00}},
    {u'2', 6, {0x42, 0x61, 0x51, 0x49, 0x46, 0x00}}, {u'3', 6, {0x21, 0x41, 0x45, 0x4B, 0x31, 0x00}},
    {u'4', 6, {0x18, 0x14, 0x12, 0x7F, 0x10, 0x00}}, {u'5', 6, {0x27, 0x45, 0x45, 0x45, 0x39, 0x00}},
    {u'6', 6, {0x3C, 0x4A, 0x49, 0x49, 0x30, 0x00}}, {u'7', 6, {0x01, 0x01, 0x79, 0x05, 0x03, 0x00}},
    {u'8', 6, {0x36, 0x49, 0x49, 0x49, 0x36, 0x00}}, {u'9', 6, {0x06, 0x49, 0x49, 0x29, 0x1E, 0x00}},
    {u':', 3, {0x36, 0x36, 0x00}},                   {u';', 3, {0x56, 0x36, 0x00}},
    {u'<', 5, {0x08, 0x14, 0x22, 0x41, 0x00}},       {u'=', 6, {0x14, 0x14, 0x14, 0x14, 0x14, 0x00}},
    {u'>', 5, {0x41, 0x22, 0x14, 0x08, 0x00}},       {u'?', 6, {0x02, 0x01, 0x51, 0x09, 0x06, 0x00}},
    {u'A', 6, {0x7E, 0x09, 0x09, 0x09, 0x7E, 0x00}}, {u'B', 6, {0x7F, 0x49, 0x49, 0x49, 0x36, 0x00}},
    {u'C', 6, {0x3E, 0x41, 0x41, 0x41, 0x22, 0x00}}, {u'D', 6, {0x7F, 0x41, 0x41, 0x22, 0x1C, 0x00}},
    {u'E', 6, {0x7F, 0x49, 0x49, 0x49, 0x41, 0x00}}, {u'F', 6, {0x7F, 0x09, 0x09, 0x09, 0x01, 0x00}},
    {u'G', 6, {0x3E, 0x41, 0x49, 0x49, 0x7A, 0x00}}, {u'H', 6, {0x7F, 0x08, 0x08, 0x08, 0x7F, 0x00}},
    {u'I', 4, {0x41, 0x7F, 0x41, 0x00}},             {u'J', 6, {0x20, 0x40, 0x41, 0x3F, 0x01, 0x00}},
    {u'K', 6, {0x7F, 0x08, 0x14, 0x22, 0x41, 0x00}}, {u'L', 6, {0x7F, 0x40, 0x40, 0x40, 0x40, 0x00}},
    {u'M', 6, {0x7F, 0x02, 0x0C, 0x02, 0x7F, 0x00}}, {u'N', 6, {0x7F, 0x04, 0x08, 0x10, 0x7F, 0x00}},
    {u'O', 6, {0x3E, 0x41, 0x41, 0x41, 0x3E, 0x00}}, {u'P', 6, {0x7F, 0x09, 0x09, 0x09, 0x06, 0x00}},
    {u'Q', 6, {0x3E, 0x41, 0x51, 0x21, 0x5E, 0x00}}, {u'R', 6, {0x7F, 0x09, 0x19, 0x29, 0x46, 0x00}},
    {u'S', 6, {0x26, 0x49, 0x49, 0x49, 0x32, 0x00}}, {u'T', 6, {0x01, 0x01, 0x7F, 0x01, 0x01, 0x00}},
    {u'U', 6, {0x3F, 0x40, 0x40, 0x40, 0x3F, 0x00}}, {u'V', 6, {0x1F, 0x20, 0x40, 0x20, 0x1F, 0x00}},
    {u'W', 6, {0x3F, 0x40, 0x38, 0x40, 0x3F, 0x00}}, {u'X', 6, {0x63, 0x14, 0x08, 0x14, 0x63, 0x00}},
    {u'Y', 6, {0x07, 0x08, 0x70, 0x08, 0x07, 0x00}}, {u'Z', 6, {0x61, 0x51, 0x49, 0x45, 0x43, 0x00}},
    {u'[', 4, {0x7F, 0x41, 0x41, 0x00}},             {u'\\', 6, {0x02, 0x04, 0x08, 0x10, 0x20, 0x00}},
    {u']', 4, {0x41, 0x41, 0x7F, 0x00}},             {u'^', 6, {0x04, 0x02, 0x01, 0x02, 0x04, 0x00}},
    {u'a', 6, {0x20, 0x54, 0x54, 0x54, 0x78, 0x00}}, {u'b', 6, {0x7F, 0x48, 0x44, 0x44, 0x38, 0x00}},
    {u'c', 6, {0x38, 0x44, 0x44, 0x44, 0x20, 0x00}}, {u'd', 6, {0x38, 0x44, 0x44, 0x48, 0x7F, 0x00}},
    {u'e', 6, {0x38, 0x54, 0x54, 0x54, 0x58, 0x00}}, {u'f', 5, {0x04, 0x7E, 0x05, 0x01, 0x00}},
    {u'g', 6, {0x98, 0xA4, 0xA4, 0xA4, 0x7C, 0x00}}, {u'h', 6, {0x7F, 0x08, 0x04, 0x04, 0x78, 0x00}},
    {u'i', 4, {0x44, 0x7D, 0x40, 0x00}},             {u'j', 4, {0x80, 0x84, 0x7D, 0x00}},
    {u'k', 6, {0x7F, 0x20, 0x10, 0x28, 0x44, 0x00}}, {u'l', 4, {0x41, 0x7F, 0x40, 0x00}},
    {u'm', 6, {0x7C, 0x04, 0x78, 0x04, 0x78, 0x00}}, {u'n', 6, {0x7C, 0x08, 0x04, 0x04, 0x78, 0x00}},
    {u'o', 6, {0x38, 0x44, 0x44, 0x44, 0x38, 0x00}}, {u'p', 6, {0xFC, 0x24, 0x24, 0x24, 0x18, 0x00}},
    {u'q', 6, {0x18, 0x24, 0x24, 0x24, 0xFC, 0x00}}, {u'r', 6, {0x7C, 0x08, 0x04, 0x04, 0x08, 0x00}},
    {u's', 6, {0x48, 0x54, 0x54, 0x54, 0x24, 0x00}}, {u't', 5, {0x04, 0x3F, 0x44, 0x40, 0x00}},
    {u'u', 6, {0x3C, 0x40, 0x40, 0x40, 0x7C, 0x00}}, {u'v', 6, {0x1C, 0x20, 0x40, 0x20, 0x1C, 0x00}},
    {u'w', 6, {0x3C, 0x40, 0x30, 0x40, 0x3C, 0x00}}, {u'x', 6, {0x44, 0x24, 0x38, 0x48, 0x44, 0x00}},
    {u'y', 6, {0x9C, 0xA0, 0xA0, 0x60, 0x1C, 0x00}}, {u'z', 6, {0x44, 0x64, 0x54, 0x4C, 0x44, 0x00}},
    {u'\u00B2', 4, {0x1D, 0x15, 0x17, 0x00}},        {u'\u00B3', 5, {0x15, 0x15, 0x15, 0x0A, 0x00}},
};
static_assert(std::size(kFont) == 86, "the sign's font has 86 characters");

// A character the font lacks takes the width of a blank and shows as that
// many unlit columns, so the measured and the drawn text always agree.
constexpr int kMissingGlyphWidth = 6;

const GlyphDef* FindGlyph(QChar c) {
    // Built once, on the first call; characters the font lacks stay null.
    static const auto table = [] {
        std::array<const GlyphDef*, 256> t{};
        for (const GlyphDef& g : kFont) t[g.ch] = &g;
        return t;
    }();
    // A character at 256 or above is treated like one missing from the font.
    return c.unicode() < table.size() ? table[c.unicode()] : nullptr;
}

// Moves dots to higher rows, that is down: ShiftDown(0x03, 2) is 0x0C. Dots pushed past row 7 are
// lost in the cast, and a shift of 8 or more gives 0.
std::uint8_t ShiftDown(std::uint8_t v, int n) { return n >= 8 ? 0 : static_cast<std::uint8_t>(v << n); }
// Moves dots up: ShiftUp(0x0C, 2) is 0x03.
std::uint8_t ShiftUp(std::uint8_t v, int n) { return n >= 8 ? 0 : static_cast<std::uint8_t>(v >> n); }

}  // namespace

TLedScreen::TLedScreen(QWidget* owner)
    : QWidget(owner), FLightColor(Qt::red), FDarkColor(128, 0, 0), FBackground(Qt::black) {
    resize(FrameWidth, FrameHeight);
    FFrame = QImage(FrameWidth, FrameHeight, QImage::Format_RGB32);
    BuildDotPatterns();
    // The timer is a child of the widget, so Qt deletes it with the widget; it runs from here on,
    // and ticks do nothing while no step is set.
    FTimer = new QTimer(this);
    FTimer->setInterval(TickMilliseconds);
    connect(FTimer, &QTimer::timeout, this, &TLedScreen::Tick);
    FTimer->start();
}

TLedScreen::~TLedScreen() = default;

// --- colours and pictures ---------------------------------------------------

void TLedScreen::setLightColor(const QColor& c) { FLightColor = c; Rebuild(); }
void TLedScreen::setDarkColor(const QColor& c) { FDarkColor = c; Rebuild(); }
void TLedScreen::setBackground(const QColor& c) { FBackground = c; Rebuild(); }

void TLedScreen::Rebuild() {
    // The atlas holds the colours, so it must be redrawn before the next paint uses them.
    BuildDotPatterns();
    update();
}

void TLedScreen::DrawDot(QImage& target, int x, int y, bool lit) {
    const QRgb gap = FBackground.rgb();
    const QRgb dot = (lit ? FLightColor : FDarkColor).rgb();
    // The whole cell is cleared to the background first, so a dot drawn over an older one leaves
    // no pixels of it.
    for (int row = 0; row < DotCell; ++row)
        for (int col = 0; col < DotCell; ++col) target.setPixel(x + col, y + row, gap);
    // A 4 x 4 dot with cut corners; the fifth row and column stay gap.
    for (int col = 1; col <= 2; ++col) {
        target.setPixel(x + col, y, dot);
        target.setPixel(x + col, y + 3, dot);
    }
    for (int col = 0; col <= 3; ++col) {
        target.setPixel(x + col, y + 1, dot);
        target.setPixel(x + col, y + 2, dot);
    }
}

void TLedScreen::BuildDotPatterns() {
    // The atlas is allocated only once, on the first call, and later calls redraw it in place:
    // strip v is DotCell wide and shows byte v as a column of dots.
    if (FDotPatterns.isNull()) FDotPatterns = QImage(256 * DotCell, FrameHeight, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v)
        for (int j = 0; j < DotRows; ++j) DrawDot(FDotPatterns, DotCell * v, DotCell * j, (v >> j) & 1);
}

QImage TLedScreen::RenderFrame() {
    QPainter p(&FFrame);
    // Source mode replaces the frame's pixels instead of blending with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < DisplayColumns; ++i)
        p.drawImage(QPoint(DotCell * i, 0), FDotPatterns, QRect(DotCell * FDisplay[i], 0, DotCell, FrameHeight));
    return FFrame;
}

void TLedScreen::paintEvent(QPaintEvent*) {
    // Each paint renders the current FDisplay, so a step only has to set the bytes and paint.
    RenderFrame();
    QPainter p(this);
    p.drawImage(QPoint(0, 0), FFrame);
}

// `repaint` paints at once rather than scheduling like `update`, so each tick's frame is on screen
// before the next step runs.
void TLedScreen::Paint() { repaint(0, 0, FrameWidth, FrameHeight); }

// --- text ---------------------------------------------------------------------

std::span<const std::uint8_t> TLedScreen::Glyph(QChar c) {
    const GlyphDef* g = FindGlyph(c);
    // No glyph gives an empty span; a found one points into the static font.
    if (!g) return {};
    return {g->columns, g->count};
}

int TLedScreen::MeasureText(const QString& text) {
    long long width = 0;
    for (QChar c : text) {
        const GlyphDef* g = FindGlyph(c);
        // For example "Hi!" measures 6 + 4 + 2 = 12 columns, and "50%" measures 18 because '%' is
        // missing and counts as 6.
        width += g ? g->count : kMissingGlyphWidth;
    }
    // No text that could be shown comes near this; it only keeps the sums in range.
    constexpr long long kMaxWidth = 1LL << 28;
    return static_cast<int>(std::min(width, kMaxWidth));
}

int TLedScreen::AlignOffset(int width, int align) {
    switch (align) {
        // A 12-column text starts at DisplayColumns - 12.
        case alRight: return DisplayColumns - width;
        case alCenter: return CentreGap(width);
        default: return 0;  // left, and any value that names no alignment
    }
}

void TLedScreen::RenderText(const QString& Text, bool inPlace, int Align) {
    const int width = MeasureText(Text);
    // The throw comes before any state changes, so a failed call leaves the previous text and
    // effect running.
    if (inPlace && width > DisplayColumns) throw ELedScreenError("Text too long");
    FTextWidth = width;
    int at = 0;
    if (inPlace) {
        // An in-place buffer is exactly DisplayColumns wide; ShowShifted, StartRows and
        // ColumnsStep index it by display column.
        FTextColumns.assign(DisplayColumns, 0);
        at = AlignOffset(width, Align);
    } else {
        // A scrolling text always sits after a blank margin, whatever the alignment; the scroll
        // effects apply the alignment through their start and stop positions instead.
        FTextColumns.assign(static_cast<std::size_t>(width) + 2 * ScrollMargin, 0);
        at = ScrollMargin;
    }
    // The column effects start building or removing here.
    FAlignStart = at;
    const std::size_t end = FTextColumns.size();
    for (QChar c : Text) {
        const GlyphDef* g = FindGlyph(c);
        const int count = g ? g->count : kMissingGlyphWidth;
        if (static_cast<std::size_t>(at) + count > end) break;  // only past the width limit
        // A missing glyph is only skipped over, leaving its columns unlit.
        if (g) std::copy_n(g->columns, count, FTextColumns.begin() + at);
        at += count;
    }
}

std::uint8_t TLedScreen::TextColumn(long long index) const {
    // Positions before or past the buffer read as blank, so scroll windows may run off either end.
    return index >= 0 && index < static_cast<long long>(FTextColumns.size()) ? FTextColumns[index] : 0;
}

// --- running effects ------------------------------------------------------------

void TLedScreen::Tick() {
    if (FStep) (this->*FStep)();
}

void TLedScreen::Start(StepFn step, std::uint16_t tag) {
    // A new effect just overwrites the step, so the replaced one never reaches EndEffect and gets
    // no OnFinish.
    FTag = tag;
    FStep = step;
}

void TLedScreen::EndEffect() {
    FStep = nullptr;
    // The ScrollLeft, ScrollIn and ScrollOut steps reset this to 0 on each of their ticks, so
    // while they run it reads 0.
    FFinishedTag = FTag;
    emit OnFinish(this);
}

void TLedScreen::ShowWindow(long long position) {
    // Window at position p shows buffer columns p to p + DisplayColumns - 1.
    for (int i = 0; i < DisplayColumns; ++i) FDisplay[i] = TextColumn(position + i);
}

void TLedScreen::ShowShifted(bool down, int by) {
    for (int i = 0; i < DisplayColumns; ++i)
        FDisplay[i] = down ? ShiftDown(FTextColumns[i], by) : ShiftUp(FTextColumns[i], by);
}

// Stop or start position by alignment: `left`, `right` or `centre`.
static long long ByAlign(int align, long long left, long long right, long long centre) {
    return align == TLedScreen::alRight ? right : align == TLedScreen::alCenter ? centre : left;
}

// 1, 2: endless or counted scrolling through the sign.

void TLedScreen::ScrollLeft(const QString& Text, std::int32_t Repeats, std::uint16_t Tag) {
    RenderText(Text, false, alLeft);
    FPosition = 0;
    FPasses = 0;
    // Repeats 0 ends after the first tick; a negative count is never reached, so the scroll goes
    // on until another effect replaces it.
    FRepeats = Repeats;
    Start(&TLedScreen::ScrollLeftStep, Tag);
}

void TLedScreen::ScrollLeftStep() {
    FFinishedTag = 0;
    ShowWindow(FPosition);
    // One pass covers window positions 0 to FTextWidth + ScrollMargin - 1: a 12-column text takes
    // 12 + ScrollMargin ticks.
    if (++FPosition == FTextWidth + ScrollMargin) {
        FPosition = 0;
        ++FPasses;
    }
    Paint();
    if (FPasses == FRepeats) EndEffect();
}

void TLedScreen::ScrollRight(const QString& Text, std::int32_t Repeats, std::uint16_t Tag) {
    RenderText(Text, false, alLeft);
    FPosition = FTextWidth + ScrollMargin;
    FPasses = 0;
    FRepeats = Repeats;
    Start(&TLedScreen::ScrollRightStep, Tag);
}

void TLedScreen::ScrollRightStep() {
    ShowWindow(FPosition);
    // Positions run down to 0 and wrap after it, so a pass here is one tick longer than in
    // ScrollLeftStep.
    if (--FPosition == -1) {
        FPosition = FTextWidth + ScrollMargin;
        ++FPasses;
    }
    Paint();
    if (FPasses == FRepeats) EndEffect();
}

// 3, 4: the text passes through the sign from top to bottom or back.

void TLedScreen::StartThrough(const QString& text, std::int32_t repeats, std::uint16_t tag, int align, StepFn step) {
    // In place, so a text wider than the sign throws here.
    RenderText(text, true, align);
    FPhase = Phase::In;
    FStepCount = 0;
    FPasses = 0;
    FRepeats = repeats;
    Start(step, tag);
}

void TLedScreen::FallThrough(const QString& Text, std::int32_t Repeats, std::uint16_t Tag, int Align) {
    StartThrough(Text, Repeats, Tag, Align, &TLedScreen::FallThroughStep);
}

void TLedScreen::RiseThrough(const QString& Text, std::int32_t Repeats, std::uint16_t Tag, int Align) {
    StartThrough(Text, Repeats, Tag, Align, &TLedScreen::RiseThroughStep);
}

void TLedScreen::ThroughStep(bool falling) {
    ++FStepCount;
    if (FPhase == Phase::In)
        ShowShifted(!falling, DotRows - FStepCount);
    else
        ShowShifted(falling, FStepCount);
    // Each half-pass takes DotRows ticks.
    if (FStepCount == DotRows) {
        FPhase = FPhase == Phase::In ? Phase::Out : Phase::In;
        FStepCount = 0;
        ++FPasses;  // half-passes
    }
    Paint();
    // The count is widened so doubling a large Repeats cannot overflow; Repeats 0 ends after the
    // first tick.
    if (FPasses == 2 * static_cast<std::int64_t>(FRepeats)) EndEffect();
}

void TLedScreen::FallThroughStep() { ThroughStep(true); }
void TLedScreen::RiseThroughStep() { ThroughStep(false); }

// 5, 6: the text scrolls in and stops.

void TLedScreen::ScrollInFromRight(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, false, Align);
    FPosition = 0;
    // ShowWindow runs before the increment, so the last window shown is FStop - 1.
    FStop = ByAlign(Align, DisplayColumns + 1, FTextWidth, DisplayColumns - CentreGap(FTextWidth));
    Start(&TLedScreen::ScrollInFromRightStep, Tag);
}

void TLedScreen::ScrollInFromRightStep() {
    FFinishedTag = 0;
    ShowWindow(FPosition);
    ++FPosition;
    Paint();
    // At least, not only at: an empty right-aligned text stops at 0, behind the start.
    if (FPosition >= FStop) EndEffect();
}

void TLedScreen::ScrollInFromLeft(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, false, Align);
    FPosition = FTextWidth + ScrollMargin;
    FStop = ByAlign(Align, DisplayColumns - 1, FTextWidth - 1, DisplayColumns - 1 - CentreGap(FTextWidth));
    Start(&TLedScreen::ScrollInFromLeftStep, Tag);
}

void TLedScreen::ScrollInFromLeftStep() {
    FFinishedTag = 0;
    ShowWindow(FPosition);
    --FPosition;
    Paint();
    // The decrement follows ShowWindow, so the last window shown is FStop + 1.
    if (FPosition <= FStop) EndEffect();
}

// 7, 8, 11, 12: the whole text moves in or out by rows.

void TLedScreen::RiseIn(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, true, Align);
    FStepCount = 0;
    Start(&TLedScreen::RiseInStep, Tag);
}

void TLedScreen::DropIn(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, true, Align);
    FStepCount = 0;
    Start(&TLedScreen::DropInStep, Tag);
}

void TLedScreen::InStep(bool rising) {
    // Shifts run from DotRows down to 0, so the last of the DotRows + 1 ticks shows the text in
    // place.
    ShowShifted(rising, DotRows - FStepCount);
    ++FStepCount;
    Paint();
    if (FStepCount == DotRows + 1) EndEffect();
}

void TLedScreen::RiseInStep() { InStep(true); }
void TLedScreen::DropInStep() { InStep(false); }

void TLedScreen::RiseOut(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, true, Align);
    FStepCount = DotRows;
    Start(&TLedScreen::RiseOutStep, Tag);
}

void TLedScreen::RiseOutStep() {
    // FStepCount runs from DotRows down to 0, so the shift grows from 0 (text in place) to
    // DotRows.
    ShowShifted(false, DotRows - FStepCount);
    --FStepCount;
    Paint();
    if (FStepCount < 0) EndEffect();
}

void TLedScreen::DropOut(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, true, Align);
    FStepCount = 0;
    Start(&TLedScreen::DropOutStep, Tag);
}

void TLedScreen::DropOutStep() {
    // Shifts grow from 0 to DotRows over DotRows + 1 ticks.
    ShowShifted(true, FStepCount);
    ++FStepCount;
    Paint();
    if (FStepCount == DotRows + 1) EndEffect();
}

// 9, 10: the text scrolls out of the sign; the end comes before the last paint.

void TLedScreen::ScrollOutLeft(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, false, Align);
    // Starts at the window where the aligned text is fully shown.
    FPosition = ByAlign(Align, DisplayColumns, FTextWidth, DisplayColumns - CentreGap(FTextWidth));
    Start(&TLedScreen::ScrollOutLeftStep, Tag);
}

void TLedScreen::ScrollOutLeftStep() {
    FFinishedTag = 0;
    ShowWindow(FPosition);
    ++FPosition;
    if (FPosition >= FTextWidth + ScrollMargin) EndEffect();
    Paint();
}

void TLedScreen::ScrollOutRight(const QString& Text, std::uint16_t Tag, int Align) {
    RenderText(Text, false, Align);
    FPosition = ByAlign(Align, DisplayColumns, FTextWidth - 1, DisplayColumns - 1 - CentreGap(FTextWidth));
    Start(&TLedScreen::ScrollOutRightStep, Tag);
}

void TLedScreen::ScrollOutRightStep() {
    FFinishedTag = 0;
    ShowWindow(FPosition);
    // At most, not only at: an empty right-aligned text starts at -1, behind the end.
    if (FPosition <= 0)
        EndEffect();
    else
        --FPosition;
    Paint();
}

// 13 to 16: the rows slide in or out one after another, top row first.

void TLedScreen::StartRows(const QString& text, std::uint16_t tag, int align, bool textLeft, StepFn step) {
    RenderText(text, true, align);
    // The display is cleared so a paint before the first tick shows a blank sign.
    FDisplay.fill(0);
    const int half = textLeft ? 0 : DisplayColumns;
    for (int j = 0; j < DotRows; ++j) {
        FRowDone[j] = false;
        for (int c = 0; c < GridColumns; ++c) FDotGrid[j][c] = false;
        // The grid holds two display widths side by side; the text goes into the left one or into
        // the right one, starting at column DisplayColumns, with grid row j taken from bit j.
        for (int c = 0; c < DisplayColumns; ++c) FDotGrid[j][half + c] = (FTextColumns[c] >> j) & 1;
    }
    FStepCount = 0;
    Start(step, tag);
}

void TLedScreen::RowsStep(bool moveLeft, bool showRightHalf) {
    int row = 0;
    while (row < DotRows - 1 && FRowDone[row]) ++row;
    bool* dots = FDotGrid[row];
    if (moveLeft) {
        // Each tick slides the row RowMove columns; dots that leave the grid are lost and vacated
        // cells go dark.
        for (int c = 0; c < GridColumns; ++c) dots[c] = c + RowMove < GridColumns && dots[c + RowMove];
    } else {
        for (int c = GridColumns - 1; c >= 0; --c) dots[c] = c - RowMove >= 0 && dots[c - RowMove];
    }
    // Only one half of the grid is shown, so a row crossing between halves seems to slide into or
    // out of the sign.
    const int half = showRightHalf ? DisplayColumns : 0;
    for (int i = 0; i < DisplayColumns; ++i) {
        std::uint8_t v = 0;
        for (int j = 0; j < DotRows; ++j)
            if (FDotGrid[j][half + i]) v |= static_cast<std::uint8_t>(1u << j);
        FDisplay[i] = v;
    }
    Paint();
    // A row moves for RowTicks ticks before the next one starts; the effect ends with the last
    // row.
    if (++FStepCount == RowTicks) {
        FRowDone[row] = true;
        FStepCount = 0;
        if (row == DotRows - 1) EndEffect();
    }
}

void TLedScreen::RowsInFromRight(const QString& Text, std::uint16_t Tag, int Align) {
    StartRows(Text, Tag, Align, false, &TLedScreen::RowsInFromRightStep);
}
void TLedScreen::RowsInFromLeft(const QString& Text, std::uint16_t Tag, int Align) {
    StartRows(Text, Tag, Align, true, &TLedScreen::RowsInFromLeftStep);
}
void TLedScreen::RowsOutLeft(const QString& Text, std::uint16_t Tag, int Align) {
    StartRows(Text, Tag, Align, false, &TLedScreen::RowsOutLeftStep);
}
void TLedScreen::RowsOutRight(const QString& Text, std::uint16_t Tag, int Align) {
    StartRows(Text, Tag, Align, true, &TLedScreen::RowsOutRightStep);
}
// In-effects show the empty half and move the text into it; out-effects show the text's half and
// move it away.
void TLedScreen::RowsInFromRightStep() { RowsStep(true, false); }
void TLedScreen::RowsInFromLeftStep() { RowsStep(false, true); }
void TLedScreen::RowsOutLeftStep() { RowsStep(true, true); }
void TLedScreen::RowsOutRightStep() { RowsStep(false, false); }

// 17 to 20: the text is built or removed column by column, left to right.

void TLedScreen::StartColumns(const QString& text, std::uint16_t tag, int align, StepFn step) {
    RenderText(text, true, align);
    FDisplay.fill(0);
    // The first text column, as RenderText placed it by alignment.
    FColumn = FAlignStart;
    FStepCount = 0;
    Start(step, tag);
}

void TLedScreen::ColumnsStep(bool down, bool building) {
    // Building shrinks the shift towards 0 so the column moves into place; removing grows it so
    // the column moves away.
    const int by = building ? DotRows - FStepCount : FStepCount;
    if (FColumn < DisplayColumns) {
        const std::uint8_t v = FTextColumns[FColumn];
        FDisplay[FColumn] = down ? ShiftDown(v, by) : ShiftUp(v, by);
        if (!building)
            for (int j = FColumn + 1; j < DisplayColumns; ++j) FDisplay[j] = FTextColumns[j];
    }
    // The count goes up by 2 per tick, so a column takes about half as many ticks as it has rows.
    FStepCount += 2;
    Paint();
    if (FStepCount > DotRows) {
        // Ends once the column one past the text has been stepped, so every text column gets its
        // turn.
        if (FColumn == FAlignStart + FTextWidth) {
            EndEffect();
            return;
        }
        FStepCount = 0;
        ++FColumn;
    }
}

void TLedScreen::ColumnsRiseIn(const QString& Text, std::uint16_t Tag, int Align) {
    StartColumns(Text, Tag, Align, &TLedScreen::ColumnsRiseInStep);
}
void TLedScreen::ColumnsDropIn(const QString& Text, std::uint16_t Tag, int Align) {
    StartColumns(Text, Tag, Align, &TLedScreen::ColumnsDropInStep);
}
void TLedScreen::ColumnsRiseOut(const QString& Text, std::uint16_t Tag, int Align) {
    StartColumns(Text, Tag, Align, &TLedScreen::ColumnsRiseOutStep);
}
void TLedScreen::ColumnsDropOut(const QString& Text, std::uint16_t Tag, int Align) {
    StartColumns(Text, Tag, Align, &TLedScreen::ColumnsDropOutStep);
}
// Rising moves bits up, dropping moves them down: building rises with ShiftDown and drops with
// ShiftUp, and removing uses the opposite shift.
void TLedScreen::ColumnsRiseInStep() { ColumnsStep(true, true); }
void TLedScreen::ColumnsDropInStep() { ColumnsStep(false, true); }
void TLedScreen::ColumnsRiseOutStep() { ColumnsStep(false, false); }
void TLedScreen::ColumnsDropOutStep() { ColumnsStep(true, false); }

}  // namespace kx
