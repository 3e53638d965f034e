// Taboutt: the about window.
#pragma once

#include <QDialog>

namespace kx {

class Taboutt : public QDialog {
    Q_OBJECT
public:
    explicit Taboutt(QWidget* parent = nullptr);
};

extern Taboutt* aboutt;

}  // namespace kx
