// Page 2 of the main window, "PE Info".

#include <QFontMetrics>
#include <algorithm>

#include "platform/oep_plugin.h"
#include "core/file_analysis.h"
#include "core/pe_format.h"
#include "ui/characteristics.h"
#include "ui/export_form.h"
#include "ui/import_form.h"
#include "ui/main.h"
#include "ui/message_box.h"
#include "ui/pe_details_form.h"
#include "ui/pe_help.h"
#include "ui/text.h"
#include "ui/threads_unit.h"

namespace kx {

namespace {
TMemo* makeMemo(QWidget* parent, const char* name, int x, int y, int w, int h = 21) {
    auto* m = new TMemo(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setGeometry(x, y, w, h);
    m->viewport()->setCursor(Qt::PointingHandCursor);
    return m;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, 22);
    return b;
}

}  // namespace

void TForm1::BuildPePage() {
    auto caption = [this](const char* text, int x, int y, int w, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = new TClickLabel(QString::fromLatin1(text), Page2);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, CaptionBlue());
        l->setPalette(p);
        l->setGeometry(x, y, w, 15);
        l->setAlignment(a);
        l->setCursor(Qt::PointingHandCursor);
        PeCaptions.push_back(l);
        return l;
    };

    caption("Processed with:", 4, 2, 200);
    ProcessedWith = makeMemo(Page2, "ProcessedWith", 4, 17, 320);
    TClickLabel* ep = caption("EntryPoint (Without ImageBase):", 4, 41, 250);
    QFont uf = ep->font();
    uf.setUnderline(true);
    ep->setFont(uf);
    caption("RVA (Relative Virtual Address)", 4, 57, 160);
    EntryPointRVA = makeMemo(Page2, "EntryPointRVA", 4, 72, 155);
    caption("RAW (File Offset)", 168, 57, 155);
    EntryPointRAW = makeMemo(Page2, "EntryPointRAW", 168, 72, 155);
    Button5 = makeButton(Page2, "Button5", "Generic OEP (Original EntryPoint) Finder", 4, 97, 228);
    Button2 = makeButton(Page2, "Button2", "<-- What is this?", 236, 97, 88);
    caption("Original EntryPoint (OEP) (With ImageBase):", 4, 121, 300);
    OEPmemo = makeMemo(Page2, "OEPmemo", 4, 136, 320);
    Button9 = makeButton(Page2, "Button9", "Hardcore packer/cryptor/compressor detection", 4, 161, 228);
    Button10 = makeButton(Page2, "Button10", "<-- What is this?", 236, 161, 88);

