// TForm3: the export viewer. Shows the current image's export directory and
// one row per exported name.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/pe.h"
#include "core/pe_exports.h"

namespace kx {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // The table the window shows (the main window's, renewed per image).
    const ExportTable* Exports = nullptr;
    const std::vector<SectionInfo>* Sections = nullptr;  // the image's sections, for the offsets

    void FormShow();

    QLineEdit *eNOF = nullptr, *eN = nullptr, *eNON = nullptr, *eAONO = nullptr;  // left column
    QLineEdit *eC = nullptr, *eB = nullptr, *eAOF = nullptr, *eAON = nullptr;     // right column
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Close"
    QLabel* TruncatedNote = nullptr;  // "(truncated)" under a list that was cut short

protected:
    void showEvent(QShowEvent* e) override;
};

extern TForm3* Form3;

}  // namespace kx
