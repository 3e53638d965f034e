// The main window's worker threads. A worker gets everything it works on
// when it is made (on the main thread), keeps its own references to the file
// and the databases, and touches no control: the window takes its result on
// the main thread when the worker's `finished` signal arrives there.
#pragma once

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/file_analysis.h"
#include "platform/os/mapped_file.h"

namespace kx {

// Ends a worker whose result is no longer wanted (the window is closing):
// asks it to stop and waits for it.
void StopWorker(QThread* worker);

// The header and content analysis of one file.
class TContentAnalyzeThread : public QThread {
    Q_OBJECT
public:
    TContentAnalyzeThread(std::shared_ptr<const MappedFile> file, bool skipContent, std::string shownExtension,
                          const Databases& db);

    // Called on the main thread right after a worker started, before any
    // result can arrive; lets tests act while the analysis is under way.
    static std::function<void()> AfterPrepareAnalysis;

    // Read on the main thread once the worker has finished.
    const std::shared_ptr<const MappedFile>& file() const { return file_; }
    const HeaderAnalysis& result() const { return result_; }
    const std::string& failure() const { return failure_; }  // why there is no result

protected:
    void run() override;

private:
    const std::shared_ptr<const MappedFile> file_;  // kept alive while the worker reads it
    const bool skipContent_;
    const std::string shownExtension_;
    const std::shared_ptr<const HeaderSignatureViews> table_;
    const std::shared_ptr<const ContentStringIndex> index_;
    const BlockStore* blocks_;  // the extension blocks, the second witness of the rename offer
    HeaderAnalysis result_;
    std::string failure_;
};

// The hardcore scan of the window at one image's entry point.
class THardcoreScanThread : public QThread {
    Q_OBJECT
public:
    THardcoreScanThread(std::shared_ptr<const MappedFile> file, PeImage image,
                        std::shared_ptr<const PeSignatureDatabase> signatures);
    // Ends the scan early (the window is closing); no result is shown then.
    void Cancel() { cancel_ = true; requestInterruption(); }
    bool cancelled() const { return cancel_; }

    // Read on the main thread once the worker has finished.
    const std::shared_ptr<const MappedFile>& file() const { return file_; }
    const HardcoreOutcome& result() const { return result_; }
    bool failed() const { return failed_ || result_.Scan.Failed; }

protected:
    void run() override;

private:
    const std::shared_ptr<const MappedFile> file_;  // the file the image was read from
    const PeImage image_;
    const std::shared_ptr<const PeSignatureDatabase> signatures_;
    std::atomic<bool> cancel_{false};
    HardcoreOutcome result_;
    bool failed_ = false;
};

}  // namespace kx
