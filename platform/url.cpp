/*
 * Accepts only strictly valid http, https or ftp addresses that have a host. It opens them through
 * an opener installed by SetUrlOpener or, when none is set, through QDesktopServices; either one
 * receives the trimmed text.
 */
#include "url.h"

#include <QDesktopServices>
#include <QUrl>

namespace kx {

namespace {
std::function<bool(const QString&)>& openerSlot() {
    static std::function<bool(const QString&)> f;
    return f;
}
}  // namespace

bool IsWebAddress(const QString& target) {
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
}

bool OpenWebAddress(const QString& target) {
    if (!IsWebAddress(target)) return false;
    if (openerSlot()) return openerSlot()(target.trimmed());
    return QDesktopServices::openUrl(QUrl(target.trimmed(), QUrl::StrictMode));
}

void SetUrlOpener(std::function<bool(const QString&)> opener) { openerSlot() = std::move(opener); }

}  // namespace kx
