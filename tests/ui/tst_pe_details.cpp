// The "PE Details" window on the fixtures: a tab per part with selectable
// text, and the entropy graph with its blocks under the mouse. With
// KX_SHOT_DIR set, each window is also saved there as a PNG.
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

#include "platform/os/crypto.h"
#include "platform/os/mapped_file.h"
#include "ui/pe_details_form.h"

using namespace kx;

// Each slot opens one fixture through show() and finds tab text by caption, so a renamed caption
// makes tabText return an empty string and every contains check on that tab fails.
class TestPeDetails : public QObject {
    Q_OBJECT

    struct Shown {
        // Null when the fixture could not be mapped or analysed; each slot checks it with QVERIFY
        // before using it.
        std::unique_ptr<TPeDetailsForm> form;
        // Kept beside the form so a slot can compare the window against the data it was filled
        // from, such as the size of the entropy profile.
        PeSummary summary;
    };

    // Maps the fixture, analyses it with an empty signature list, adds the details and shows the
    // form. Any failing step returns early, which leaves the form null.
    Shown show(const QString& name) {
        Shown s;
        const auto opened = MappedFile::open(KX_SOURCE_DIR "/tests/fixtures/pe/" + name.toStdString());
        if (!opened.file) return s;
        // Static so the reference passed to AnalyzePe stays valid; being empty, it matches no
        // packer signature.
        static const PeSignatureList none;
        auto pe = AnalyzePe(opened.file->view(), none);
        if (!pe) return s;
        s.summary.Analysis = *pe;
        AddPeDetails(s.summary, opened.file->view(), opened.file->fileSize(), &SystemCrypto(), nullptr, nullptr);
        s.form = std::make_unique<TPeDetailsForm>();
        s.form->ShowDetails(s.summary, opened.file->fileSize());
        s.form->show();
        // The loop makes each tab current before grabbing, since only the current page of a
        // QTabWidget is drawn. Index 0 is restored so every slot starts on the first tab whether
        // or not shots were taken.
        if (!qEnvironmentVariableIsEmpty("KX_SHOT_DIR")) {
            const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
            for (int i = 0; i < s.form->Tabs->count(); ++i) {
                s.form->Tabs->setCurrentIndex(i);
                // For "signed.exe" and tab 2 this saves pe-details-signed-2.png.
                s.form->grab().save(dir + "/pe-details-" + QFileInfo(name).baseName() + "-" + QString::number(i) + ".png");
            }
            s.form->Tabs->setCurrentIndex(0);
        }
        return s;
    }

    // Returns the text of the first tab with exactly this caption whose page is a QPlainTextEdit.
    // A missing caption or a non-text page, such as the graph, gives an empty string.
    QString tabText(TPeDetailsForm& f, const QString& caption) {
        for (int i = 0; i < f.Tabs->count(); ++i)
            if (f.Tabs->tabText(i) == caption)
                if (auto* e = qobject_cast<QPlainTextEdit*>(f.Tabs->widget(i))) return e->toPlainText();
        return {};
    }

private slots:
    void signedFileShowsSignerAndNoTrustChainCheck() {
        Shown s = show("signed.exe");
        QVERIFY(s.form);
        const QString t = tabText(*s.form, "Signature");
        QVERIFY(t.contains("Signer:           O=Kestrix Tests, CN=Kestrix Throwaway Signer"));
        QVERIFY(t.contains("The file digest matches the signed one."));
        QVERIFY(t.contains("No trust-chain verification"));
        // The first tab is taken to be a text page; it must be read-only and still let the mouse
        // select text.
        auto* e = qobject_cast<QPlainTextEdit*>(s.form->Tabs->widget(0));
        QVERIFY(e->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(e->isReadOnly());
    }

    void tabsOfADotNetAssembly() {
        Shown s = show("dotnet-hello.exe");
        QVERIFY(s.form);
        QCOMPARE(s.form->Tabs->count(), 6);
        QVERIFY(tabText(*s.form, ".NET / Debug / TLS").contains("Metadata version: v4.0.30319"));
        QVERIFY(tabText(*s.form, "Version").contains("OriginalFilename:  dotnet-hello.exe"));
        QVERIFY(tabText(*s.form, "Summary").contains("MD5:           8cfbb7c51ee5e798ef8785e07874fb6c"));
    }

    void graphFindsTheBlockUnderTheMouse() {
        Shown s = show("tls-overlay.exe");
        QVERIFY(s.form);
        s.form->Tabs->setCurrentWidget(s.form->Graph);
        TEntropyGraph* g = s.form->Graph;
        // A fixed size makes plotRect and the block widths the same on every run before the hit
        // tests.
        g->resize(640, 300);
        const QRect r = g->plotRect();
        // One pixel inside the left edge is block 0 and the rightmost pixel is the last block of
        // the profile; five pixels left of the plot hits no block.
        QCOMPARE(g->blockAt(QPoint(r.left() + 1, r.center().y())), std::optional<std::size_t>(0));
        QCOMPARE(g->blockAt(QPoint(r.right(), r.center().y())),
                 std::optional<std::size_t>(s.summary.Details->EntropyProfile.size() - 1));
        QCOMPARE(g->blockAt(QPoint(r.left() - 5, r.center().y())), std::nullopt);
        QVERIFY(tabText(*s.form, "Summary").contains("Overlay:       offset 00003E00, size 00000080"));
        QVERIFY(tabText(*s.form, ".NET / Debug / TLS").contains("  140001530"));
    }

    void richHeaderTab() {
        Shown s = show("rich-cli-32.exe");
        QVERIFY(s.form);
        const QString t = tabText(*s.form, "Rich header");
        QVERIFY(t.contains("Rich hash: 1ca3980f67d84493bd8f6d647e8d3335"));
        QVERIFY(t.contains("(valid)"));
    }
};

QTEST_MAIN(TestPeDetails)
#include "tst_pe_details.moc"
