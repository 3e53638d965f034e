#include "ui/import_form.h"

#include <QHeaderView>

#include "core/file_analysis.h"
#include "core/pe_format.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace kx {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Imports"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(585, 316);
    setModal(true);
    SetBackground(this, QColor(249, 250, 249));

    GroupBox1 = new QGroupBox(QStringLiteral("Libraries"), this);
    GroupBox1->setGeometry(8, 4, 170, 270);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 18, 154, 244);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });

    GroupBox2 = new QGroupBox(QStringLiteral("Functions"), this);
    GroupBox2->setGeometry(184, 4, 393, 270);
    ListView1 = MakeReportList(GroupBox2, QStringLiteral("ListView1"),
                               {QStringLiteral("Thunk Offset"), QStringLiteral("Thunk Value"), QStringLiteral("Ordinal"),
                                QStringLiteral("Name")},
                               {80, 80, -1, 140});
    ListView1->setGeometry(8, 18, 377, 244);

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(502, 282, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    TruncatedNote = new QLabel(QString::fromLatin1(kTruncatedNote), this);
    TruncatedNote->setObjectName(QStringLiteral("TruncatedNote"));
    TruncatedNote->setGeometry(8, 286, 200, 16);
    TruncatedNote->hide();
}

void TForm2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TForm2::FormShow() {
    ListView1->clear();
    ListBox1->blockSignals(true);
    ListBox1->clear();
    if (Imports)
        for (const ImportedLibrary& lib : Imports->Libraries)
            ListBox1->addItem(FromWin1252(ShownName(lib.LibraryName, lib.NameMissing, lib.NameCut)));
    TruncatedNote->setVisible(Imports && Imports->Truncated);
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    ListBox1->blockSignals(false);
}

void TForm2::ListBox1Click() {
    ListView1->clear();
    TruncatedNote->setVisible(Imports && Imports->Truncated);
    const int row = ListBox1->currentRow();
    if (!Imports || row < 0 || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected() ||
        row >= static_cast<int>(Imports->Libraries.size()))
        return;
    const ImportedLibrary& lib = Imports->Libraries[static_cast<std::size_t>(row)];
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
    if (lib.FunctionsTruncated) TruncatedNote->show();
    ListView1->addTopLevelItems(rows);
}

}  // namespace kx
