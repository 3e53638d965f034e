/*
 * Builds the modal exports dialog: eight read-only fields for the directory's values, a
 * five-column list with one row per export entry, a Close button and a hidden truncation note.
 * Every show refills the fields and rows from the ExportTable and section list given to
 * setExports. Addresses are printed in hex, names go through ShownName and FromWin1252, and an
 * address or offset that cannot be given shows kNoOffsetText.
 */
#include "ui/export_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/file_analysis.h"
#include "core/pe_format.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace kx {

ExportsWindow::ExportsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("exportsWindow"));
    setWindowTitle(QStringLiteral("Exports"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(543, 394);
    setModal(true);
    SetBackground(this, QColor(249, 250, 249));

    const char* const names[] = {"numberOfFunctionsField",     "originalNameField",    "numberOfNamesField",
                                 "addressOfNameOrdinalsField", "characteristicsField", "baseField",
                                 "addressOfFunctionsField",    "addressOfNamesField"};
    for (int i = 0; i < 8; ++i) {
        // Indices 0–3 fill the left column top to bottom and 4–7 the right one: i = 5 gives column
        // 1, row 1, so x = 276 and y = 36.
        const int column = i / 4, row = i % 4;
        const int x = 8 + column * 268, y = 10 + row * 26;
        // The right-aligned caption ends just before its field, which starts 146 pixels to the
        // right of the caption.
        auto* label = new QLabel(QString::fromLatin1(kExportDirectoryFields[i].Caption), this);
        label->setGeometry(x, y + 3, 140, 16);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(this);
        // names[] is indexed by the same i as kExportDirectoryFields, so the two must stay in the
        // same order.
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        edit->setGeometry(x + 146, y, 110, 21);
        directoryFields[static_cast<std::size_t>(i)] = edit;
    }

    exportList = MakeReportList(this, QStringLiteral("exportList"),
                                {QStringLiteral("Ordinal"), QStringLiteral("RVA"), QStringLiteral("Offset"),
                                 QStringLiteral("Name"), QStringLiteral("Forwarded")},
                                {60, 70, 70, 240, 70});
    exportList->setGeometry(8, 116, 527, 238);

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(460, 362, 75, 25);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    truncatedNote = new QLabel(QString::fromLatin1(kTruncatedNote), this);
    truncatedNote->setObjectName(QStringLiteral("truncatedNote"));
    truncatedNote->setGeometry(8, 366, 200, 16);
    truncatedNote->hide();
}

void ExportsWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The window refills on every show, so a table renewed since the last opening is shown.
    fillFromTable();
}

void ExportsWindow::fillFromTable() {
    exportList->clear();
    // The note is set before the early return, so a window with no table hides it; it shows when
    // the list was cut or the directory was short.
    truncatedNote->setVisible(exports_ && (exports_->Truncated || exports_->DirectoryShort));
    // With no table the list stays empty, and the eight fields keep whatever text they had.
    if (!exports_) return;
    const ExportDirectoryInfo& d = exports_->Directory;
    auto hex = [](std::uint32_t v) { return QString::fromStdString(Hex8(v)); };
    for (int i = 0; i < 8; ++i) {
        const auto value = kExportDirectoryFields[i].Value;
        // A field with a null member pointer is the name field and is shown as text; each of the
        // others reads its member of the directory through the pointer and shows it as 8-digit
        // hex.
        directoryFields[static_cast<std::size_t>(i)]->setText(
            value ? hex(d.*value) : FromWin1252(ShownName(d.Name, d.NameMissing, d.NameCut)));
    }

    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(exports_->ExportList.size()));
    for (const TsampleListItem& item : exports_->ExportList) {
        // An address that could not be read, or an offset no section
        // gives, shows "-", never a made-up 0.
        const QString unknown = QString::fromLatin1(kNoOffsetText);
        // Without a section list no offset can be worked out, so the Offset column shows the
        // unknown text.
        const std::optional<std::uint32_t> offset = sections_ ? ExportOffset(item, *sections_) : std::nullopt;
        rows << new QTreeWidgetItem(
            QStringList{QString::fromStdString(Hex4(item.Ordinal)), item.RvaKnown ? hex(item.RVA) : unknown,
                        offset ? hex(*offset) : unknown,
                        FromWin1252(ShownName(ExportShownName(item), item.NameMissing, item.NameCut)),
                        item.Forwarded ? QStringLiteral("      X") : QStringLiteral(" ")});
    }
    // All rows are added in one call once they are built.
    exportList->addTopLevelItems(rows);
}

}  // namespace kx
