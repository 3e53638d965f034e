// Shared set-up of the window tests: a private configuration folder,
// message boxes that are recorded and answered instead of shown, small
// database blocks, and a main window built on them.
#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "ui/message_box.h"

namespace kx {
class MainWindow;
}

namespace kxtest {

struct ShownBox {
    kx::MsgKind kind;
    QString text;
};

// Records every message box; Confirm boxes are answered with `confirmAnswer`.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    std::vector<ShownBox> boxes;
    kx::MsgResult confirmAnswer = kx::MsgResult::No;
};

// Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh temporary folder
// for the life of the object (call before anything reads settings).
class IsolatedHome {
public:
    IsolatedHome();
    ~IsolatedHome();
    QString path() const { return dir_.path(); }
private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_, oldData_;
};

// A block store with small valid PESIGS and HEADERSIGS blocks and empty
// extension blocks "A" to "Z", "NUMBERS" and "SYMBOLS". Extra blocks may be
// added (or replace these) by the test.
struct FixtureBlocks {
    FixtureBlocks();
    kx::BlockStore store;
    std::vector<std::unique_ptr<std::string>> owned;
    void add(const std::string& name, const std::string& text);
};

// Builds a main window on `blocks`, runs its start-up with `args`, shows it.
std::unique_ptr<kx::MainWindow> MakeMainWindow(const kx::BlockStore& blocks, const QStringList& args = {});

// The control of `owner` with the object name `name` (the windows name their
// controls); ends the test program when there is none of that kind.
template <class T = QWidget>
T* Child(const QObject* owner, const char* name) {
    T* found = owner ? owner->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}
template <class T = QWidget, class Owner>
T* Child(const std::unique_ptr<Owner>& owner, const char* name) {
    return Child<T>(owner.get(), name);
}
template <class T = QWidget>
T* Child(const QObject& owner, const char* name) {
    return Child<T>(&owner, name);
}

// Runs what the timer of `owner` named `name` does when it fires.
inline void Fire(const QObject& owner, const char* name) {
    QMetaObject::invokeMethod(Child<QTimer>(&owner, name), "timeout", Qt::DirectConnection);
}

// Writes `bytes` to `path` (creating folders) and reads them back once, so
// that the access time is settled; returns the path.
QString WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace kxtest

namespace kxtest {
// Answers the next modal window: a 10 ms timer polls for it and calls `act`
// (which should close it); gives up after `timeoutMs`.
void OnNextModal(std::function<void(QWidget*)> act, int timeoutMs = 5000);
}  // namespace kxtest
