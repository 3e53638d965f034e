// Program start: creates the windows in their order and runs the message loop.
#pragma once

#include <QStringList>

class QApplication;

namespace kx {

class BlockStore;
class MainWindow;

// Sets the application up (title, fonts, assets) once per process.
void PrepareApplication();

// Creates the windows and runs the program on the arguments after the
// program's name; returns the exit code. `blocks` defaults to the built-in ones.
int RunKestrix(QApplication& app);
int RunKestrix(QApplication& app, const BlockStore& blocks, const QStringList& args, bool runLoop = true);

}  // namespace kx
