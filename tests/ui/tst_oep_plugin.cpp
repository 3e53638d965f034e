// The OEP finder button with the project's own GenOEP plug-in, as built.
#include <QtTest>

#include "kx_test_env.h"
#include "platform/oep_plugin.h"
#include "tests/genoep/genoep_fixtures.h"
#include "ui/main.h"

using namespace kxtest;

namespace {
// Copies the image builder's byte vector into a QByteArray so it can be carried in a QTest data
// column, with the size cast to int for the constructor.
QByteArray bytesOf(const PeImageBytes& img) {
    return QByteArray(reinterpret_cast<const char*>(img.bytes.data()), static_cast<int>(img.bytes.size()));
}
}  // namespace

// Each data row writes one PE image to disk and opens the main window on it. It then points the
// OEP plug-in path at the built GenOEP plug-in, clicks the finder button and reads the text that
// lands in the OEP field.
class TestOepPlugin : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;
    // Only its store is used, when each row makes its main window.
    FixtureBlocks blocks;

private slots:
    // Each data row gets a new IsolatedHome, which cleanup drops before the next row, so image.exe
    // is written under a home no earlier row has used.
    void init() { home = std::make_unique<IsolatedHome>(); }
    void cleanup() { home.reset(); }

    // Four rows: an unpacked PE32, a packed PE32 whose answer is the tail jump's target, an
    // unpacked PE32+ and an image whose entry point lies in no section. The expected text is 8 hex
    // digits for PE32 and 16 for PE32+.
    void finderShowsThePluginsAnswer_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("expected");
        const auto upx = genoep::ShippedUpxStart();
        // The packed row is built from the shipped UPX start bytes, so an empty result fails the
        // data function before any row is added.
        QVERIFY(!upx.empty());
        PeBuilder noSection;
        // Only the entry point is set, to 0x8000, and no section is added, so the expected answer
        // is all zeros.
        noSection.entryPoint = 0x8000;
        QTest::newRow("unpacked PE32") << bytesOf(genoep::Unpacked()) << "00401000";
        QTest::newRow("packed PE32, tail jump") << bytesOf(genoep::Packed(upx)) << "00401240";
        QTest::newRow("unpacked PE32+ above 4 GiB, 16 digits as its ImageBase")
            << bytesOf(genoep::Unpacked(true)) << "0000000140001000";
        QTest::newRow("entry point in no section") << bytesOf(noSection.Build()) << "00000000";
    }
    void finderShowsThePluginsAnswer() {
        QFETCH(QByteArray, image);
        QFETCH(QString, expected);
        BoxRecorder boxes;
        // The main window is opened with the written file as its one argument, which is the image
        // the finder will read.
        auto w = MakeMainWindow(blocks.store, {WriteFile(home->path() + "/image.exe", image)});
        QVERIFY(w);
        // The plug-in path is set after the window exists and before the click that uses it.
        kx::SetOepPluginPath(QStringLiteral(KX_GENOEP_PLUGIN));
        Child<QPushButton>(w, "oepFinderButton")->click();
        // A message box during the click fails the row even if the field text would match.
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(Child<kx::TMemo>(w, "oepField")->memoText(), expected);
    }
};

// The QApplication is created before qExec, because the slots build widgets.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestOepPlugin t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_oep_plugin.moc"
