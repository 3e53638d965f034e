// kestrix-shot: opens Kestrix on a file and renders the main window (on a
// chosen page) to a PNG file. Runs with QT_QPA_PLATFORM=offscreen, so it
// needs no display; used to keep the pictures in docs/ current.
//
//   kestrix-shot [--page N] [--window NAME] [--settle MS] OUT.png [FILE]
//
// NAME is main (the default), imports, exports, sections or about.
#include <QApplication>
#include <QCommandLineParser>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "controls/LedScreen.h"
#include "core/blocks.h"
#include "data/builtin_blocks.h"
#include "ui/about_form.h"
#include "ui/app_start.h"
#include "ui/characteristics.h"
#include "ui/export_form.h"
#include "ui/import_form.h"
#include "ui/main.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addPositionalArgument("out", "PNG file to write");
    p.addPositionalArgument("file", "file to analyse", "[file]");
    QCommandLineOption page("page", "page of the main window to show (0, 1 or 2)", "n", "-1");
    QCommandLineOption settle("settle", "milliseconds to let the window settle", "ms", "200");
    QCommandLineOption window("window", "window to render: main, imports, exports, sections or about", "name", "main");
    p.addOption(window);
    p.addOption(page);
    p.addOption(settle);
    p.addHelpOption();
    p.process(app);
    const QStringList pos = p.positionalArguments();
    if (pos.isEmpty()) {
        std::fprintf(stderr, "kestrix-shot: give the PNG file to write\n");
        return 2;
    }
    kx::RegisterBuiltinBlocks(kx::BuiltinBlocks());
    kx::PrepareApplication();
    kx::MainWindow w(kx::BuiltinBlocks());
    if (!w.start(pos.mid(1))) return 1;
    w.createOtherWindows();
    w.show();
    QWidget* target = &w;
    const QString which = p.value(window);
    const kx::PeAnalysis* pe = w.currentFile().IsPE() ? &w.currentFile().Analysis->Pe->Analysis : nullptr;
    if (which == "imports") {
        kx::ImportsWindow* imports = w.importsWindow();
        if (pe) imports->setImports(&pe->Imports, pe->Image.Pe32Plus);
        imports->show();
        if (auto* libraries = imports->findChild<QListWidget*>(QStringLiteral("libraryList")))
            libraries->setCurrentRow(0);
        target = imports;
    } else if (which == "exports") {
        kx::ExportsWindow* exports = w.exportsWindow();
        if (pe) exports->setExports(&pe->Exports, &pe->Image.SectionList);
        exports->show();
        target = exports;
    } else if (which == "sections") {
        kx::SectionFlagsWindow* flags = w.sectionFlagsWindow();
        flags->showCharacteristics(pe && !pe->Image.SectionList.empty() ? pe->Image.SectionList.front().Characteristics
                                                                        : 0);
        flags->show();
        target = flags;
    } else if (which == "about") {
        kx::AboutWindow* about = w.aboutWindow();
        about->show();
        // The LED sign's own timer is stopped and its effects run to the end,
        // so the picture shows the product's name in place.
        if (auto* led = about->findChild<kx::TLedScreen*>(QStringLiteral("ledSign"))) {
            led->Timer()->stop();
            while (led->EffectRunning()) led->Tick();
        }
        target = about;
    }
    const int n = p.value(page).toInt();
    if (auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pages")); pages && n >= 0) pages->setCurrentIndex(n);
    int rc = 0;
    QTimer::singleShot(p.value(settle).toInt(), [&] {
        if (!target->grab().save(pos.first())) {
            std::fprintf(stderr, "kestrix-shot: cannot write %s\n", qPrintable(pos.first()));
            rc = 1;
        }
        app.quit();
    });
    app.exec();
    return rc;
}
