#include "message_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace kx {

namespace {
MsgHandler& handlerSlot() {
    static MsgHandler h;
    return h;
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

MsgResult ShowMessage(MsgKind kind, const QString& text, QWidget* parent) {
    if (handlerSlot()) return handlerSlot()(kind, text);
    QMessageBox box(parent);
    box.setWindowTitle(MsgKindTitle(kind));
    // A single CR inside a message is a line break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    box.setText(shown);
    switch (kind) {
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirm: box.setIcon(QMessageBox::Question); break;
    }
    if (kind == MsgKind::Confirm) {
        QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.exec();
        return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return MsgResult::Ok;
}

}  // namespace kx
