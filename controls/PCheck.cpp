#include "PCheck.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kx {

TPCustomCheck::TPCustomCheck(QWidget* owner) : QWidget(owner) {
    resize(97, 19);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
}

TPCustomCheck::~TPCustomCheck() = default;

void TPCustomCheck::PlayClickSound(const QString&) {}

void TPCustomCheck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawArea = rect();
    p.fillRect(DrawArea, palette().color(backgroundRole()));
    const QFontMetrics fm(font());
    const int h = fm.height();
    const int top = DrawArea.top() + (DrawArea.height() - h) / 2;
    const int x = FAlignment == taRightJustify ? DrawArea.left() + 22 : DrawArea.left() + 2;
    CaptionArea = QRect(x, top, fm.horizontalAdvance(QString(FCaption).remove('&')), h);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(CaptionArea, Qt::TextShowMnemonic, FCaption);
    const int bx = FAlignment == taRightJustify ? DrawArea.left() + 2 : DrawArea.right() + 1 - 18;
    const int by = DrawArea.top() + (DrawArea.height() - 16) / 2;
    p.fillRect(bx, by, 16, 16, Qt::white);
    p.setPen(Qt::gray);
    p.drawRect(bx, by, 15, 15);
    if (FChecked && isEnabled()) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(bx + 4, by + 4, bx + 11, by + 11);
        p.drawLine(bx + 11, by + 4, bx + 4, by + 11);
    }
}

void TPCustomCheck::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    setFocus(Qt::MouseFocusReason);
    FChecked = !FChecked;
    repaint();
    const QPoint pos = e->position().toPoint();
    emit OnMouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
    pressedLeft_ = true;
}

void TPCustomCheck::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && pressedLeft_) {
        pressedLeft_ = false;
        if (rect().contains(e->position().toPoint())) emit OnClick();
    }
}

void TPCustomCheck::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }
void TPCustomCheck::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }
void TPCustomCheck::enterEvent(QEnterEvent* e) { QWidget::enterEvent(e); }
void TPCustomCheck::leaveEvent(QEvent* e) { QWidget::leaveEvent(e); }
void TPCustomCheck::focusInEvent(QFocusEvent* e) { QWidget::focusInEvent(e); repaint(); }
void TPCustomCheck::focusOutEvent(QFocusEvent* e) { QWidget::focusOutEvent(e); repaint(); }
void TPCustomCheck::changeEvent(QEvent* e) { QWidget::changeEvent(e); update(); }
bool TPCustomCheck::event(QEvent* e) { return QWidget::event(e); }

void TPCheck::setTransparent(bool v) { FTransparent = v; repaint(); }
void TPCheck::setFlat(bool v) { FFlat = v; repaint(); }
void TPCheck::setAlignment(TLeft v) { if (v != FAlignment) { FAlignment = v; update(); } }
void TPCheck::setImageType(TImageType v) { if (v != FImageType) { FImageType = v; update(); } }
void TPCheck::setStyle(TMargine v) { if (v != FStyle) { FStyle = v; update(); } }
void TPCheck::setColorSipleMargine(const QColor& c) { if (c != FColorSipleMargine) { FColorSipleMargine = c; update(); } }
void TPCheck::setHintSecondLine(const QString& text) {
    FHintSecondLine = text;
    if (!toolTip().isEmpty() && !text.isEmpty()) setToolTip(toolTip() + QChar('\r') + text);
}
void TPCheck::setCaption(const QString& text) { FCaption = text; update(); }

}  // namespace kx
