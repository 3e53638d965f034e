#include "kx_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ui/app_start.h"
#include "ui/main.h"

namespace kxtest {

BoxRecorder::BoxRecorder() {
    kx::SetMessageHandler([this](kx::MsgKind kind, const QString& text) {
        boxes.push_back({kind, text});
        return kind == kx::MsgKind::Confirm ? confirmAnswer : kx::MsgResult::Ok;
    });
}

BoxRecorder::~BoxRecorder() { kx::SetMessageHandler(nullptr); }

IsolatedHome::IsolatedHome()
    : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldData_(qgetenv("XDG_DATA_HOME")) {
    qputenv("HOME", dir_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir_.path() + "/.local/share").toLocal8Bit());
}

IsolatedHome::~IsolatedHome() {
    qputenv("HOME", oldHome_);
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    qputenv("XDG_DATA_HOME", oldData_);
}

FixtureBlocks::FixtureBlocks() {
    add("PESIGS", "[Test Packer 1.0]\r\n60E8000000005D\r\n");
    add("HEADERSIGS", "89504E470D0A1A0A\r\n<|>\r\nPNG<|>Portable Network Graphics<a>https://www.w3.org/TR/png/\r\n");
    // Empty extension blocks: a lookup finds no entry and shows no message.
    for (char c = 'A'; c <= 'Z'; ++c) add(std::string(1, c), "");
    add("NUMBERS", "");
    add("SYMBOLS", "");
}

void FixtureBlocks::add(const std::string& name, const std::string& text) {
    owned.push_back(std::make_unique<std::string>(text));
    store.add(name, *owned.back());
}

std::unique_ptr<kx::MainWindow> MakeMainWindow(const kx::BlockStore& blocks, const QStringList& args) {
    kx::PrepareApplication();
    auto w = std::make_unique<kx::MainWindow>(blocks);
    if (!w->start(args)) return nullptr;
    w->createOtherWindows();
    w->show();
    return w;
}

QString WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();
    // The first read of a new file moves its access time (relatime). Read it
    // once now, so that faces which read it later in the test, perhaps a
    // second apart, all see the same access time.
    if (f.open(QIODevice::ReadOnly)) f.readAll();
    return path;
}

}  // namespace kxtest

#include <QElapsedTimer>
#include <QTimer>

namespace kxtest {

void OnNextModal(std::function<void(QWidget*)> act, int timeoutMs) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (modal) act(modal);
    });
    timer->start();
}

}  // namespace kxtest
