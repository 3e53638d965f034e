// The main window's frame: the skinned frame or the system's tool-window
// border, the two option boxes "Windows styled border" and "Integrate Kestrix
// into shell", and the settings behind them.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "platform/settings.h"
#include "platform/shell_entry.h"
#include "ui/main.h"
#include "ui/message_box.h"
#include "ui/skinned_frame.h"

namespace kx {

namespace {
constexpr QSize kSkinnedSize(711, 437);
// With the system's border the window is 700 x 424 with its title bar and
// edges, which leaves room for the content panel and no more: the inside is
// the panel's size, and the window system adds its border around it.
constexpr QPoint kSkinnedPanelPlace(10, 28);
constexpr QPoint kBorderedPanelPlace(0, 0);
constexpr std::uint32_t kPageCount = 3;

// Closing the main window by the system's means ends the program in both
// looks: a tool window would otherwise close without ending it, and the
// program would go on running unseen.
class CloseEndsProgram : public QObject {
public:
    CloseEndsProgram(QObject* window, std::function<void()> quit) : QObject(window), quit_(std::move(quit)) {}
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parent() && e->type() == QEvent::Close) quit_();
        return false;
    }
private:
    std::function<void()> quit_;
};
}  // namespace

void MainWindow::buildFrame() {
    executablePath_ = QCoreApplication::applicationFilePath();
    QWidget* host = centralWidget();
    frame_ = new TSkinnedFrame(host, MainFrameLayout(), [this] { quit(); });
    installEventFilter(new CloseEndsProgram(this, [this] { quit(); }));
    contentPanel->raise();  // the content lies over every frame part
    // Pointer moves over these clear the close button's hover and pressed looks.
    for (QWidget* w : {host, static_cast<QWidget*>(frame_->part(FramePart::R)), static_cast<QWidget*>(browseButton),
                       static_cast<QWidget*>(fileNameEdit), static_cast<QWidget*>(aboutButton)})
        frame_->addMouseMoveClearer(w);

    connect(borderedLookBox, &TPCheck::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                if (button == Qt::LeftButton) switchBorderStyle();
            });
    connect(shellEntryBox, &TPCheck::OnMouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                if (button == Qt::LeftButton) switchShellEntry();
            });
}

int MainWindow::readSettingsAndApplyStyle() {
    int infoPage = 0;
    if (auto stored = Settings::ReadInfoPage()) {
        if (*stored >= kPageCount) {  // out of range (a negative number too): repaired
            QString reason;
            reportSettingsWrite(Settings::WriteInfoPage(1, &reason), reason);
            infoPage = 1;
        } else {
            infoPage = static_cast<int>(*stored);
        }
    }
    if (auto border = Settings::ReadWindowsStyledBorder()) borderedLookBox->setChecked(*border != 0);
    // Applies the style the box shows and stores it, so the value exists
    // after the first start and any non-zero value is stored as 1.
    switchBorderStyle();
    return infoPage;
}

void MainWindow::switchBorderStyle() {
    const bool skinned = !borderedLookBox->Checked();
    frame_->setFrameVisible(skinned);

    // The left and top of the window as the user sees it: without a border
    // its inside, with a border the border's corner.
    const bool shown = isVisible();
    const QPoint topLeft = windowFlags().testFlag(Qt::FramelessWindowHint) ? geometry().topLeft() : pos();
    const Qt::WindowFlags flags = skinned ? Qt::Window | Qt::FramelessWindowHint
                                          : Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                Qt::CustomizeWindowHint;
    if (windowFlags() != flags) setWindowFlags(flags);  // hides a shown window
    contentPanel->move(skinned ? kSkinnedPanelPlace : kBorderedPanelPlace);
    setFixedSize(skinned ? kSkinnedSize : contentPanel->size());
    frame_->applyWindowShape();
    if (shown) {
        // Without a border the inside is the whole window: placed directly,
        // so that no border the window had before is taken into account.
        // With a border the window system puts its border's corner there.
        if (skinned) setGeometry(QRect(topLeft, kSkinnedSize));
        else move(topLeft);
        show();
    }

    QString reason;
    reportSettingsWrite(Settings::WriteWindowsStyledBorder(skinned ? 0 : 1, &reason), reason);
}

void MainWindow::reportSettingsWrite(bool ok, const QString& reason) {
    if (ok || settingsFailureShown_) return;
    settingsFailureShown_ = true;
    ShowMessage(MsgKind::Warning,
                QStringLiteral("The settings cannot be saved in \"%1\": %2.\rKestrix goes on with the settings it has.")
                    .arg(Settings::StoreLocation(), reason),
                this);
}

void MainWindow::refreshShellEntry() {
    if (!ShellEntryExists()) return;
    shellEntryBox->setChecked(true);
    if (auto failure = WriteShellEntry(executablePath_)) {
        // Nothing of a half-written entry stays behind.
        shellEntryBox->setChecked(ShellEntryExists());
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("The shell entry could not be updated in \"%1\": %2.").arg(failure->file, failure->reason),
                    this);
    }
}

void MainWindow::switchShellEntry() {
    if (!shellEntryBox->Checked()) {
        if (auto failure = RemoveShellEntry()) {
            shellEntryBox->setChecked(ShellEntryExists());
            ShowMessage(MsgKind::Warning,
                        QStringLiteral("The shell entry could not be removed from \"%1\": %2.")
                            .arg(failure->file, failure->reason),
                        this);
        }
        return;
    }
    if (auto failure = WriteShellEntry(executablePath_)) {
        shellEntryBox->setChecked(ShellEntryExists());
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("The shell entry could not be written to \"%1\": %2.").arg(failure->file, failure->reason),
                    this);
    }
}

}  // namespace kx
