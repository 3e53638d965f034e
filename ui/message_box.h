// Every message box of the program goes through here: one kind, one text,
// the kind's buttons. Tests install a handler that answers without a modal box.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kx {

enum class MsgKind { Warning, Error, Information, Confirm };
enum class MsgResult { Ok, Yes, No };

// "Warning", "Error", "Information" or "Confirm".
QString MsgKindTitle(MsgKind kind);

// Shows the box (Confirm has "&Yes" and "&No", the others one OK button).
MsgResult ShowMessage(MsgKind kind, const QString& text, QWidget* parent = nullptr);

// Replaces the boxes with `handler` (null restores the real boxes).
using MsgHandler = std::function<MsgResult(MsgKind, const QString&)>;
void SetMessageHandler(MsgHandler handler);

}  // namespace kx
