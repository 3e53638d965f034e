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
    auto* form1 = new TForm1(blocks);
    // Centred on the desktop when first shown; placed before the start-up
    // runs, so that its message boxes are centred on the window already.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form1->move(area.center() - QPoint(form1->width() / 2, form1->height() / 2));
    }
    if (!form1->FormCreate(args)) {
        delete form1;
        return 0;  // a missing database ends the program at once
    }
    form1->createOtherWindows();
    form1->show();
    if (!runLoop) return 0;
    const int rc = app.exec();
    delete form1;
    return rc == 0 ? 0 : rc;
}

}  // namespace kx
