// The export viewer: shows the current image's export directory and one row
// per exported name.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "core/pe.h"
#include "core/pe_exports.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kx {

class ExportsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExportsWindow(QWidget* parent = nullptr);

    // The table the window shows from its next opening on (the main
    // window's, renewed per image) and the image's sections, for the offsets.
    void setExports(const ExportTable* exports, const std::vector<SectionInfo>* sections) {
        exports_ = exports;
        sections_ = sections;
    }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillFromTable();

    const ExportTable* exports_ = nullptr;
    const std::vector<SectionInfo>* sections_ = nullptr;
    // The directory's values in the order of kExportDirectoryFields: the
    // left column from the top, then the right one.
    std::array<QLineEdit*, 8> directoryFields{};
    QTreeWidget* exportList = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* truncatedNote = nullptr;  // "(truncated)" under a list that was cut short
};

}  // namespace kx
