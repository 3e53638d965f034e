#include "ui/export_form.h"

#include <QLabel>

#include "core/file_analysis.h"
#include "core/pe_format.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace kx {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    Form3 = this;
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Exports"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(543, 394);
    setModal(true);
    SetBackground(this, QColor(249, 250, 249));

    QLineEdit** const edits[] = {&eNOF, &eN, &eNON, &eAONO, &eC, &eB, &eAOF, &eAON};
    const char* const names[] = {"eNOF", "eN", "eNON", "eAONO", "eC", "eB", "eAOF", "eAON"};
    for (int i = 0; i < 8; ++i) {
        const int column = i / 4, row = i % 4;
        const int x = 8 + column * 268, y = 10 + row * 26;
        auto* label = new QLabel(QString::fromLatin1(kExportDirectoryFields[i].Caption), this);
        label->setGeometry(x, y + 3, 140, 16);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        edit->setGeometry(x + 146, y, 110, 21);
        *edits[i] = edit;
    }

    ListView1 = MakeReportList(this, QStringLiteral("ListView1"),
                               {QStringLiteral("Ordinal"), QStringLiteral("RVA"), QStringLiteral("Offset"),
                                QStringLiteral("Name"), QStringLiteral("Forwarded")},
                               {60, 70, 70, 240, 70});
    ListView1->setGeometry(8, 116, 527, 238);

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(460, 362, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    TruncatedNote = new QLabel(QString::fromLatin1(kTruncatedNote), this);
    TruncatedNote->setObjectName(QStringLiteral("TruncatedNote"));
    TruncatedNote->setGeometry(8, 366, 200, 16);
    TruncatedNote->hide();
}

void TForm3::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TForm3::FormShow() {
    ListView1->clear();
    TruncatedNote->setVisible(Exports && (Exports->Truncated || Exports->DirectoryShort));
    if (!Exports) return;
    const ExportDirectoryInfo& d = Exports->Directory;
    auto hex = [](std::uint32_t v) { return QString::fromStdString(Hex8(v)); };
    QLineEdit* const edits[] = {eNOF, eN, eNON, eAONO, eC, eB, eAOF, eAON};
    for (int i = 0; i < 8; ++i) {
        const auto value = kExportDirectoryFields[i].Value;
        edits[i]->setText(value ? hex(d.*value) : FromWin1252(ShownName(d.Name, d.NameMissing, d.NameCut)));
    }

    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(Exports->ExportList.size()));
    for (const TsampleListItem& item : Exports->ExportList) {
        // An address that could not be read, or an offset no section
        // gives, shows "-", never a made-up 0.
        const QString unknown = QString::fromLatin1(kNoOffsetText);
        const std::optional<std::uint32_t> offset = Sections ? ExportOffset(item, *Sections) : std::nullopt;
        rows << new QTreeWidgetItem(
            QStringList{QString::fromStdString(Hex4(item.Ordinal)), item.RvaKnown ? hex(item.RVA) : unknown,
                        offset ? hex(*offset) : unknown,
                        FromWin1252(ShownName(ExportShownName(item), item.NameMissing, item.NameCut)),
                        item.Forwarded ? QStringLiteral("      X") : QStringLiteral(" ")});
    }
    ListView1->addTopLevelItems(rows);
}

}  // namespace kx
