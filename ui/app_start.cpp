#include "ui/app_start.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

#include "core/blocks.h"
#include "data/builtin_blocks.h"
#include "ui/main.h"

static void initAssets() { Q_INIT_RESOURCE(kestrix_assets); }

namespace kx {

void PrepareApplication() {
    static bool done = false;
    if (done) return;
    done = true;
    initAssets();
    QApplication::setApplicationName(QStringLiteral("Kestrix by Varno"));
    // No display name: the window system would append it to every title
    // ("Information — Kestrix by Varno"); each window names itself.
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    // The 8-point layouts were drawn for "MS Sans Serif"; Liberation Sans keeps them close.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Fixedsys"), QStringLiteral("DejaVu Sans Mono"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    QApplication::setFont(font);
}

int RunKestrix(QApplication& app) {
    BlockStore& blocks = BuiltinBlocks();
    if (blocks.names().empty()) RegisterBuiltinBlocks(blocks);
    QStringList args = app.arguments();
    if (!args.isEmpty()) args.removeFirst();
    return RunKestrix(app, blocks, args);
}

int RunKestrix(QApplication& app, const BlockStore& blocks, const QStringList& args, bool runLoop) {
    PrepareApplication();
    auto* window = new MainWindow(blocks);
    // Centred on the desktop when first shown; placed before the start-up
    // runs, so that its message boxes are centred on the window already.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    if (!window->start(args)) {
        delete window;
        return 0;  // a missing database ends the program at once
    }
    window->createOtherWindows();
    window->show();
    if (!runLoop) return 0;
    const int rc = app.exec();
    delete window;
    return rc == 0 ? 0 : rc;
}

}  // namespace kx
