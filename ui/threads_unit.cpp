#include "ui/threads_unit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalBlocker>
#include <new>

#include "core/file_analysis.h"
#include "platform/streams/stream_peeker.h"
#include "ui/main.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace kx {

namespace {
const char* const kIdleCaption = "Analyze file header and content";
const char* const kRunningCaption = "Analyzing...";
}  // namespace

bool RunOnMainThread(QThread* worker, const std::function<void()>& step) {
    if (worker->isInterruptionRequested()) return false;
    QMetaObject::invokeMethod(
        worker,
        [worker, &step] {
            if (!worker->isInterruptionRequested()) step();
        },
        Qt::BlockingQueuedConnection);
    return !worker->isInterruptionRequested();
}

void StopWorker(QThread* worker) {
    if (!worker) return;
    worker->requestInterruption();
    // A worker blocked in RunOnMainThread waits for this thread: hand it its
    // call (which now does nothing) instead of waiting forever.
    while (!worker->wait(QDeadlineTimer(10))) QCoreApplication::sendPostedEvents(worker, QEvent::MetaCall);
}

std::function<void()> TContentAnalyzeThread::AfterPrepareAnalysis;

TContentAnalyzeThread::TContentAnalyzeThread(TForm1* form) : form_(form) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TContentAnalyzeThread::run() {
    if (!RunOnMainThread(this, [this] { PrepareAnalysis(); })) return;
    try {
        if (!index_ || !table_) {
            failure_ = "the header signature database is not loaded";
        } else if (file_) {
            // The worker's own reference keeps these bytes mapped even when
            // another file becomes current meanwhile.
            matches_ = AnalyzeFileHeader(file_->view(), skipContent_, *table_, *index_, &PlatformStreamPeeker());
        }
    } catch (const std::bad_alloc&) {
        failure_ = "there is not enough memory for it";
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
    RunOnMainThread(this, [this] { ShowAnalysisResults(); });
}

void TContentAnalyzeThread::PrepareAnalysis() {
    TForm1* f = form_;
    f->Button11->setText(QString::fromLatin1(kRunningCaption));
    f->Button11->setEnabled(false);
    f->SkipContent = f->SkipFileContent_check->Checked();
    f->AnalysisExtension = f->ExtensMemo->text().toStdString();
    file_ = f->CurrentFile.View;
    index_ = f->HeaderContentIndex;
    table_ = f->HeaderTable;
    skipContent_ = f->SkipContent;
    if (AfterPrepareAnalysis) AfterPrepareAnalysis();
}

void TContentAnalyzeThread::ShowAnalysisResults() {
    TForm1* f = form_;
    auto finish = [f] {
        f->Button11->setEnabled(true);
        f->Button11->setText(QString::fromLatin1(kIdleCaption));
        f->TabbedNotebook2->repaint();
    };
    if (!failure_.empty()) {
        finish();
        ShowMessage(MsgKind::Error,
                    QStringLiteral("The file header and content could not be analyzed: %1.")
                        .arg(QString::fromStdString(failure_)),
                    f);
        return;
    }
    // Results belong to the file they were found in: another file opened
    // meanwhile (or none open now) gets neither its tabs nor a rename.
    if (!file_ || file_ != f->CurrentFile.View) {
        finish();
        return;
    }

    f->HeaderMatchList = std::move(matches_);
    f->HeaderMatchFile = file_;
    const HeaderRanking ranking = RankHeaderMatches(f->HeaderMatchList, f->AnalysisExtension, f->HeaderSignatureTable());
    {
        // Setting tabs by program raises no change event; the match is shown below.
        const QSignalBlocker quiet(f->TabbedNotebook2);
        while (f->TabbedNotebook2->count() > 0) f->TabbedNotebook2->removeTab(0);
        for (int pct : ranking.Percentages) f->TabbedNotebook2->addTab(QStringLiteral("%1%").arg(pct));
        if (f->HeaderMatchList.empty())
            f->TabbedNotebook2->addTab(QString::fromLatin1(kNoMatchesFound));
        else
            f->TabbedNotebook2->setCurrentIndex(static_cast<int>(*ranking.Best));
    }
    f->TabbedNotebook2Change();
    if (file_->changedWhileRead()) {
        finish();
        WarnIfFileChanged(file_.get(), f);  // and no rename is offered on bytes that changed
        return;
    }
    if (!f->HeaderMatchList.empty()) f->OfferExtensionFix();
    finish();
}

THardcoreScanThread::THardcoreScanThread(TForm1* form) : form_(form) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // The window is a private copy and the signatures are shared read-only:
    // opening another file meanwhile cannot take bytes away from the scan.
    file_ = form->CurrentFile.View;
    window_ = GetHardcoreWindow(form->CurrentFile.bytes(), form->PeData.Image);
    signatures_ = form->PeSignatures;
}

void THardcoreScanThread::run() {
    try {
        if (signatures_ && window_.SectionFound) {
            const ByteView w(window_.Bytes.data(), window_.Bytes.size());
            scan_ = ScanHardcore(w, signatures_->list(), &cancel_);
        }
    } catch (const std::exception&) {
        failed_ = true;  // the hits found so far are still reported
    }
    if (cancel_) return;
    RunOnMainThread(this, [this] { ShowResult(); });
}

void THardcoreScanThread::ShowResult() {
    TForm1* f = form_;
    f->Button9->setText(QString::fromLatin1(kHardcoreCaption));
    f->Button9->setEnabled(true);
    if (failed_ || scan_.Failed) ShowMessage(MsgKind::Error, QString::fromLatin1(kHardcoreError), f);
    WarnIfFileChanged(file_.get(), f);
    QString text = FromWin1252(HardcoreMessage(HardcoreResult(scan_)));
    // A result that arrives after another file was opened names its file.
    if (file_ != f->CurrentFile.View && file_) text = FromLocalPath(file_->path()) + QChar('\r') + text;
    ShowMessage(MsgKind::Information, text, f);
}

}  // namespace kx
