// Page 1 of the main window, "Content info": the file's plain facts, and
// the header and content analysis with its rename offer.
#include <QSignalBlocker>

#include "core/content_info.h"
#include "core/rename_offer.h"
#include "core/win1252.h"
#include "platform/os/file_facts.h"
#include "platform/url.h"
#include "ui/main.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/threads_unit.h"

namespace kx {

namespace {
// Each state box of the page is made here as a flat, transparent check box 19 pixels high, with
// setShowFocused and setPlayMusic off; whether a click may change it is decided later in
// buildContentPage.
TPCheck* makeBox(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
    auto* c = new TPCheck(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setCaption(QString::fromLatin1(caption));
    c->setGeometry(x, y, w, 19);
    c->setFlat(true);
    c->setTransparent(true);
    c->setShowFocused(false);
    c->setPlayMusic(false);
    return c;
}

// Each value starts as three spaces in a centred label 16 pixels high; fillContentPage and
// clearContentPage replace that text.
QLabel* makeValue(QWidget* parent, const char* name, int x, int y, int w) {
    auto* l = new QLabel(QStringLiteral("   "), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 16);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The button shows kIdleCaption while no analysis runs and kAnalyzingCaption while one does;
// startHeaderAnalysis sets the second and the finish step of contentAnalysisFinished puts the
// first back.
const char* const kIdleCaption = "Analyze file header and content";
const char* const kAnalyzingCaption = "Analyzing...";
const char* const kRenameError = "There was an error while renaming the file, there may be another file with that same name.";

// The lines of the analysis help, which showAnalysisHelp joins with '\r'; each empty entry gives
// an empty line between paragraphs.
const char* const kAnalysisHelp[] = {
    "If you click that button Kestrix will try to analyze the file header and",
    "content and list the most probably file types of the selected file, the default",
    "extension for that file type and a realted Web link where you cand get more info",
    "about that file type or download software to open it.",
    "",
    "You can avoid content analyzing by checking the \"Skip file content\" checkbox. If you do so,",
    "Kestrix will analyze only the header of the file and, of course, more (false) results will occur.",
    "",
    "After analyzing the file, all the results will be displayed in the tabbed panel below,",
    "each page for each result. The title of each page consists in a percentage showing the probability",
    "of each file type to be the real file type of the analyzed file",
};
}  // namespace

// Every control of page 1 is placed at fixed pixel positions inside factsPanel, and the signals
// are connected only after all controls exist, at the end.
void MainWindow::buildContentPage() {
    factsPanel = new QFrame(contentPage);
    factsPanel->setObjectName(QStringLiteral("factsPanel"));
    factsPanel->setGeometry(2, 2, 679, 340);

    // Left half: the plain facts.
    const int cx = 4, cw = 120, vx = 130, vw = 190;
    // Captions fill x 4 to 124, right-aligned, and values start at 130, so each row has a 6-pixel
    // gap; values reach 130 + 190 = 320, the same right edge as the 316-wide boxes that start at
    // 4. Rows are 22 pixels apart (10, 32, 54, 76, 98).
    MakeCaption(QStringLiteral("Size:"), factsPanel, cx, 10, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    sizeValue = makeValue(factsPanel, "sizeValue", vx, 10, vw);
    MakeCaption(QStringLiteral("Extension:"), factsPanel, cx, 32, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    extensionValue = makeValue(factsPanel, "extensionValue", vx, 32, vw);
    MakeCaption(QStringLiteral("Created:"), factsPanel, cx, 54, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    createdValue = makeValue(factsPanel, "createdValue", vx, 54, vw);
    MakeCaption(QStringLiteral("Modified:"), factsPanel, cx, 76, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    modifiedValue = makeValue(factsPanel, "modifiedValue", vx, 76, vw);
    MakeCaption(QStringLiteral("Accessed:"), factsPanel, cx, 98, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    accessedValue = makeValue(factsPanel, "accessedValue", vx, 98, vw);
    MakeCaption(QStringLiteral("Content type:"), factsPanel, cx, 122, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    // fillContentPage checks exactly one of these two boxes, the text box being the opposite of
    // the binary one.
    textContentBox = makeBox(factsPanel, "textContentBox", "Text / ASCII", vx, 120, 95);
    binaryContentBox = makeBox(factsPanel, "binaryContentBox", "Binary", vx + 100, 120, 80);
    MakeCaption(QStringLiteral("First 16 bytes (HEX):"), factsPanel, cx, 150, 316, 16, Qt::AlignCenter);
    firstBytesHexEdit = new QLineEdit(factsPanel);
    firstBytesHexEdit->setObjectName(QStringLiteral("firstBytesHexEdit"));
    firstBytesHexEdit->setReadOnly(true);
    firstBytesHexEdit->setGeometry(cx, 168, 316, 21);
    MakeCaption(QStringLiteral("First 16 bytes (ASCII):"), factsPanel, cx, 196, 316, 16, Qt::AlignCenter);
    firstBytesTextEdit = new QLineEdit(factsPanel);
    firstBytesTextEdit->setObjectName(QStringLiteral("firstBytesTextEdit"));
    firstBytesTextEdit->setReadOnly(true);
    firstBytesTextEdit->setGeometry(cx, 214, 316, 21);
    // The style hint lets Qt fall back to a fixed-pitch family where Fixedsys is missing, so the
    // 16 characters keep their columns.
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    firstBytesTextEdit->setFont(fixed);
    auto* note = new QLabel(QStringLiteral("NOTE: unprintable characters will be displayed as dots"), factsPanel);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    note->setGeometry(cx, 242, 316, 16);

    // The divider at x 328 parts the left half, which ends at 320, from the right half, which
    // starts at 340.
    auto* divider = new QFrame(factsPanel);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(328, 4, 4, 332);

    // Right half: attributes, then the header and content analysis.
    MakeCaption(QStringLiteral("File attributes:"), factsPanel, 340, 6, 200, 16);
    archiveBox = makeBox(factsPanel, "archiveBox", "Archive", 340, 24, 100);
    readOnlyBox = makeBox(factsPanel, "readOnlyBox", "Read - only", 450, 24, 100);
    systemBox = makeBox(factsPanel, "systemBox", "System", 560, 24, 100);
    hiddenBox = makeBox(factsPanel, "hiddenBox", "Hidden", 340, 46, 100);
    temporaryBox = makeBox(factsPanel, "temporaryBox", "Temporary", 450, 46, 100);
    compressedBox = makeBox(factsPanel, "compressedBox", "Compressed", 560, 46, 100);

    auto* line = new QFrame(factsPanel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(336, 72, 338, 4);

    analyzeHeaderButton = new QPushButton(QString::fromLatin1(kIdleCaption), factsPanel);
    analyzeHeaderButton->setObjectName(QStringLiteral("analyzeHeaderButton"));
    analyzeHeaderButton->setGeometry(340, 82, 200, 25);
    analyzeHelpButton = new QPushButton(QStringLiteral("<--What is this?"), factsPanel);
    analyzeHelpButton->setObjectName(QStringLiteral("analyzeHelpButton"));
    analyzeHelpButton->setGeometry(546, 82, 126, 25);
    // skipContentBox stays out of the display-only loop below, so it is the one box of the page
    // that a click changes; its state is passed to each new worker.
    skipContentBox = makeBox(factsPanel, "skipContentBox", "Skip file content", 340, 112, 140);

    // Tabs keep the width of their text; when the percentages need more than 332 pixels, scroll
    // buttons appear instead of squeezing them.
    matchTabs = new QTabBar(factsPanel);
    matchTabs->setObjectName(QStringLiteral("matchTabs"));
    matchTabs->setGeometry(340, 136, 332, 22);
    matchTabs->setExpanding(false);
    matchTabs->setUsesScrollButtons(true);

    matchPanel = new QFrame(factsPanel);
    matchPanel->setObjectName(QStringLiteral("matchPanel"));
    matchPanel->setFrameShape(QFrame::Panel);
    matchPanel->setFrameShadow(QFrame::Raised);
    matchPanel->setGeometry(340, 158, 332, 176);
    MakeCaption(QStringLiteral("Extension:"), matchPanel, 8, 6, 316, 14, Qt::AlignCenter);
    matchExtensionField = new TMemo(matchPanel);
    matchExtensionField->setObjectName(QStringLiteral("matchExtensionField"));
    matchExtensionField->setGeometry(8, 21, 316, 21);
    MakeCaption(QStringLiteral("File Type:"), matchPanel, 8, 50, 316, 14, Qt::AlignCenter);
    matchTypeField = new TMemo(matchPanel);
    matchTypeField->setObjectName(QStringLiteral("matchTypeField"));
    matchTypeField->setGeometry(8, 65, 316, 40);
    MakeCaption(QStringLiteral("Related URL:"), matchPanel, 8, 113, 316, 14, Qt::AlignCenter);
    matchUrlField = new TMemo(matchPanel);
    matchUrlField->setObjectName(QStringLiteral("matchUrlField"));
    matchUrlField->setGeometry(8, 128, 316, 21);
    matchUrlField->setElidedLine(true);  // a long address keeps to its one line

    // These eight boxes only mirror the file's state: no hover effect, no hand cursor, and every
    // left click is undone.
    for (TPCheck* box : {archiveBox, readOnlyBox, systemBox, hiddenBox, temporaryBox, compressedBox, binaryContentBox,
                         textContentBox}) {
        box->setHotTrack(false);
        box->setShowHandCursor(false);
        // They only show state, so the keyboard passes them by.
        box->setFocusPolicy(Qt::NoFocus);
        // OnMouseDown passes the box itself along, so a single handler serves all eight.
        connect(box, &TPCheck::OnMouseDown, this, [this, box](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            keepBoxUnchanged(box, button);
        });
    }
    connect(analyzeHeaderButton, &QPushButton::clicked, this, [this] { startHeaderAnalysis(); });
    connect(analyzeHelpButton, &QPushButton::clicked, this, [this] { showAnalysisHelp(); });
    connect(matchTabs, &QTabBar::currentChanged, this, [this] { matchTabChanged(); });
    connect(matchUrlField, &TMemo::clicked, this, [this] { openMatchUrl(); });
}

// With no analysis, for example after a failed open, the page keeps whatever it showed.
// extensionValue is filled by fillExtensionPage, not here.
void MainWindow::fillContentPage() {
    if (!currentFile_.Analysis) return;
    const FileContentInfo& info = currentFile_.Analysis->Content;
    sizeValue->setText(QString::fromStdString(SizeText(currentFile_.Analysis->Size)));
    firstBytesHexEdit->setText(QString::fromStdString(info.FirstBytesHex));
    firstBytesTextEdit->setText(FromWin1252(info.FirstBytesText));
    accessedValue->setText(QString::fromStdString(FormatFileTime(info.Accessed)));
    modifiedValue->setText(QString::fromStdString(FormatFileTime(info.Modified)));
    createdValue->setText(QString::fromStdString(FormatFileTime(info.Created)));
    archiveBox->setChecked(info.Archive);
    temporaryBox->setChecked(info.Temporary);
    readOnlyBox->setChecked(info.ReadOnly);
    systemBox->setChecked(info.System);
    compressedBox->setChecked(info.Compressed);
    hiddenBox->setChecked(info.Hidden);
    binaryContentBox->setChecked(info.IsBinary);
    // Reading back the binary box rather than info.IsBinary gives the same value and keeps the two
    // boxes complementary.
    textContentBox->setChecked(!binaryContentBox->Checked());
}

// Only left-button presses are reverted; other buttons and a null sender change nothing.
void MainWindow::keepBoxUnchanged(TPCheck* sender, Qt::MouseButton button) {
    // The box has just inverted itself; put it back: these boxes only show state.
    if (sender && button == Qt::LeftButton) sender->setChecked(!sender->Checked());
}

// The checks run in this order: a running worker first, then whether the path still exists on disk
// (the file may have been deleted since it was opened), then whether a file is loaded at all.
void MainWindow::startHeaderAnalysis() {
    if (contentAnalysis_) return;  // one analysis at a time
    if (!IsExistingFile(currentFile_.FilePath)) {
        ShowMessage(MsgKind::Error,
                    QStringLiteral("File \"%1\" does not exist.").arg(FromNativePath(currentFile_.FilePath)), this);
        return;
    }
    if (!currentFile_.View || !currentFile_.Analysis) return;  // nothing loaded to analyse
    // Disabling the button keeps a second start from the interface; the contentAnalysis_ check
    // above also covers calls from code.
    analyzeHeaderButton->setText(QString::fromLatin1(kAnalyzingCaption));
    analyzeHeaderButton->setEnabled(false);
    // The worker holds its own shared reference to View, so the bytes stay readable even if
    // closeFile runs while it works.
    auto* worker = new TContentAnalyzeThread(currentFile_.View, skipContentBox->Checked(),
                                             currentFile_.Analysis->ShownExtension(), db_);
    // contentAnalysis_ is a QPointer, so it becomes null by itself once the worker object is
    // destroyed.
    contentAnalysis_ = worker;
    // `finished` is sent from the worker's thread; the window takes the
    // result on its own thread.
    connect(worker, &QThread::finished, this, [this, worker] { contentAnalysisFinished(worker); });
    worker->start();
    // The optional static hook runs on the main thread, right after the worker has started.
    if (TContentAnalyzeThread::AfterPrepareAnalysis) TContentAnalyzeThread::AfterPrepareAnalysis();
}

// deleteLater rather than delete, because failure(), file() and result() are still read from the
// worker below. Every path out of this method runs finish, so the button always comes back.
void MainWindow::contentAnalysisFinished(TContentAnalyzeThread* worker) {
    worker->deleteLater();
    contentAnalysis_.clear();  // a new analysis may start from here on
    auto finish = [this] {
        analyzeHeaderButton->setEnabled(true);
        analyzeHeaderButton->setText(QString::fromLatin1(kIdleCaption));
        matchTabs->repaint();
    };
    // On failure nothing is stored, and any earlier Header of the file stays as it was.
    if (!worker->failure().empty()) {
        finish();
        ShowMessage(MsgKind::Error,
                    QStringLiteral("The file header and content could not be analyzed: %1.")
                        .arg(QString::fromStdString(worker->failure())),
                    this);
        return;
    }
    // Results belong to the file they were found in: another file opened
    // meanwhile (or none open now) gets neither its tabs nor a rename.
    const std::shared_ptr<const MappedFile> file = worker->file();
    // Files are compared by pointer, not by path, so only the View object the worker was given
    // counts as the same file.
    if (!file || file != currentFile_.View || !currentFile_.Analysis) {
        finish();
        return;
    }
    // Stored before showHeaderAnalysis, because that method and matchTabChanged read the result
    // from currentFile_.
    currentFile_.Analysis->Header = worker->result();
    showHeaderAnalysis();
    // The tabs are still shown for a file that changed; only the rename offer is withheld.
    if (file->changedWhileRead()) {
        finish();
        WarnIfFileChanged(file.get(), this);  // and no rename is offered on bytes that changed
        return;
    }
    // The rename is offered only when the analysis names a best match.
    if (currentFile_.Analysis->Header->Best) offerExtensionFix();
    finish();
}

// Precondition: currentFile_.Analysis->Header is set. For matches of 80 and 15 percent the tabs
// read "80%" and "15%", and the tab at Best becomes current.
void MainWindow::showHeaderAnalysis() {
    const HeaderAnalysis& analysis = *currentFile_.Analysis->Header;
    {
        // Setting tabs by program raises no change event; the match is shown below.
        const QSignalBlocker quiet(matchTabs);
        while (matchTabs->count() > 0) matchTabs->removeTab(0);
        // Each tab's index equals its match's index in Matches, which is what matchTabChanged
        // relies on.
        for (const HeaderMatchInfo& m : analysis.Matches) matchTabs->addTab(QStringLiteral("%1%").arg(m.Percent));
        if (analysis.Matches.empty())
            matchTabs->addTab(QString::fromLatin1(kNoMatchesFound));
        else
            matchTabs->setCurrentIndex(static_cast<int>(*analysis.Best));
    }
    // It is called by hand because the blocker above swallowed currentChanged.
    matchTabChanged();
}

// Used by the destructor: the worker is stopped, then deleted at once instead of waiting for its
// finished handler.
void MainWindow::stopContentAnalysis() {
    if (TContentAnalyzeThread* worker = contentAnalysis_.data()) {
        StopWorker(worker);
        delete worker;
    }
}

// With no header result, or a tab index outside Matches (such as the lone no-match tab at index 0
// with no matches), the fields keep what they show.
void MainWindow::matchTabChanged() {
    // Only the current file's matches are shown.
    if (!currentFile_.Analysis || !currentFile_.Analysis->Header) return;
    const std::vector<HeaderMatchInfo>& matches = currentFile_.Analysis->Header->Matches;
    const int tab = matchTabs->currentIndex();
    if (tab < 0 || static_cast<std::size_t>(tab) >= matches.size()) return;
    const HeaderMatchInfo& m = matches[static_cast<std::size_t>(tab)];
    matchExtensionField->setMemoText(FromWin1252(m.Extensions));
    matchTypeField->setMemoText(FromWin1252(m.FileType));
    // Red text and a hand cursor appear only when there is an address, matching openMatchUrl,
    // which does nothing on an empty field.
    const bool hasAddress = !m.WebAddress.empty();
    matchUrlField->setMemoText(FromWin1252(m.WebAddress));
    matchUrlField->viewport()->setCursor(hasAddress ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QPalette pal = matchUrlField->palette();
    pal.setColor(QPalette::Text, hasAddress ? Qt::red : Qt::black);
    matchUrlField->setPalette(pal);
}

// RenameFixOf returns nothing when the shown extension already fits; otherwise it gives the
// question and the new path, and only the answer Yes goes on.
void MainWindow::offerExtensionFix() {
    const FileAnalysis& a = *currentFile_.Analysis;
    // The question is shown as UTF-8; the rule is the one every face uses.
    const auto fix = RenameFixOf(*a.Header, currentFile_.View->path(), a.ShownExtension(), currentFile_.View->view(),
                                 &blocks_, [](std::string_view type) { return Win1252ToUtf8(type); });
    if (!fix) return;  // the extension fits
    if (ShowMessage(MsgKind::Confirm, QString::fromStdString(fix->Question), this) != MsgResult::Yes) return;

    // The path is copied before closeFile, because the rename needs the file released and the path
    // is still needed afterwards.
    std::string path = currentFile_.FilePath;
    closeFile();  // so that it can be renamed
    // Any outcome other than Renamed shows the error and leaves the old path to reopen.
    const RenameResult renamed = RenameFileNoReplace(path, fix->NewPath);
    if (renamed.Outcome == RenameOutcome::Renamed)
        path = fix->NewPath;
    else
        ShowMessage(MsgKind::Error, QString::fromLatin1(kRenameError), this);
    // Either way the file is opened again, under whichever name it has now.
    openFile(FromNativePath(path));
}

// The address is taken from the field's text, which shows the selected tab's match.
void MainWindow::openMatchUrl() {
    const QString address = matchUrlField->memoText();
    if (!address.isEmpty()) OpenWebAddress(address);  // http, https and ftp only
}

// Each entry becomes one line of the message.
void MainWindow::showAnalysisHelp() {
    QStringList lines;
    for (const char* line : kAnalysisHelp) lines << QString::fromLatin1(line);
    ShowMessage(MsgKind::Information, lines.join(QChar('\r')), this);
}

}  // namespace kx