    struct Field {
        const char* caption;
        TMemo** memo;
        const char* name;
    };
    const Field left[] = {
        {"ImageBase:", &ImageBaseMemo, "ImageBaseMemo"},
        {"SizeOfImage:", &SizeOfImageMemo, "SizeOfImageMemo"},
        {"SizeOfHeaders:", &SizeOfHeadersMemo, "SizeOfHeadersMemo"},
        {"FileAlignment:", &FileAlignmentMemo, "FileAlignmentMemo"},
        {"CheckSum:", &CheckSumMemo, "CheckSumMemo"},
        {"SectionAlignment:", &SectionAlignmentMemo, "SectionAlignmentMemo"},
    };
    const Field right[] = {
        {"NumberOfSections:", &NumberOfSectionsMemo, "NumberOfSectionsMemo"},
        {"MZHeader:", &MZHeaderMemo, "MZHeaderMemo"},
        {"PEHeader:", &PEHeaderMemo, "PEHeaderMemo"},
        {"SectionsStart:", &SectionStartMemo, "SectionStartMemo"},
        {"OptionalHeader:", &OptionalHeaderMemo, "OptionalHeaderMemo"},
        {"DirectoriesStart:", &DirectoriesStartMemo, "DirectoriesStartMemo"},
    };
    for (int i = 0; i < 6; ++i) {
        HeaderFieldRow row;
        row.leftCaption = caption(left[i].caption, 0, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        row.leftMemo = *left[i].memo = makeMemo(Page2, left[i].name, 0, 0, 0);
        row.rightCaption = caption(right[i].caption, 0, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        row.rightMemo = *right[i].memo = makeMemo(Page2, right[i].name, 0, 0, 0);
        for (TMemo* m : {row.leftMemo, row.rightMemo}) m->setLineWrapMode(QTextEdit::NoWrap);  // values keep to one line
        HeaderFieldRows.push_back(row);
    }
    LayoutHeaderFields(false);
    Button6 = makeButton(Page2, "Button6", "View Exports", 434, 140, 120);
    Button3 = makeButton(Page2, "Button3", "View Imports", 562, 140, 120);

    auto* d = new QLabel(QStringLiteral("Directories:"), Page2);
    d->setGeometry(4, 188, 100, 15);
    ListView2 = MakeReportList(Page2, "ListView2", {"Directory", "RVA", "Size"}, {110, 65, 65});
    ListView2->setGeometry(4, 203, 262, 122);
    auto* s = new QLabel(QStringLiteral("Sections:"), Page2);
    s->setGeometry(272, 188, 100, 15);
    ListView1 = MakeReportList(Page2, "ListView1",
                               {"Name", "RVA", "Virtual size", "RAW Offset", "RAW Size", "Characteristics"},
                               {50, 65, 65, 72, 65, 85});
    ListView1->setGeometry(272, 203, 410, 122);
    SectionsTruncatedNote = new QLabel(QString::fromLatin1(kTruncatedNote), Page2);
    SectionsTruncatedNote->setGeometry(620, 188, 62, 15);
    SectionsTruncatedNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SectionsTruncatedNote->hide();
    // What the headers or the entry point lack, under the header values.
    ImageIssuesNote = new QLabel(Page2);
    ImageIssuesNote->setObjectName(QStringLiteral("ImageIssuesNote"));
    ImageIssuesNote->setGeometry(272, 166, 410, 15);
    ImageIssuesNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ImageIssuesNote->hide();

    auto* note = new QLabel(
        QStringLiteral("NOTE: Click on each label/textbox to get addtitional help about the informations displayed."),
        Page2);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    note->setGeometry(4, 328, 678, 15);

    // Help for every caption and field of the upper half.
    for (const PeHelpEntry& h : kPeHelp) {
        for (TClickLabel* l : PeCaptions)
            if (l->text() == QLatin1String(h.caption))
                connect(l, &TClickLabel::clicked, this, [this, l] { PEinfoINFO(l); });
        if (auto* m = Page2->findChild<TMemo*>(QLatin1String(h.fieldName)))
            connect(m, &TMemo::clicked, this, [this, m] { PEinfoINFO(m); });
    }
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // Hashes, entropy, overlay, version, signature ... in a window of their own.
    auto* details = makeButton(Page2, "PeDetailsButton", "Details", 328, 140, 100);
    connect(details, &QPushButton::clicked, this, [this] {
        const auto& a = CurrentFile.Analysis;
        if (a && a->Pe && a->Pe->Details) ShowPeDetailsWindow(this, *a->Pe, a->Size);
    });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
}

void TForm1::LayoutHeaderFields(bool pe32Plus) {
    // PE32: two columns of captions and 8-digit boxes. PE32+: ImageBase and
    // the five header addresses have 16 digits; the captions then take only
    // the room their texts need, the boxes share the rest, and a 16-digit
    // value gets the largest narrow font that shows it whole on its line.
    constexpr int left = 328, right = 682, gap = 2;
    int leftCaptionW = 104, leftMemoW = 76, rightCaptionW = 102, rightMemoW = 66;
    if (pe32Plus) {
        leftCaptionW = rightCaptionW = 0;
        for (const HeaderFieldRow& r : HeaderFieldRows) {
            leftCaptionW = std::max(leftCaptionW, r.leftCaption->fontMetrics().horizontalAdvance(r.leftCaption->text()) + 2);
            rightCaptionW = std::max(rightCaptionW, r.rightCaption->fontMetrics().horizontalAdvance(r.rightCaption->text()) + 2);
        }
        leftMemoW = rightMemoW = (right - left - leftCaptionW - rightCaptionW - 3 * gap) / 2;
    }
    for (std::size_t i = 0; i < HeaderFieldRows.size(); ++i) {
        const HeaderFieldRow& r = HeaderFieldRows[i];
        const int y = 4 + 22 * static_cast<int>(i);
        int x = left;
        r.leftCaption->setGeometry(x, y + 3, leftCaptionW, 15);
        x += leftCaptionW + gap;
        r.leftMemo->setGeometry(x, y, leftMemoW, 21);
        x += leftMemoW + gap;
        r.rightCaption->setGeometry(x, y + 3, rightCaptionW, 15);
        x += rightCaptionW + gap;
        r.rightMemo->setGeometry(right - rightMemoW, y, rightMemoW, 21);
        for (TMemo* m : {r.leftMemo, r.rightMemo}) FitValueFont(m);
    }
}

void TForm1::FitValueFont(TMemo* memo) const {
    const QFont normal = Page2->font();
    const QString text = memo->memoText();
    const int room = memo->width() - 2 * memo->frameWidth() - 2 * static_cast<int>(memo->document()->documentMargin()) - 2;
    if (QFontMetrics(normal).horizontalAdvance(text) <= room) {
        memo->setFont(normal);
        return;
    }
    // Condensed first, so that the digits stay as tall as they can.
    QFont narrow = normal;
    narrow.setStretch(QFont::Condensed);
    for (qreal points = normal.pointSizeF(); points >= 6.0; points -= 0.5) {
        narrow.setPointSizeF(points);
        if (QFontMetrics(narrow).horizontalAdvance(text) <= room) break;
    }
    memo->setFont(narrow);
}

void TForm1::PEinfoINFO(QObject* sender) {
    for (const PeHelpEntry& h : kPeHelp) {
        const auto* label = qobject_cast<QLabel*>(sender);
        const bool matches = (label && label->text() == QLatin1String(h.caption)) ||
                             (!label && sender->objectName() == QLatin1String(h.fieldName));
        if (!matches) continue;
        if (!h.text) {
            Button2Click();
        } else {
            ShowMessage(MsgKind::Information, QString::fromLatin1(h.text), this);
        }
        return;
    }
}

void TForm1::Button2Click() { ShowMessage(MsgKind::Information, QString::fromLatin1(kOepHelpText), this); }

void TForm1::Button5Click() {
    const OepResult r = RunOepFinder(FromNativePath(CurrentFile.FilePath));
    if (!r.address) {
        ShowMessage(MsgKind::Error, r.error, this);
        return;
    }
    OEPmemo->setMemoText(QStringLiteral("%1").arg(*r.address, 8, 16, QChar('0')).toUpper());
}

void TForm1::ListView1Click() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty() || !sectionFlagsWindow_) return;
    // The rows are the section list in its order.
    const int row = ListView1->indexOfTopLevelItem(selected.first());
    if (!CurrentFile.IsPE()) return;
    const auto& sections = CurrentFile.Analysis->Pe->Analysis.Image.SectionList;
    if (row < 0 || static_cast<std::size_t>(row) >= sections.size()) return;
    sectionFlagsWindow_->showCharacteristics(sections[static_cast<std::size_t>(row)].Characteristics);
    sectionFlagsWindow_->exec();
}

