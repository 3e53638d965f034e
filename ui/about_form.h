// Taboutt: the about window. The maker's logo, an LED sign that plays the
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

class Taboutt : public QDialog {
    Q_OBJECT
public:
    explicit Taboutt(QWidget* parent = nullptr);

    // Where the system lines come from: the live machine, or a test's figures.
    struct SystemFacts {
        std::function<KernelRelease()> kernel = ReadKernelRelease;
        std::function<OsProduct()> product = ReadOsProduct;
        std::function<MemoryFacts()> memory = ReadMemoryFacts;
        std::function<std::uint64_t()> uptimeMilliseconds = ReadUptimeMilliseconds;
    };
    SystemFacts Facts;

    // The skinned frame with its caption label.
    TSkinnedFrame* Frame = nullptr;
    QLabel* Label3 = nullptr;

    QLabel* Image1 = nullptr;
    QLabel* Image3 = nullptr;
    TLedScreen* Led = nullptr;
    QLabel* os = nullptr;
    QLabel* PhysMem = nullptr;
    QLabel* uptimeL = nullptr;
    QWidget* DIBContainer1 = nullptr;
    TFadeLabel* DIBFadeLabel1 = nullptr;
    QTimer* Timer = nullptr;
    QTimer* phmem = nullptr;
    QTimer* Timer1 = nullptr;

    void FormCreate();
    void FormShow();
    void GetOSInfo();
    void InitializeCaptions();
    void phmemTimer();
    void TimerTimer();
    void LedFinish(QObject* Sender);
    void Timer1Timer();
    void Image1MouseDown();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Centre();
    void RefreshMemory(const char* firstWords);
    QLabel* MakeSystemLine(int left, int top);
};

extern Taboutt* aboutt;

}  // namespace kx
