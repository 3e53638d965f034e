// The program's message boxes as the user sees them: titled with their kind
// alone, wide enough that each line of a help text stays one line, and
// centred on the window they belong to (also while the main window starts).
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "kx_test_env.h"
#include "ui/app_start.h"
#include "ui/main.h"
#include "ui/message_box.h"

using namespace kxtest;

namespace {

struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    QRect geometry;
    int labelWidth = 0;
    int wrappedHeight = 0;    // the text's height at the box's width
    int oneLineHeight = 0;    // its height when no line wraps
    QStringList widerThanLabel;
};

// Looks at the next box, then presses the button with `answer` (or closes it).
void inspectNextBox(SeenBox& seen, const QString& answer = QString()) {
    OnNextModal([&seen, answer](QWidget* box) {
        seen.title = box->windowTitle();
        seen.geometry = box->geometry();
        if (auto* label = box->findChild<QLabel*>("MessageText")) {
            seen.text = label->text();
            seen.labelWidth = label->width();
            seen.wrappedHeight = label->heightForWidth(label->width());
            QLabel unwrapped(label->text());
            unwrapped.setFont(label->font());
            unwrapped.setTextFormat(Qt::PlainText);
            seen.oneLineHeight = unwrapped.sizeHint().height();
            for (const QString& line : label->text().split('\n'))
                if (label->fontMetrics().horizontalAdvance(line) > label->width()) seen.widerThanLabel << line;
        }
        QPushButton* chosen = nullptr;
        for (QPushButton* b : box->findChildren<QPushButton*>()) {
            seen.buttons << b->text();
            if (b->text() == answer) chosen = b;
        }
        if (chosen) chosen->click();
        else box->close();
    });
}

QPoint centreOf(const QRect& r) { return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2); }

// Centred, give or take the window system's border around the box (placed
// before the box has one, it is centred without it).
bool centredOn(const QRect& box, const QRect& owner, int border = 2) {
    const QPoint d = centreOf(box) - centreOf(owner);
    if (std::abs(d.x()) <= border + 1 && std::abs(d.y()) <= border + 1) return true;
    qWarning() << "box" << box << "is not centred on" << owner;
    return false;
}

}  // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
    std::unique_ptr<IsolatedHome> home;

