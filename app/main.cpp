// Kestrix: tells a user what one file is.
#include <QApplication>

#include "ui/app_start.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return kx::RunKestrix(app);
}
