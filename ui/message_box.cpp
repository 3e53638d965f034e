#include "message_box.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace kx {

namespace {
MsgHandler& handlerSlot() {
    static MsgHandler h;
    return h;
}

// Paragraphs longer than the screen allows wrap at this width.
constexpr int kWrapWidth = 480;
// Room the layout needs beside the text (margins, icon, spacing) when the
// box's width is checked against the screen.
constexpr int kScreenMargin = 160;

QStyle::StandardPixmap IconOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning: return QStyle::SP_MessageBoxWarning;
    case MsgKind::Error: return QStyle::SP_MessageBoxCritical;
    case MsgKind::Information: return QStyle::SP_MessageBoxInformation;
    case MsgKind::Confirm: return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_MessageBoxInformation;
}

// The window a box belongs to: its parent's window, else the window the
// user works in.
QWidget* OwnerOf(QWidget* parent) {
    if (parent) return parent->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QScreen* ScreenOf(QWidget* owner) {
    if (owner && owner->screen()) return owner->screen();
    return QGuiApplication::primaryScreen();
}
}  // namespace

QString MsgKindTitle(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning: return QStringLiteral("Warning");
    case MsgKind::Error: return QStringLiteral("Error");
    case MsgKind::Information: return QStringLiteral("Information");
    case MsgKind::Confirm: return QStringLiteral("Confirm");
    }
    return {};
}

void SetMessageHandler(MsgHandler handler) { handlerSlot() = std::move(handler); }

int MessageTextWidth(const QString& text, const QFontMetrics& metrics, int screenWidth) {
    const int widest = std::max(kWrapWidth, screenWidth - kScreenMargin);
    int width = 0;
    bool wraps = false;
    for (const QString& line : text.split(QChar('\n'))) {
        const int w = metrics.horizontalAdvance(line) + 4;  // a few pixels spare for rounding
        if (w <= widest) width = std::max(width, w);
        else wraps = true;
    }
    // Every line that fits keeps to one line; lines wider than the screen
    // allows wrap at a readable width at least.
    if (wraps) width = std::max(width, std::min(kWrapWidth, widest));
    return std::min(width, widest);
}

QPoint CentredOn(const QRect& owner, const QSize& box, const QRect& screenArea) {
    QPoint topLeft = owner.center() - QPoint(box.width() / 2, box.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), screenArea.left(), std::max(screenArea.left(), screenArea.right() - box.width())));
    topLeft.setY(std::clamp(topLeft.y(), screenArea.top(), std::max(screenArea.top(), screenArea.bottom() - box.height())));
    return topLeft;
}

MsgResult ShowMessage(MsgKind kind, const QString& text, QWidget* parent) {
    if (handlerSlot()) return handlerSlot()(kind, text);
    QWidget* owner = OwnerOf(parent);
    QDialog box(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(MsgKindTitle(kind));

    auto* icon = new QLabel(&box);
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(IconOf(kind), nullptr, &box).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // A single CR inside a message is a line break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    auto* label = new QLabel(shown, &box);
    label->setObjectName(QStringLiteral("MessageText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QScreen* screen = ScreenOf(owner);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    label->setFixedWidth(MessageTextWidth(shown, label->fontMetrics(), area.width()));

    auto* buttons = new QDialogButtonBox(&box);
    buttons->setCenterButtons(true);
    QPushButton* yes = nullptr;
    if (kind == MsgKind::Confirm) {
        yes = buttons->addButton(QStringLiteral("&Yes"), QDialogButtonBox::YesRole);
        QPushButton* no = buttons->addButton(QStringLiteral("&No"), QDialogButtonBox::NoRole);
        QObject::connect(yes, &QPushButton::clicked, &box, &QDialog::accept);
        QObject::connect(no, &QPushButton::clicked, &box, &QDialog::reject);
        yes->setDefault(true);
    } else {
        QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        ok->setDefault(true);
    }

    auto* grid = new QGridLayout(&box);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(label, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    box.adjustSize();

    // Centred on the window it belongs to (the screen when there is none).
    const QRect ownerArea = owner ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : area;
    box.move(CentredOn(ownerArea, box.size(), area));

    const int result = box.exec();
    if (kind == MsgKind::Confirm) return result == QDialog::Accepted ? MsgResult::Yes : MsgResult::No;
    return MsgResult::Ok;
}

}  // namespace kx