private slots:
    void init() { home = std::make_unique<IsolatedHome>(); }
    void cleanup() { home.reset(); }

    void helpTextsKeepEachLineOnOneLine_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("OEP finder") << 0 << "If the application has been mutated/packed/crypted/compressed then the OEP";
        QTest::newRow("header and content analysis")
            << 1 << "If you click that button Kestrix will try to analyze the file header and";
        QTest::newRow("CheckSum") << 2 << "Contains unique DWORD (something like unique file identifier)";
        QTest::newRow("NumberOfSections, leading blank") << 3 << " Contains the number of sections that are in the file.";
    }
    void helpTextsKeepEachLineOnOneLine() {
        QFETCH(int, which);
        QFETCH(QString, firstLine);
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        SeenBox seen;
        inspectNextBox(seen);
        switch (which) {
            case 0:
                emit Child<QPushButton>(w, "oepHelpButton")->clicked();
                break;  // the page is disabled without a file
            case 1:
                emit Child<QPushButton>(w, "analyzeHelpButton")->clicked();
                break;
            case 2:
                emit Child<kx::TMemo>(w, "checkSumField")->clicked();
                break;
            case 3:
                emit Child<kx::TMemo>(w, "numberOfSectionsField")->clicked();
                break;
        }
        QCOMPARE(seen.title, QString("Information"));
        if (!firstLine.isEmpty()) QCOMPARE(seen.text.split('\n').first(), firstLine);
        QVERIFY(seen.text.count('\n') >= (which >= 2 ? 0 : 3));
        QVERIFY2(seen.widerThanLabel.isEmpty(), qPrintable(seen.widerThanLabel.join(" | ")));
        QCOMPARE(seen.wrappedHeight, seen.oneLineHeight);
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QVERIFY(centredOn(seen.geometry, w->geometry()));
    }

    void widthRule() {
        const QFontMetrics fm(QApplication::font());
        const QString shortLine = "Short.";
        const QString line = QString(40, 'm');
        const QString paragraph = QString(400, 'm');
        // Lines that fit stay whole: the widest one sets the width.
        QCOMPARE(kx::MessageTextWidth(shortLine, fm, 1280), fm.horizontalAdvance(shortLine) + 4);
        QCOMPARE(kx::MessageTextWidth(line + "\n" + shortLine, fm, 1280), fm.horizontalAdvance(line) + 4);
        // A longer line wraps at about the main window's width, also on a
        // wide screen.
        QCOMPARE(kx::MessageTextWidth(paragraph, fm, 1280), 600);
        QCOMPARE(kx::MessageTextWidth(paragraph, fm, 2560), 600);
        QCOMPARE(kx::MessageTextWidth(paragraph + "\n" + line, fm, 1280), 600);
        // A small screen makes it narrower, down to a readable width.
        QCOMPARE(kx::MessageTextWidth(paragraph, fm, 660), 500);
        QCOMPARE(kx::MessageTextWidth(line, fm, 400), 360);
    }

    // A long help line or question wraps between words at about the main
    // window's width; the text's own line breaks stay.
    void longTextsWrapAtTheMainWindowsWidth_data() {
        QTest::addColumn<QString>("helpField");  // the help of this field, or else `text` as a question
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("SizeOfHeaders help") << "sizeOfHeadersField" << QString()
                                            << "The size of all headers+section table.";
        QTest::newRow("ImageBase help, some 330 characters") << "imageBaseField" << QString()
                                                             << "It's the preferred load address for the PE file.";
        const QString question = "The file \"/home/someone/Downloads/a rather long folder name/report of the year "
                                 "with a long name.txt\" seems to be a Portable Document Format file.\r\r"
                                 "Rename it to \"/home/someone/Downloads/a rather long folder name/report of the "
                                 "year with a long name.pdf\"?";
        QTest::newRow("rename question") << QString() << question << "The file \"/home/someone/Downloads/";
    }
    void longTextsWrapAtTheMainWindowsWidth() {
        QFETCH(QString, helpField);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        SeenBox seen;
        inspectNextBox(seen);
        if (!helpField.isEmpty())
            emit Child<kx::TMemo>(w, helpField.toLatin1().constData())->clicked();
        else
            kx::ShowMessage(kx::MsgKind::Confirm, text, w.get());
        QVERIFY2(seen.text.startsWith(shown), qPrintable(seen.text));
        QCOMPARE(seen.text.count('\n'), QString(text).replace("\r", "\n").count('\n'));
        QVERIFY(seen.wrappedHeight > seen.oneLineHeight);
        QVERIFY2(seen.geometry.width() <= w->width(),
                 qPrintable(QString("box %1 px, window %2 px").arg(seen.geometry.width()).arg(w->width())));
        QVERIFY(seen.geometry.width() >= w->width() * 3 / 4);
        QVERIFY(centredOn(seen.geometry, w->geometry()));
    }

    // A short message still gives the title its room: the title text and a
    // title bar's icon and buttons.
    void boxesAreAtLeastAsWideAsTheirTitle() {
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        SeenBox seen;
        inspectNextBox(seen);
        kx::ShowMessage(kx::MsgKind::Information, "Nothing found", w.get());
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY2(seen.geometry.width() >= QFontMetrics(bold).horizontalAdvance("Information") + 100,
                 qPrintable(QString::number(seen.geometry.width())));
    }

    void boxesAreTitledWithTheirKindAlone_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("warning") << int(kx::MsgKind::Warning) << "Warning" << QStringList{"OK"} << "OK"
                                 << int(kx::MsgResult::Ok);
        QTest::newRow("error") << int(kx::MsgKind::Error) << "Error" << QStringList{"OK"} << "OK"
                               << int(kx::MsgResult::Ok);
        QTest::newRow("information") << int(kx::MsgKind::Information) << "Information" << QStringList{"OK"} << ""
                                     << int(kx::MsgResult::Ok);
        QTest::newRow("confirm, yes") << int(kx::MsgKind::Confirm) << "Confirm" << QStringList{"&Yes", "&No"}
                                      << "&Yes" << int(kx::MsgResult::Yes);
        QTest::newRow("confirm, no") << int(kx::MsgKind::Confirm) << "Confirm" << QStringList{"&Yes", "&No"} << "&No"
                                     << int(kx::MsgResult::No);
        QTest::newRow("confirm, closed") << int(kx::MsgKind::Confirm) << "Confirm" << QStringList{"&Yes", "&No"}
                                         << "" << int(kx::MsgResult::No);
    }
    void boxesAreTitledWithTheirKindAlone() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QString, answer);
        QFETCH(int, result);
        FixtureBlocks blocks;
        auto w = MakeMainWindow(blocks.store);
        w->move(40, 30);
        SeenBox seen;
        inspectNextBox(seen, answer);
        // Text with what looks like markup stays as typed.
        const kx::MsgResult r = kx::ShowMessage(kx::MsgKind(kind), "Rename <b>a.txt</b>\rto a.pdf?", w.get());
        QCOMPARE(int(r), result);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, QString("Rename <b>a.txt</b>\nto a.pdf?"));
        QCOMPARE(seen.buttons, buttons);
        QVERIFY(centredOn(seen.geometry, w->geometry()));
    }

    void startUpWarningIsCentredOnTheWindow() {
        // The warning for an empty file comes while the main window starts,
        // before it is shown: it is centred where the window will appear.
        FixtureBlocks blocks;
        const QString empty = WriteFile(home->path() + "/empty.bin", {});
        SeenBox seen;
        QRect windowAtThatTime;
        OnNextModal([&](QWidget* box) {
            seen.title = box->windowTitle();
            seen.geometry = box->geometry();
            if (QWidget* window = box->parentWidget() ? box->parentWidget()->window() : nullptr)
                windowAtThatTime = window->geometry();
            box->close();
        });
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        QCOMPARE(kx::RunKestrix(*app, blocks.store, {empty}, false), 0);
        kx::MainWindow* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<kx::MainWindow*>(top)) window = w;
        QVERIFY(window);
        QCOMPARE(seen.title, QString("Warning"));
        QCOMPARE(window->geometry(), windowAtThatTime);  // the window did not move when shown
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY(centredOn(windowAtThatTime, screen));
        QVERIFY(centredOn(seen.geometry, windowAtThatTime));
        delete window;
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestMessageBox t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_message_box.moc"
