#include "ui/import_form.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "core/file_analysis.h"
#include "core/pe_format.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace kx {

ImportsWindow::ImportsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("importsWindow"));
    setWindowTitle(QStringLiteral("Imports"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(585, 316);
    setModal(true);
    SetBackground(this, QColor(249, 250, 249));

    auto* libraries = new QGroupBox(QStringLiteral("Libraries"), this);
    libraries->setGeometry(8, 4, 170, 270);
    libraryList = new QListWidget(libraries);
    libraryList->setObjectName(QStringLiteral("libraryList"));
    libraryList->setGeometry(8, 18, 154, 244);
    connect(libraryList, &QListWidget::itemSelectionChanged, this, [this] { showSelectedLibrary(); });

    auto* functions = new QGroupBox(QStringLiteral("Functions"), this);
    functions->setGeometry(184, 4, 393, 270);
    functionList = MakeReportList(functions, QStringLiteral("functionList"),
                                  {QStringLiteral("Thunk Offset"), QStringLiteral("Thunk Value"),
                                   QStringLiteral("Ordinal"), QStringLiteral("Name")},
                                  {80, 80, -1, 140});
    functionList->setGeometry(8, 18, 377, 244);

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(502, 282, 75, 25);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    truncatedNote = new QLabel(QString::fromLatin1(kTruncatedNote), this);
    truncatedNote->setObjectName(QStringLiteral("truncatedNote"));
    truncatedNote->setGeometry(8, 286, 200, 16);
    truncatedNote->hide();
}

void ImportsWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fillLibraryList();
}

void ImportsWindow::fillLibraryList() {
    functionList->clear();
    libraryList->blockSignals(true);
    libraryList->clear();
    if (imports_)
        for (const ImportedLibrary& lib : imports_->Libraries)
            libraryList->addItem(FromWin1252(ShownName(lib.LibraryName, lib.NameMissing, lib.NameCut)));
    truncatedNote->setVisible(imports_ && imports_->Truncated);
    libraryList->setCurrentRow(-1);
    libraryList->clearSelection();
    libraryList->blockSignals(false);
}

void ImportsWindow::showSelectedLibrary() {
    functionList->clear();
    truncatedNote->setVisible(imports_ && imports_->Truncated);
    const int row = libraryList->currentRow();
    if (!imports_ || row < 0 || !libraryList->currentItem() || !libraryList->currentItem()->isSelected() ||
        row >= static_cast<int>(imports_->Libraries.size()))
        return;
    const ImportedLibrary& lib = imports_->Libraries[static_cast<std::size_t>(row)];
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(lib.Functions.size()));
    for (const ImportedFunction& f : lib.Functions) {
        const std::optional<std::uint16_t> ordinal = ShownOrdinal(f);
        rows << new QTreeWidgetItem(QStringList{QString::fromStdString(Hex8(f.ThunkOffset)),
                                                QString::fromStdString(Hex8(f.ThunkValue)),
                                                ordinal ? QString::fromStdString(Hex4(*ordinal))
                                                        : QString::fromLatin1(kNoOffsetText),
                                                FromWin1252(ShownName(f.Name, f.NameMissing, f.NameCut))});
    }
    if (lib.FunctionsTruncated) truncatedNote->show();
    functionList->addTopLevelItems(rows);
}

}  // namespace kx
