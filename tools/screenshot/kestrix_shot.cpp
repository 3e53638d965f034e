// kestrix-shot: opens Kestrix on a file and renders the main window (on a
// chosen page) to a PNG file. Runs with QT_QPA_PLATFORM=offscreen, so it
// needs no display; used to keep the pictures in docs/ current.
//
//   kestrix-shot [--page N] [--window NAME] [--settle MS] OUT.png [FILE]
//
// NAME is main (the default), imports, exports, sections or about.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "core/blocks.h"
#include "controls/LedScreen.h"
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
    kx::TForm1 w(kx::BuiltinBlocks());
    if (!w.FormCreate(pos.mid(1))) return 1;
    kx::CreateOtherWindows(&w);
    w.show();
    QWidget* target = &w;
    const QString which = p.value(window);
    if (which == "imports") {
        if (w.CurrentFile.IsPE()) kx::Form2->Imports = &w.CurrentFile.Analysis->Pe->Analysis.Imports;
        kx::Form2->show();
        kx::Form2->ListBox1->setCurrentRow(0);
        target = kx::Form2;
    } else if (which == "exports") {
        if (w.CurrentFile.IsPE()) {
            kx::Form3->Exports = &w.CurrentFile.Analysis->Pe->Analysis.Exports;
            kx::Form3->Sections = &w.CurrentFile.Analysis->Pe->Analysis.Image.SectionList;
        }
        kx::Form3->show();
        target = kx::Form3;
    } else if (which == "sections") {
        const std::vector<kx::SectionInfo> none;
        const auto& sections = w.CurrentFile.IsPE() ? w.CurrentFile.Analysis->Pe->Analysis.Image.SectionList : none;
        kx::Form4->ShowCharacteristics(sections.empty() ? 0 : sections.front().Characteristics);
        kx::Form4->show();
        target = kx::Form4;
    } else if (which == "about") {
        kx::aboutt->show();
        // The LED sign's own timer is stopped and its effects run to the end,
        // so the picture shows the product's name in place.
        kx::aboutt->Led->Timer()->stop();
        while (kx::aboutt->Led->EffectRunning()) kx::aboutt->Led->Tick();
        target = kx::aboutt;
    }
    const int n = p.value(page).toInt();
    if (n >= 0) w.TabbedNotebook1->setCurrentIndex(n);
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
