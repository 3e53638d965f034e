// TForm2: the import viewer. Lists the libraries of the current image's
// import table and, for the chosen one, its functions.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "core/pe_imports.h"

namespace kx {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // The list the window shows (the main window's, renewed per image).
    const ImportList* Imports = nullptr;

    void FormShow();
    void ListBox1Click();

    QGroupBox* GroupBox1 = nullptr;  // "Libraries"
    QListWidget* ListBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // "Functions"
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Close"
    // "(truncated)" when the library list, or the chosen library's function
    // list, was cut short.
    QLabel* TruncatedNote = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TForm2* Form2;

}  // namespace kx
