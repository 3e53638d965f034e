// The about window: The maker's logo, an LED sign that plays the
// product's name in a never-ending cycle, a fading notice line, and three
// live lines about the system: its version, its memory and its uptime.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/os/system_facts.h"

class QLabel;
class QTimer;

namespace kx {

class TFadeLabel;
class TLedScreen;
class TSkinnedFrame;

// The product's web page, opened by a press on the logo.
inline constexpr const char* kProductWebPage = "https://quorvane.com/kestrix/";

// Where the LED cycle stands; survives closing and reopening the window.
extern int LedStage;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Where the system lines come from: the live machine, or a test's figures.
    struct SystemFacts {
        std::function<KernelRelease()> kernel = ReadKernelRelease;
        std::function<OsProduct()> product = ReadOsProduct;
        std::function<MemoryFacts()> memory = ReadMemoryFacts;
        std::function<std::uint64_t()> uptimeMilliseconds = ReadUptimeMilliseconds;
    };
    void setSystemFacts(SystemFacts facts) { facts_ = std::move(facts); }

    // The skinned frame with its caption label and close button.
    TSkinnedFrame* frame() const { return frame_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void centre();
    void startShowing();
    void fillSystemLines();
    void showSystemVersion();
    void refreshMemory(const char* firstWords);
    void refreshMemoryLine();
    void refreshUptimeLine();
    void signEffectFinished();
    void endSignPause();
    void openProductPage();
    QLabel* makeSystemLine(const char* name, int left, int top);

    SystemFacts facts_;
    TSkinnedFrame* frame_ = nullptr;
    QLabel* logoPicture = nullptr;
    QLabel* bannerPicture = nullptr;
    TLedScreen* ledSign = nullptr;
    QLabel* systemLine = nullptr;
    QLabel* memoryLine = nullptr;
    QLabel* uptimeLine = nullptr;
    QWidget* noticeContainer = nullptr;
    TFadeLabel* noticeLabel = nullptr;
    QTimer* uptimeTimer = nullptr;
    QTimer* memoryTimer = nullptr;
    QTimer* signPauseTimer = nullptr;  // the sign's rest between its entry and its exit
};

}  // namespace kx
