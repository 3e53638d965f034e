// The import viewer: lists the libraries of the current image's import
// table and, for the chosen one, its functions.
#pragma once

#include <QDialog>

#include "core/pe_imports.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kx {

class ImportsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ImportsWindow(QWidget* parent = nullptr);

    // The list the window shows from its next opening on (the main window's,
    // renewed per image); null shows empty lists. A PE32+ image's thunk
    // values have 16 digits, a PE32 image's 8.
    void setImports(const ImportList* imports, bool pe32Plus) {
        imports_ = imports;
        pe32Plus_ = pe32Plus;
    }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillLibraryList();
    void showSelectedLibrary();

    void fitColumns();

    const ImportList* imports_ = nullptr;
    bool pe32Plus_ = false;
    QListWidget* libraryList = nullptr;
    QTreeWidget* functionList = nullptr;
    QPushButton* closeButton = nullptr;
    // "(truncated)" when the library list, or the chosen library's function
    // list, was cut short.
    QLabel* truncatedNote = nullptr;
};

}  // namespace kx
