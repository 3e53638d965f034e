/*
 * Builds the modal imports dialog: a library list on the left and a four-column function list on
 * the right. Every show rebuilds the library list from imports_ and selects the first row, and
 * that selection's signal fills the function list through showSelectedLibrary. After each fill
 * fitColumns sizes the columns again. The pe32Plus_ flag chooses 16- or 8-digit thunk values, both
 * in the list and in the column sizing.
 */
#include "ui/import_form.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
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
    // Wide enough for 16-digit thunk values and long function names.
    setFixedSize(700, 316);
    setModal(true);
    SetBackground(this, QColor(249, 250, 249));

    auto* libraries = new QGroupBox(QStringLiteral("Libraries"), this);
    libraries->setGeometry(8, 4, 170, 270);
    libraryList = new QListWidget(libraries);
    libraryList->setObjectName(QStringLiteral("libraryList"));
    libraryList->setGeometry(8, 18, 154, 244);
    // Each change of selection rebuilds the function list for the chosen library.
    connect(libraryList, &QListWidget::itemSelectionChanged, this, [this] { showSelectedLibrary(); });

    auto* functions = new QGroupBox(QStringLiteral("Functions"), this);
    functions->setGeometry(184, 4, 508, 270);
    functionList = MakeReportList(functions, QStringLiteral("functionList"),
                                  {QStringLiteral("Thunk Offset"), QStringLiteral("Thunk Value"),
                                   QStringLiteral("Ordinal"), QStringLiteral("Name")},
                                  {-1, -1, -1, -1});
    functionList->setGeometry(8, 18, 492, 244);
    // The user may widen any column; the list then scrolls sideways.
    for (int c = 0; c < functionList->columnCount(); ++c)
        functionList->header()->setSectionResizeMode(c, QHeaderView::Interactive);
    functionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The first fit runs before any data, so the columns already suit their captions.
    fitColumns();

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(617, 282, 75, 25);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    truncatedNote = new QLabel(QString::fromLatin1(kTruncatedNote), this);
    truncatedNote->setObjectName(QStringLiteral("truncatedNote"));
    truncatedNote->setGeometry(8, 286, 200, 16);
    truncatedNote->hide();
}

void ImportsWindow::fitColumns() {
    // Each column fits its caption and its widest value: 8-digit offsets,
    // 8- or 16-digit thunk values, 4-digit ordinals; the names take the rest
    // of the list, or more when a name needs it.
    const QFontMetrics values = functionList->fontMetrics();
    const QFontMetrics captions = functionList->header()->fontMetrics();
    // Padding is twice the style's focus-frame margin plus 12 pixels.
    const int padding = 2 * functionList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, functionList) + 12;
    auto fit = [&](int column, const QString& widest) {
        // A column is as wide as the wider of its sample value and its caption plus 8, with the
        // padding added.
        const int w = std::max(values.horizontalAdvance(widest),
                               captions.horizontalAdvance(functionList->headerItem()->text(column)) + 8) + padding;
        functionList->setColumnWidth(column, w);
        return w;
    };
    int used = fit(0, QStringLiteral("00000000"));
    // The sample value has 16 or 8 digits, following pe32Plus_.
    used += fit(1, pe32Plus_ ? QStringLiteral("8000000000000000") : QStringLiteral("80000000"));
    used += fit(2, QStringLiteral("0000"));
    // The list's own width, known also before it is first shown, less the
    // room a vertical scroll bar takes.
    const int rest = functionList->width() - 2 * functionList->frameWidth() -
                     functionList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, functionList) - used;
    // The name column takes the largest of the width left over, its widest name plus padding, and
    // 60. With a 492-pixel list, a 1-pixel frame, a 16-pixel scroll bar and 300 pixels used, the
    // rest is 174. sizeHintForColumn is called through the base class, where it is public.
    functionList->setColumnWidth(3, std::max({rest, static_cast<QAbstractItemView*>(functionList)->sizeHintForColumn(3) + padding, 60}));
}

void ImportsWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The library list is rebuilt on every show, so it always follows the current imports_.
    fillLibraryList();
}

void ImportsWindow::fillLibraryList() {
    functionList->clear();
    // Signals are blocked so that clearing and refilling do not run showSelectedLibrary on a
    // half-built list.
    libraryList->blockSignals(true);
    libraryList->clear();
    if (imports_)
        for (const ImportedLibrary& lib : imports_->Libraries)
            libraryList->addItem(FromWin1252(ShownName(lib.LibraryName, lib.NameMissing, lib.NameCut)));
    truncatedNote->setVisible(imports_ && imports_->Truncated);
    // Clearing the current row and the selection before unblocking makes the setCurrentRow(0)
    // below a real change. It then emits even when row 0 was current before.
    libraryList->setCurrentRow(-1);
    libraryList->clearSelection();
    libraryList->blockSignals(false);
    // The first library is chosen, so the window opens with its functions.
    if (libraryList->count() > 0) libraryList->setCurrentRow(0);
}

void ImportsWindow::showSelectedLibrary() {
    functionList->clear();
    // The note goes back to the table-wide flag on every selection; the library's own cut may show
    // it below.
    truncatedNote->setVisible(imports_ && imports_->Truncated);
    const int row = libraryList->currentRow();
    // Nothing is listed without a table, without a current row, when the current item is not
    // selected, or when the row lies past the table's libraries.
    if (!imports_ || row < 0 || !libraryList->currentItem() || !libraryList->currentItem()->isSelected() ||
        row >= static_cast<int>(imports_->Libraries.size()))
        return;
    const ImportedLibrary& lib = imports_->Libraries[static_cast<std::size_t>(row)];
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(lib.Functions.size()));
    for (const ImportedFunction& f : lib.Functions) {
        // A function with no ordinal to show gets kNoOffsetText in that column.
        const std::optional<std::uint16_t> ordinal = ShownOrdinal(f);
        rows << new QTreeWidgetItem(QStringList{QString::fromStdString(Hex8(f.ThunkOffset)),
                                                QString::fromStdString(pe32Plus_ ? Hex16(f.ThunkValue)
                                                                                 : Hex8(f.ThunkValue)),
                                                ordinal ? QString::fromStdString(Hex4(*ordinal))
                                                        : QString::fromLatin1(kNoOffsetText),
                                                FromWin1252(ShownName(f.Name, f.NameMissing, f.NameCut))});
    }
    if (lib.FunctionsTruncated) truncatedNote->show();
    functionList->addTopLevelItems(rows);
    // Columns are refitted so the name column can widen for this library's longest name.
    fitColumns();
}

}  // namespace kx
