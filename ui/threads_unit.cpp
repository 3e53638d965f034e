/*
 * Runs the two analyses away from the main thread. Each constructor takes shared references and
 * inputs, and run() touches only those. Every exception is caught and kept as a failure, since
 * nothing above run() would catch it.
 */
#include "ui/threads_unit.h"

#include <new>

#include "platform/streams/stream_peeker.h"

namespace kx {

void StopWorker(QThread* worker) {
    // A null worker is ignored. requestInterruption only sets a flag that the work must check, and
    // wait() blocks until run() returns.
    if (!worker) return;
    worker->requestInterruption();
    worker->wait();
}

std::function<void()> TContentAnalyzeThread::AfterPrepareAnalysis;

TContentAnalyzeThread::TContentAnalyzeThread(std::shared_ptr<const MappedFile> file, bool skipContent,
                                             std::string shownExtension, const Databases& db)
    : file_(std::move(file)),
      skipContent_(skipContent),
      shownExtension_(std::move(shownExtension)),
      table_(db.HeaderTable),
      index_(db.HeaderIndex),
      blocks_(db.Blocks) {}

void TContentAnalyzeThread::run() {
    // bad_alloc is caught before std::exception, which it derives from, so it gets its own text.
    // With no database loaded there is only a failure. With no file, both stay empty.
    try {
        if (!index_ || !table_)
            failure_ = "the header signature database is not loaded";
        else if (file_) {
            result_ = AnalyzeHeader(file_->view(), skipContent_, shownExtension_, *table_, *index_,
                                    &PlatformStreamPeeker());
            // Runs after the header analysis, because it reads the finished result_.
            result_.RenameOffer = RenameOfferOf(result_, file_->path(), shownExtension_, file_->view(), blocks_);
        }
    } catch (const std::bad_alloc&) {
        failure_ = "there is not enough memory for it";
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
}

THardcoreScanThread::THardcoreScanThread(std::shared_ptr<const MappedFile> file, PeImage image,
                                         std::shared_ptr<const PeSignatureDatabase> signatures)
    : file_(std::move(file)), image_(std::move(image)), signatures_(std::move(signatures)) {}

void THardcoreScanThread::run() {
    try {
        // Without signatures or a file, nothing runs and result_ stays default. cancel_ is passed
        // by address so that Cancel on the main thread reaches the running scan.
        if (signatures_ && file_) result_ = RunHardcore(file_->view(), image_, signatures_->list(), &cancel_);
    } catch (const std::exception&) {
        failed_ = true;
    }
}

}  // namespace kx
