#include "widgets.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>

namespace kx {

TMemo::TMemo(QWidget* parent, bool scrollBar) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(1);
    setFrameShape(QFrame::StyledPanel);
}

void TMemo::setMemoText(const QString& text) {
    setPlainText(text);
    if (!centred_) return;
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignHCenter);
    c.mergeBlockFormat(f);
}

void TMemo::mousePressEvent(QMouseEvent* e) {
    QTextEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) emit clicked();
}

void TClickLabel::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) emit clicked();
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, &TPageControl::onCurrentChanged);
}

void TPageControl::onCurrentChanged(int index) {
    if (reverting_ || index < 0) return;
    if (shown_ < 0 || index == shown_) {
        shown_ = index;
        return;
    }
    bool allow = true;
    if (OnChange) OnChange(index, allow);
    if (!allow) {
        reverting_ = true;
        setCurrentIndex(shown_);
        reverting_ = false;
        return;
    }
    shown_ = index;
}

QColor CaptionBlue() { return QColor(0, 0, 255); }

QLabel* MakeCaption(const QString& text, QWidget* parent, int x, int y, int w, int h, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, CaptionBlue());
    l->setPalette(p);
    l->setGeometry(x, y, w, h);
    l->setAlignment(align);
    return l;
}

}  // namespace kx
