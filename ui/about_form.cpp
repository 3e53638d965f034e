#include "ui/about_form.h"

namespace kx {

Taboutt* aboutt = nullptr;

Taboutt::Taboutt(QWidget* parent) : QDialog(parent) {
    aboutt = this;
    setWindowTitle(QStringLiteral("About Kestrix by Varno"));
    resize(499, 287);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
}

}  // namespace kx