void TForm1::Populate_PE_Main_Info() {
    if (!CurrentFile.IsPE()) return;
    const PeSummary& pe = *CurrentFile.Analysis->Pe;
    const PeMainInfoText& t = pe.Text;
    auto show = [](TMemo* m, const std::string& text) { m->setMemoText(QString::fromStdString(text)); };
    show(EntryPointRVA, t.EntryPointRVA);
    show(EntryPointRAW, t.EntryPointRAW);
    show(ImageBaseMemo, t.ImageBaseMemo);
    show(SizeOfImageMemo, t.SizeOfImageMemo);
    show(SizeOfHeadersMemo, t.SizeOfHeadersMemo);
    show(FileAlignmentMemo, t.FileAlignmentMemo);
    show(CheckSumMemo, t.CheckSumMemo);
    show(SectionAlignmentMemo, t.SectionAlignmentMemo);
    show(NumberOfSectionsMemo, t.NumberOfSectionsMemo);
    show(MZHeaderMemo, t.MZHeaderMemo);
    show(PEHeaderMemo, t.PEHeaderMemo);
    show(SectionStartMemo, t.SectionStartMemo);
    show(OptionalHeaderMemo, t.OptionalHeaderMemo);
    show(DirectoriesStartMemo, t.DirectoriesStartMemo);
    LayoutHeaderFields(pe.Analysis.Image.Pe32Plus);

    ListView2->clear();
    for (const DirectoryRowText& d : t.Directories)
        new QTreeWidgetItem(ListView2, {QString::fromStdString(d.Directory), QString::fromStdString(d.Rva),
                                        QString::fromStdString(d.Size)});
    ListView1->clear();
    for (const SectionRowText& r : t.Sections)
        new QTreeWidgetItem(ListView1, {FromWin1252(r.Name), QString::fromStdString(r.Rva),
                                        QString::fromStdString(r.VirtualSize), QString::fromStdString(r.RawOffset),
                                        QString::fromStdString(r.RawSize),
                                        QString::fromStdString(r.Characteristics)});
    SectionsTruncatedNote->setVisible(t.SectionsTruncated);
    const std::vector<Issue> imageIssues = ImageNotes(pe.Analysis);
    ImageIssuesNote->setText(QString::fromLatin1(IssueNote(imageIssues).c_str()));
    ImageIssuesNote->setVisible(!imageIssues.empty());
}

