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

QLabel* makeValue(QWidget* parent, const char* name, int x, int y, int w) {
    auto* l = new QLabel(QStringLiteral("   "), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 16);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

const char* const kIdleCaption = "Analyze file header and content";
const char* const kAnalyzingCaption = "Analyzing...";
const char* const kRenameError = "There was an error while renaming the file, there may be another file with that same name.";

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

void TForm1::BuildContentPage() {
    Panel2 = new QFrame(Page1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(2, 2, 679, 340);

    // Left half: the plain facts.
    const int cx = 4, cw = 120, vx = 130, vw = 190;
    MakeCaption(QStringLiteral("Size:"), Panel2, cx, 10, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    FileSizeEdit = makeValue(Panel2, "FileSizeEdit", vx, 10, vw);
    MakeCaption(QStringLiteral("Extension:"), Panel2, cx, 32, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    ExtensMemo = makeValue(Panel2, "ExtensMemo", vx, 32, vw);
    MakeCaption(QStringLiteral("Created:"), Panel2, cx, 54, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    created_memo = makeValue(Panel2, "created_memo", vx, 54, vw);
    MakeCaption(QStringLiteral("Modified:"), Panel2, cx, 76, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    modified_memo = makeValue(Panel2, "modified_memo", vx, 76, vw);
    MakeCaption(QStringLiteral("Accessed:"), Panel2, cx, 98, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    accessed_memo = makeValue(Panel2, "accessed_memo", vx, 98, vw);
    MakeCaption(QStringLiteral("Content type:"), Panel2, cx, 122, cw, 16, Qt::AlignRight | Qt::AlignVCenter);
    content_text = makeBox(Panel2, "content_text", "Text / ASCII", vx, 120, 95);
    content_binary = makeBox(Panel2, "content_binary", "Binary", vx + 100, 120, 80);
    MakeCaption(QStringLiteral("First 16 bytes (HEX):"), Panel2, cx, 150, 316, 16, Qt::AlignCenter);
    First16HEX = new QLineEdit(Panel2);
    First16HEX->setObjectName(QStringLiteral("First16HEX"));
    First16HEX->setReadOnly(true);
    First16HEX->setGeometry(cx, 168, 316, 21);
    MakeCaption(QStringLiteral("First 16 bytes (ASCII):"), Panel2, cx, 196, 316, 16, Qt::AlignCenter);
    First16ASCII = new QLineEdit(Panel2);
    First16ASCII->setObjectName(QStringLiteral("First16ASCII"));
    First16ASCII->setReadOnly(true);
    First16ASCII->setGeometry(cx, 214, 316, 21);
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    First16ASCII->setFont(fixed);
    auto* note = new QLabel(QStringLiteral("NOTE: unprintable characters will be displayed as dots"), Panel2);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    note->setGeometry(cx, 242, 316, 16);

    auto* divider = new QFrame(Panel2);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(328, 4, 4, 332);

    // Right half: attributes, then the header and content analysis.
    MakeCaption(QStringLiteral("File attributes:"), Panel2, 340, 6, 200, 16);
    at_arch = makeBox(Panel2, "at_arch", "Archive", 340, 24, 100);
    at_read = makeBox(Panel2, "at_read", "Read - only", 450, 24, 100);
    at_sys = makeBox(Panel2, "at_sys", "System", 560, 24, 100);
    at_hid = makeBox(Panel2, "at_hid", "Hidden", 340, 46, 100);
    at_tmp = makeBox(Panel2, "at_tmp", "Temporary", 450, 46, 100);
    at_comp = makeBox(Panel2, "at_comp", "Compressed", 560, 46, 100);

    auto* line = new QFrame(Panel2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(336, 72, 338, 4);

    Button11 = new QPushButton(QString::fromLatin1(kIdleCaption), Panel2);
    Button11->setObjectName(QStringLiteral("Button11"));
    Button11->setGeometry(340, 82, 200, 25);
    Button12 = new QPushButton(QStringLiteral("<--What is this?"), Panel2);
    Button12->setObjectName(QStringLiteral("Button12"));
    Button12->setGeometry(546, 82, 126, 25);
    SkipFileContent_check = makeBox(Panel2, "SkipFileContent_check", "Skip file content", 340, 112, 140);

    TabbedNotebook2 = new QTabBar(Panel2);
    TabbedNotebook2->setObjectName(QStringLiteral("TabbedNotebook2"));
    TabbedNotebook2->setGeometry(340, 136, 332, 22);
    TabbedNotebook2->setExpanding(false);
    TabbedNotebook2->setUsesScrollButtons(true);

    Panel3 = new QFrame(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setGeometry(340, 158, 332, 176);
    MakeCaption(QStringLiteral("Extension:"), Panel3, 8, 6, 316, 14, Qt::AlignCenter);
    HeaderEXT = new TMemo(Panel3);
    HeaderEXT->setObjectName(QStringLiteral("HeaderEXT"));
    HeaderEXT->setGeometry(8, 21, 316, 21);
    MakeCaption(QStringLiteral("File Type:"), Panel3, 8, 50, 316, 14, Qt::AlignCenter);
    HeaderFileType = new TMemo(Panel3);
    HeaderFileType->setObjectName(QStringLiteral("HeaderFileType"));
    HeaderFileType->setGeometry(8, 65, 316, 40);
    MakeCaption(QStringLiteral("Related URL:"), Panel3, 8, 113, 316, 14, Qt::AlignCenter);
    HeaderURL = new TMemo(Panel3);
    HeaderURL->setObjectName(QStringLiteral("HeaderURL"));
    HeaderURL->setGeometry(8, 128, 316, 21);
    HeaderURL->setElidedLine(true);  // a long address keeps to its one line

    for (TPCheck* box : {at_arch, at_read, at_sys, at_hid, at_tmp, at_comp, content_binary, content_text}) {
        box->setHotTrack(false);
        box->setShowHandCursor(false);
        // They only show state, so the keyboard passes them by.
        box->setFocusPolicy(Qt::NoFocus);
        connect(box, &TPCheck::OnMouseDown, this,
                [this, box](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { at_archMouseDown(box, button); });
    }
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(TabbedNotebook2, &QTabBar::currentChanged, this, [this] { TabbedNotebook2Change(); });
    connect(HeaderURL, &TMemo::clicked, this, [this] { HeaderURLClick(); });
}

void TForm1::Populate_Content_Info() {
    if (!CurrentFile.Analysis) return;
    const FileContentInfo& info = CurrentFile.Analysis->Content;
    FileSizeEdit->setText(QString::fromStdString(SizeText(CurrentFile.Analysis->Size)));
    First16HEX->setText(QString::fromStdString(info.FirstBytesHex));
    First16ASCII->setText(FromWin1252(info.FirstBytesText));
    accessed_memo->setText(QString::fromStdString(FormatFileTime(info.Accessed)));
    modified_memo->setText(QString::fromStdString(FormatFileTime(info.Modified)));
    created_memo->setText(QString::fromStdString(FormatFileTime(info.Created)));
    at_arch->setChecked(info.Archive);
    at_tmp->setChecked(info.Temporary);
    at_read->setChecked(info.ReadOnly);
    at_sys->setChecked(info.System);
    at_comp->setChecked(info.Compressed);
    at_hid->setChecked(info.Hidden);
    content_binary->setChecked(info.IsBinary);
    content_text->setChecked(!content_binary->Checked());
}

void TForm1::at_archMouseDown(TPCheck* sender, Qt::MouseButton button) {
    // The box has just inverted itself; put it back: these boxes only show state.
    if (sender && button == Qt::LeftButton) sender->setChecked(!sender->Checked());
}

void TForm1::Button11Click() {
    if (ContentAnalyzeThread) return;  // one analysis at a time
    if (!IsExistingFile(CurrentFile.FilePath)) {
        ShowMessage(MsgKind::Error,
                    QStringLiteral("File \"%1\" does not exist.").arg(FromNativePath(CurrentFile.FilePath)), this);
        return;
    }
    if (!CurrentFile.View || !CurrentFile.Analysis) return;  // nothing loaded to analyse
    Button11->setText(QString::fromLatin1(kAnalyzingCaption));
    Button11->setEnabled(false);
    auto* worker = new TContentAnalyzeThread(CurrentFile.View, SkipFileContent_check->Checked(),
                                             CurrentFile.Analysis->ShownExtension(), Db);
    ContentAnalyzeThread = worker;
    // `finished` is sent from the worker's thread; the window takes the
    // result on its own thread.
    connect(worker, &QThread::finished, this, [this, worker] { ContentAnalysisFinished(worker); });
    worker->start();
    if (TContentAnalyzeThread::AfterPrepareAnalysis) TContentAnalyzeThread::AfterPrepareAnalysis();
}

void TForm1::ContentAnalysisFinished(TContentAnalyzeThread* worker) {
    worker->deleteLater();
    ContentAnalyzeThread.clear();  // a new analysis may start from here on
    auto finish = [this] {
        Button11->setEnabled(true);
        Button11->setText(QString::fromLatin1(kIdleCaption));
        TabbedNotebook2->repaint();
    };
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
    if (!file || file != CurrentFile.View || !CurrentFile.Analysis) {
        finish();
        return;
    }
    CurrentFile.Analysis->Header = worker->result();
    ShowHeaderAnalysis();
    if (file->changedWhileRead()) {
        finish();
        WarnIfFileChanged(file.get(), this);  // and no rename is offered on bytes that changed
        return;
    }
    if (CurrentFile.Analysis->Header->Best) OfferExtensionFix();
    finish();
}

void TForm1::ShowHeaderAnalysis() {
    const HeaderAnalysis& analysis = *CurrentFile.Analysis->Header;
    {
        // Setting tabs by program raises no change event; the match is shown below.
        const QSignalBlocker quiet(TabbedNotebook2);
        while (TabbedNotebook2->count() > 0) TabbedNotebook2->removeTab(0);
        for (const HeaderMatchInfo& m : analysis.Matches) TabbedNotebook2->addTab(QStringLiteral("%1%").arg(m.Percent));
        if (analysis.Matches.empty())
            TabbedNotebook2->addTab(QString::fromLatin1(kNoMatchesFound));
        else
            TabbedNotebook2->setCurrentIndex(static_cast<int>(*analysis.Best));
    }
    TabbedNotebook2Change();
}

void TForm1::StopContentAnalysis() {
    if (TContentAnalyzeThread* worker = ContentAnalyzeThread.data()) {
        StopWorker(worker);
        delete worker;
    }
}

void TForm1::TabbedNotebook2Change() {
    // Only the current file's matches are shown.
    if (!CurrentFile.Analysis || !CurrentFile.Analysis->Header) return;
    const std::vector<HeaderMatchInfo>& matches = CurrentFile.Analysis->Header->Matches;
    const int tab = TabbedNotebook2->currentIndex();
    if (tab < 0 || static_cast<std::size_t>(tab) >= matches.size()) return;
    const HeaderMatchInfo& m = matches[static_cast<std::size_t>(tab)];
    HeaderEXT->setMemoText(FromWin1252(m.Extensions));
    HeaderFileType->setMemoText(FromWin1252(m.FileType));
    const bool hasAddress = !m.WebAddress.empty();
    HeaderURL->setMemoText(FromWin1252(m.WebAddress));
    HeaderURL->viewport()->setCursor(hasAddress ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QPalette pal = HeaderURL->palette();
    pal.setColor(QPalette::Text, hasAddress ? Qt::red : Qt::black);
    HeaderURL->setPalette(pal);
}

void TForm1::OfferExtensionFix() {
    const FileAnalysis& a = *CurrentFile.Analysis;
    // The question is shown as UTF-8; the rule is the one every face uses.
    const auto fix = RenameFixOf(*a.Header, CurrentFile.View->path(), a.ShownExtension(), CurrentFile.View->view(),
                                 &blocks_, [](std::string_view type) { return Win1252ToUtf8(type); });
    if (!fix) return;  // the extension fits
    if (ShowMessage(MsgKind::Confirm, QString::fromStdString(fix->Question), this) != MsgResult::Yes) return;

    std::string path = CurrentFile.FilePath;
    _CloseFile();  // so that it can be renamed
    const RenameResult renamed = RenameFileNoReplace(path, fix->NewPath);
    if (renamed.Outcome == RenameOutcome::Renamed)
        path = fix->NewPath;
    else
        ShowMessage(MsgKind::Error, QString::fromLatin1(kRenameError), this);
    // Either way the file is opened again, under whichever name it has now.
    OpenChosenFile(FromNativePath(path));
}

void TForm1::HeaderURLClick() {
    const QString address = HeaderURL->memoText();
    if (!address.isEmpty()) OpenWebAddress(address);  // http, https and ftp only
}

void TForm1::Button12Click() {
    QStringList lines;
    for (const char* line : kAnalysisHelp) lines << QString::fromLatin1(line);
    ShowMessage(MsgKind::Information, lines.join(QChar('\r')), this);
}

}  // namespace kx
