// Every message box of the program goes through here: one kind, one text,
// the kind's buttons. Tests install a handler that answers without a modal box.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QFontMetrics;
class QWidget;

namespace kx {

enum class MsgKind { Warning, Error, Information, Confirm };
enum class MsgResult { Ok, Yes, No };

// "Warning", "Error", "Information" or "Confirm".
QString MsgKindTitle(MsgKind kind);

// The width a box gives its text: wide enough that every line stays one
// line, unless a line is wider than about the main window; such lines wrap
// there, between words (narrower on a small screen). The text's own line
// breaks stay.
int MessageTextWidth(const QString& text, const QFontMetrics& metrics, int screenWidth);

// The width a box needs so that the window system shows its whole title.
int TitleWidth(const QString& title);

// Where a box of `box` size goes: centred on `owner`, kept on the screen.
QPoint CentredOn(const QRect& owner, const QSize& box, const QRect& screenArea);

// Shows the box (Confirm has "&Yes" and "&No", the others one OK button),
// titled with the kind alone and centred on the window it belongs to.
MsgResult ShowMessage(MsgKind kind, const QString& text, QWidget* parent = nullptr);

// Replaces the boxes with `handler` (null restores the real boxes).
using MsgHandler = std::function<MsgResult(MsgKind, const QString&)>;
void SetMessageHandler(MsgHandler handler);

}  // namespace kx
