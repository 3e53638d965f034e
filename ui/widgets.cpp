/*
 * A set of small Qt widgets and helpers. TMemo is a read-only box that centres its lines and can
 * switch to a single elided line, keeping the whole text in full_ and in the tool tip. TMemo and
 * TClickLabel both emit clicked on a left press. TPageControl passes each change of the current
 * tab to OnChange and goes back to the last allowed page when the change is refused. Free
 * functions build fixed-column report lists, fill backgrounds and place blue captions.
 */
#include "widgets.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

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
    // In elided mode only the shortened line reaches the document, so the full text is stored in
    // full_ for memoText and showLine.
    if (elide_) {
        full_ = text;
        setToolTip(text);
        showLine();
        return;
    }
    setPlainText(text);
    centreLines();
}

void TMemo::centreLines() {
    if (!centred_) return;
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignHCenter);
    c.mergeBlockFormat(f);
}

void TMemo::setElidedLine(bool on) {
    if (on == elide_) return;
    // The text is read before elide_ changes, because memoText picks full_ or the visible text
    // from elide_; read later, switching off would keep only the shortened line.
    const QString text = memoText();
    elide_ = on;
    setLineWrapMode(on ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    if (!on) setToolTip(QString());
    setMemoText(text);
}

void TMemo::showLine() {
    // The widget's own width, known also before the box is first shown.
    const int room = width() - 2 * frameWidth() - 2 * static_cast<int>(document()->documentMargin()) - 2;
    setPlainText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(room, 0)));
    centreLines();
}

void TMemo::resizeEvent(QResizeEvent* e) {
    QTextEdit::resizeEvent(e);
    // A new width changes the room available, so full_ is elided again.
    if (elide_) showLine();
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
    // reverting_ keeps the setCurrentIndex below from asking the rule again; index is -1 when no
    // page is current.
    if (reverting_ || index < 0) return;
    // The first page shown is accepted without asking the rule.
    if (shown_ < 0 || index == shown_) {
        shown_ = index;
        return;
    }
    bool allow = true;
    // With no rule set, allow stays true and every change passes.
    if (OnChange) OnChange(index, allow);
    if (!allow) {
        reverting_ = true;
        setCurrentIndex(shown_);
        reverting_ = false;
        return;
    }
    shown_ = index;
}

QTreeWidget* MakeReportList(QWidget* parent, const QString& name, const QStringList& columns,
                            const QList<int>& widths) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setSortingEnabled(false);
    l->setHeaderLabels(columns);
    QHeaderView* hv = l->header();
    hv->setSectionsClickable(false);
    hv->setSectionsMovable(false);
    hv->setStretchLastSection(false);
    // Only columns that have an entry in widths get Fixed mode; a negative width leaves the
    // default width but still fixes it.
    for (int i = 0; i < widths.size(); ++i) {
        hv->setSectionResizeMode(i, QHeaderView::Fixed);
        if (widths[i] >= 0) l->setColumnWidth(i, widths[i]);
    }
    return l;
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    // Without autoFillBackground the Window colour set in the palette is not painted.
    w->setAutoFillBackground(true);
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
