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

// Lines longer than this wrap between words, so that a box is about as
// wide as the main window (the text plus the icon and the margins).
constexpr int kWrapWidth = 600;
// The narrowest wrap width on a small screen: still readable.
constexpr int kReadableWidth = 360;
// Room the layout needs beside the text (margins, icon, spacing) when the
// box's width is checked against the screen.
constexpr int kScreenMargin = 160;
// Room a title bar takes beside its title: the window's icon and its
// buttons, with the window system's padding.
constexpr int kTitleBarRoom = 150;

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
    const int widest = std::min(kWrapWidth, std::max(kReadableWidth, screenWidth - kScreenMargin));
    int width = 0;
    for (const QString& line : text.split(QChar('\n'))) {
        const int w = metrics.horizontalAdvance(line) + 4;  // a few pixels spare for rounding
        // A line that fits keeps to one line; a longer one wraps at the
        // widest width, between words.
        width = std::max(width, std::min(w, widest));
    }
    return width;
}

int TitleWidth(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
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
    int textWidth = MessageTextWidth(shown, label->fontMetrics(), area.width());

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
    // The box is at least as wide as its title needs, so that the window
    // system does not shorten it.
    const QMargins m = grid->contentsMargins();
    const int besideText = m.left() + m.right() + iconSize + grid->horizontalSpacing();
    textWidth = std::max(textWidth, std::min(TitleWidth(box.windowTitle()), area.width()) - besideText);
    label->setFixedWidth(textWidth);
    box.adjustSize();

    // Centred on the window it belongs to (the screen when there is none).
    const QRect ownerArea = owner ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()) : area;
    box.move(CentredOn(ownerArea, box.size(), area));

    const int result = box.exec();
    if (kind == MsgKind::Confirm) return result == QDialog::Accepted ? MsgResult::Yes : MsgResult::No;
    return MsgResult::Ok;
}

}  // namespace kx