void TForm1::Processed_with() {
    if (CurrentFile.IsPE()) ProcessedWith->setMemoText(FromWin1252(CurrentFile.Analysis->Pe->Analysis.Detection.Text));
}

void TForm1::Button3Click() {
    if (!importsWindow_ || !CurrentFile.IsPE()) return;
    importsWindow_->setImports(&CurrentFile.Analysis->Pe->Analysis.Imports);
    importsWindow_->exec();
}

void TForm1::Button6Click() {
    if (!CurrentFile.IsPE()) return;
    const PeAnalysis& pe = CurrentFile.Analysis->Pe->Analysis;
    if (pe.Exports.NoExportTable) {
        ShowMessage(MsgKind::Information, QStringLiteral("This PE file has no export table."), this);
        return;
    }
    if (!exportsWindow_) return;
    exportsWindow_->setExports(&pe.Exports, &pe.Image.SectionList);
    exportsWindow_->exec();
}

void TForm1::Button9Click() {
    if (HardcoreScanThread || !CurrentFile.IsPE()) return;  // one scan at a time
    Button9->setText(QString::fromLatin1(kHardcoreBusyCaption));
    Button9->setEnabled(false);
    auto* worker =
        new THardcoreScanThread(CurrentFile.View, CurrentFile.Analysis->Pe->Analysis.Image, Db.PeSignatures);
    HardcoreScanThread = worker;
    connect(worker, &QThread::finished, this, [this, worker] { HardcoreScanFinished(worker); });
    worker->start();
}

void TForm1::HardcoreScanFinished(THardcoreScanThread* worker) {
    worker->deleteLater();
    HardcoreScanThread.clear();
    if (worker->cancelled()) return;
    Button9->setText(QString::fromLatin1(kHardcoreCaption));
    Button9->setEnabled(true);
    if (worker->failed()) ShowMessage(MsgKind::Error, QString::fromLatin1(kHardcoreError), this);
    const std::shared_ptr<const MappedFile>& file = worker->file();
    WarnIfFileChanged(file.get(), this);
    QString text = FromWin1252(worker->result().Message());
    if (file == CurrentFile.View && CurrentFile.IsPE())
        CurrentFile.Analysis->Pe->Hardcore = worker->result();
    else if (file)  // a result that arrives after another file was opened names its file
        text = FromNativePath(file->path()) + QChar('\r') + text;
    ShowMessage(MsgKind::Information, text, this);
}

void TForm1::Button10Click() { ShowMessage(MsgKind::Information, QString::fromLatin1(kHardcoreHelp), this); }

void TForm1::StopHardcoreScan() {
    if (THardcoreScanThread* worker = HardcoreScanThread.data()) {
        worker->Cancel();
        StopWorker(worker);
        delete worker;
    }
}

}  // namespace kx
