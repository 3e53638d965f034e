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
// Every value box is one line high (21 pixels) unless a height is given; the hand cursor marks it
// as clickable, and a click shows help when a kPeHelp entry names the box's object name.
TMemo* makeMemo(QWidget* parent, const char* name, int x, int y, int w, int h = 21) {
    auto* m = new TMemo(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setGeometry(x, y, w, h);
    m->viewport()->setCursor(Qt::PointingHandCursor);
    return m;
}

// All buttons on this page share the height of 22 pixels; only the position and width vary.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, 22);
    return b;
}

}  // namespace

void MainWindow::buildPePage() {
    // Each caption is a blue clickable label kept in peCaptions, so that the help loop below can
    // find it by its text; the returned pointer lets a caller adjust it further.
    auto caption = [this](const char* text, int x, int y, int w, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = new TClickLabel(QString::fromLatin1(text), pePage);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, CaptionBlue());
        l->setPalette(p);
        l->setGeometry(x, y, w, 15);
        l->setAlignment(a);
        l->setCursor(Qt::PointingHandCursor);
        peCaptions.push_back(l);
        return l;
    };

    caption("Processed with:", 4, 2, 200);
    processedWithField = makeMemo(pePage, "processedWithField", 4, 17, 320);
    // Only this caption is underlined; the two captions below it name its two parts, RVA and RAW.
    TClickLabel* ep = caption("EntryPoint (Without ImageBase):", 4, 41, 250);
    QFont uf = ep->font();
    uf.setUnderline(true);
    ep->setFont(uf);
    caption("RVA (Relative Virtual Address)", 4, 57, 160);
    entryPointRvaField = makeMemo(pePage, "entryPointRvaField", 4, 72, 155);
    caption("RAW (File Offset)", 168, 57, 155);
    entryPointRawField = makeMemo(pePage, "entryPointRawField", 168, 72, 155);
    oepFinderButton = makeButton(pePage, "oepFinderButton", "Generic OEP (Original EntryPoint) Finder", 4, 97, 228);
    oepHelpButton = makeButton(pePage, "oepHelpButton", "<-- What is this?", 236, 97, 88);
    caption("Original EntryPoint (OEP) (With ImageBase):", 4, 121, 300);
    oepField = makeMemo(pePage, "oepField", 4, 136, 320);
    hardcoreScanButton =
        makeButton(pePage, "hardcoreScanButton", "Hardcore packer/cryptor/compressor detection", 4, 161, 228);
    hardcoreHelpButton = makeButton(pePage, "hardcoreHelpButton", "<-- What is this?", 236, 161, 88);

    // One header value: its caption, the member that receives the new memo, and the memo's object
    // name, which help entries match by fieldName and which, with "Field" turned into "Caption",
    // also names the caption.
    struct Field {
        const char* caption;
        TMemo** memo;
        const char* name;
    };
    const Field left[] = {
        {"ImageBase:", &imageBaseField, "imageBaseField"},
        {"SizeOfImage:", &sizeOfImageField, "sizeOfImageField"},
        {"SizeOfHeaders:", &sizeOfHeadersField, "sizeOfHeadersField"},
        {"FileAlignment:", &fileAlignmentField, "fileAlignmentField"},
        {"CheckSum:", &checkSumField, "checkSumField"},
        {"SectionAlignment:", &sectionAlignmentField, "sectionAlignmentField"},
    };
    const Field right[] = {
        {"NumberOfSections:", &numberOfSectionsField, "numberOfSectionsField"},
        {"MZHeader:", &mzHeaderField, "mzHeaderField"},
        {"PEHeader:", &peHeaderField, "peHeaderField"},
        {"SectionsStart:", &sectionsStartField, "sectionsStartField"},
        {"OptionalHeader:", &optionalHeaderField, "optionalHeaderField"},
        {"DirectoriesStart:", &directoriesStartField, "directoriesStartField"},
    };
    // Both tables have six entries, so row i pairs left[i] with right[i]; all places and sizes are
    // zero here because layoutHeaderFields sets them.
    for (int i = 0; i < 6; ++i) {
        HeaderFieldRow row;
        row.leftCaption = caption(left[i].caption, 0, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        row.leftCaption->setObjectName(QString::fromLatin1(left[i].name).replace("Field", "Caption"));
        // The new memo is stored in the MainWindow member and in the row at once, so fillPePage
        // and the layout reach the same box.
        row.leftMemo = *left[i].memo = makeMemo(pePage, left[i].name, 0, 0, 0);
        row.rightCaption = caption(right[i].caption, 0, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        row.rightCaption->setObjectName(QString::fromLatin1(right[i].name).replace("Field", "Caption"));
        row.rightMemo = *right[i].memo = makeMemo(pePage, right[i].name, 0, 0, 0);
        for (TMemo* m : {row.leftMemo, row.rightMemo}) m->setLineWrapMode(QTextEdit::NoWrap);  // values keep to one line
        headerFieldRows.push_back(row);
    }
    // The PE32 layout is the starting one; fillPePage lays the rows out again for each file once
    // its values are known.
    layoutHeaderFields(false);
    viewExportsButton = makeButton(pePage, "viewExportsButton", "View Exports", 434, 140, 120);
    viewImportsButton = makeButton(pePage, "viewImportsButton", "View Imports", 562, 140, 120);

    auto* d = new QLabel(QStringLiteral("Directories:"), pePage);
    d->setGeometry(4, 188, 100, 15);
    // Column widths 110 + 65 + 65 make 240 pixels, within the 262-pixel list.
    directoryList = MakeReportList(pePage, "directoryList", {"Directory", "RVA", "Size"}, {110, 65, 65});
    directoryList->setGeometry(4, 203, 262, 122);
    auto* s = new QLabel(QStringLiteral("Sections:"), pePage);
    s->setGeometry(272, 188, 100, 15);
    sectionList = MakeReportList(pePage, "sectionList",
                                 {"Name", "RVA", "Virtual size", "RAW Offset", "RAW Size", "Characteristics"},
                                 {50, 65, 65, 72, 65, 85});
    sectionList->setGeometry(272, 203, 410, 122);
    // Hidden until fillPePage shows it for a file whose section table text is marked
    // SectionsTruncated.
    sectionsTruncatedNote = new QLabel(QString::fromLatin1(kTruncatedNote), pePage);
    sectionsTruncatedNote->setObjectName(QStringLiteral("sectionsTruncatedNote"));
    sectionsTruncatedNote->setGeometry(620, 188, 62, 15);
    sectionsTruncatedNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sectionsTruncatedNote->hide();
    // What the headers or the entry point lack, under the header values.
    imageIssuesNote = new QLabel(pePage);
    imageIssuesNote->setObjectName(QStringLiteral("imageIssuesNote"));
    imageIssuesNote->setGeometry(272, 166, 410, 15);
    imageIssuesNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    imageIssuesNote->hide();

    auto* note = new QLabel(
        QStringLiteral("NOTE: Click on each label/textbox to get addtitional help about the informations displayed."),
        pePage);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    note->setGeometry(4, 328, 678, 15);

    // Help for every caption and field of the upper half.
    for (const PeHelpEntry& h : kPeHelp) {
        for (TClickLabel* l : peCaptions)
            if (l->text() == QLatin1String(h.caption))
                connect(l, &TClickLabel::clicked, this, [this, l] { showFieldHelp(l); });
        // findChild searches the whole page recursively by object name, so the box's nesting does
        // not matter.
        if (auto* m = pePage->findChild<TMemo*>(QLatin1String(h.fieldName)))
            connect(m, &TMemo::clicked, this, [this, m] { showFieldHelp(m); });
    }
    connect(oepHelpButton, &QPushButton::clicked, this, [this] { showOepHelp(); });
    connect(oepFinderButton, &QPushButton::clicked, this, [this] { findOriginalEntryPoint(); });
    connect(sectionList, &QTreeWidget::itemClicked, this, [this] { showSectionFlags(); });
    connect(viewImportsButton, &QPushButton::clicked, this, [this] { viewImports(); });
    // Hashes, entropy, overlay, version, signature ... in a window of their own.
    auto* details = makeButton(pePage, "peDetailsButton", "Details", 328, 140, 100);
    // The click does nothing until a PE file with a Details part has been analysed.
    connect(details, &QPushButton::clicked, this, [this] {
        const auto& a = currentFile_.Analysis;
        if (a && a->Pe && a->Pe->Details) ShowPeDetailsWindow(this, *a->Pe, a->Size);
    });
    connect(viewExportsButton, &QPushButton::clicked, this, [this] { viewExports(); });
    connect(hardcoreScanButton, &QPushButton::clicked, this, [this] { startHardcoreScan(); });
    connect(hardcoreHelpButton, &QPushButton::clicked, this, [this] { showHardcoreHelp(); });
}

// Worked PE32 numbers: 104 + 76 + 102 + 66 plus three gaps of 2 make 354 = 682 − 328, so the right
// box starts at 616, where the right caption ends plus its gap.
void MainWindow::layoutHeaderFields(bool pe32Plus) {
    // PE32: two columns of captions and 8-digit boxes. PE32+: ImageBase and
    // the five header addresses have 16 digits; the captions then take only
    // the room their texts need, the boxes share the rest, and a 16-digit
    // value gets the largest narrow font that shows it whole on its line.
    constexpr int left = 328, right = 682, gap = 2;
    int leftCaptionW = 104, leftMemoW = 76, rightCaptionW = 102, rightMemoW = 66;
    if (pe32Plus) {
        leftCaptionW = rightCaptionW = 0;
        for (const HeaderFieldRow& r : headerFieldRows) {
            leftCaptionW = std::max(leftCaptionW, r.leftCaption->fontMetrics().horizontalAdvance(r.leftCaption->text()) + 2);
            rightCaptionW = std::max(rightCaptionW, r.rightCaption->fontMetrics().horizontalAdvance(r.rightCaption->text()) + 2);
        }
        // For PE32+, integer division splits what the captions leave; with captions of 90 and 110
        // pixels each box gets (354 − 200 − 6) / 2 = 74, and a remainder pixel stays as space
        // before the right box.
        leftMemoW = rightMemoW = (right - left - leftCaptionW - rightCaptionW - 3 * gap) / 2;
    }
    for (std::size_t i = 0; i < headerFieldRows.size(); ++i) {
        const HeaderFieldRow& r = headerFieldRows[i];
        // Rows are 22 pixels apart from y = 4, so the sixth row ends at 135, above the buttons at
        // 140; captions sit 3 pixels lower to centre 15 pixels in 21.
        const int y = 4 + 22 * static_cast<int>(i);
        int x = left;
        r.leftCaption->setGeometry(x, y + 3, leftCaptionW, 15);
        x += leftCaptionW + gap;
        r.leftMemo->setGeometry(x, y, leftMemoW, 21);
        x += leftMemoW + gap;
        r.rightCaption->setGeometry(x, y + 3, rightCaptionW, 15);
        x += rightCaptionW + gap;
        r.rightMemo->setGeometry(right - rightMemoW, y, rightMemoW, 21);
        // The font is chosen after the width is set and from the memo's present text, so
        // fillPePage must set the texts before calling this.
        for (TMemo* m : {r.leftMemo, r.rightMemo}) fitValueFont(m);
    }
}

// A value that fits the page font gets that font back, which undoes a narrower font left over from
// the previous file.
void MainWindow::fitValueFont(TMemo* memo) const {
    const QFont normal = pePage->font();
    const QString text = memo->memoText();
    // A few pixels stay free on either side, so that a value that needs a
    // narrower font does not touch the box's edges.
    constexpr int kSpare = 2;
    // The room is the box's inside: width minus both frame edges, both document margins and 2 more
    // pixels; a 76-pixel box with a frame of 1 and margin of 4 leaves 64.
    const int room = memo->width() - 2 * memo->frameWidth() - 2 * static_cast<int>(memo->document()->documentMargin()) - 2;
    if (QFontMetrics(normal).horizontalAdvance(text) <= room) {
        memo->setFont(normal);
        return;
    }
    // Narrower digits first, so that they stay as tall as they can; only
    // then a smaller size.
    QFont narrow = normal;
    // Narrowed fonts must fit kSpare pixels less on each side, so the 64-pixel box above needs the
    // text within 60.
    auto fits = [&] { return QFontMetrics(narrow).horizontalAdvance(text) <= room - 2 * kSpare; };
    // Six tries, stretch 95 down to 70 in steps of 5, at the full point size.
    for (int stretch = 95; stretch >= 70; stretch -= 5) {
        narrow.setStretch(stretch);
        if (fits()) {
            memo->setFont(narrow);
            return;
        }
    }
    // The smaller sizes keep the last stretch of 70 and go down by a quarter point to 6 points at
    // least; if none fits, the last size tried is kept. A font sized in pixels has pointSizeF −1,
    // so this loop then does not run.
    for (qreal points = normal.pointSizeF() - 0.25; points >= 6.0; points -= 0.25) {
        narrow.setPointSizeF(points);
        if (fits()) break;
    }
    memo->setFont(narrow);
}

// A sender that casts to QLabel is matched by its caption text, any other sender by its object
// name; a sender that matches no entry shows nothing.
void MainWindow::showFieldHelp(QObject* sender) {
    for (const PeHelpEntry& h : kPeHelp) {
        const auto* label = qobject_cast<QLabel*>(sender);
        const bool matches = (label && label->text() == QLatin1String(h.caption)) ||
                             (!label && sender->objectName() == QLatin1String(h.fieldName));
        if (!matches) continue;
        // An entry with no text stands for the OEP help and shows that message instead.
        if (!h.text) {
            showOepHelp();
        } else {
            ShowMessage(MsgKind::Information, QString::fromLatin1(h.text), this);
        }
        return;
    }
}

void MainWindow::showOepHelp() { ShowMessage(MsgKind::Information, QString::fromLatin1(kOepHelpText), this); }

void MainWindow::findOriginalEntryPoint() {
    // The finder works on the file's path; when it returns no address, its error text is shown and
    // the OEP box keeps what it had.
    const OepResult r = RunOepFinder(FromNativePath(currentFile_.FilePath));
    if (!r.address) {
        ShowMessage(MsgKind::Error, r.error, this);
        return;
    }
    // An address of a PE32+ image has 16 digits, as its ImageBase has.
    const bool wide = currentFile_.IsPE() && currentFile_.Analysis->Pe->Analysis.Image.Pe32Plus;
    oepField->setMemoText(QString::fromStdString(wide ? Hex16(*r.address) : Hex8(*r.address)));
}

void MainWindow::showSectionFlags() {
    const QList<QTreeWidgetItem*> selected = sectionList->selectedItems();
    // Nothing happens without a selected row or without the characteristics window.
    if (selected.isEmpty() || !sectionFlagsWindow_) return;
    // The rows are the section list in its order.
    const int row = sectionList->indexOfTopLevelItem(selected.first());
    if (!currentFile_.IsPE()) return;
    const auto& sections = currentFile_.Analysis->Pe->Analysis.Image.SectionList;
    // The row index is checked against the analysed section list, so a row without a matching
    // section opens nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= sections.size()) return;
    sectionFlagsWindow_->showCharacteristics(sections[static_cast<std::size_t>(row)].Characteristics);
    sectionFlagsWindow_->exec();
}

void MainWindow::fillPePage() {
    // For a file that is not PE the page keeps whatever it shows; clearPePage is what empties it.
    if (!currentFile_.IsPE()) return;
    const PeSummary& pe = *currentFile_.Analysis->Pe;
    const PeMainInfoText& t = pe.Text;
    auto show = [](TMemo* m, const std::string& text) { m->setMemoText(QString::fromStdString(text)); };
    show(entryPointRvaField, t.EntryPointRVA);
    show(entryPointRawField, t.EntryPointRAW);
    show(imageBaseField, t.ImageBaseMemo);
    show(sizeOfImageField, t.SizeOfImageMemo);
    show(sizeOfHeadersField, t.SizeOfHeadersMemo);
    show(fileAlignmentField, t.FileAlignmentMemo);
    show(checkSumField, t.CheckSumMemo);
    show(sectionAlignmentField, t.SectionAlignmentMemo);
    show(numberOfSectionsField, t.NumberOfSectionsMemo);
    show(mzHeaderField, t.MZHeaderMemo);
    show(peHeaderField, t.PEHeaderMemo);
    show(sectionsStartField, t.SectionStartMemo);
    show(optionalHeaderField, t.OptionalHeaderMemo);
    show(directoriesStartField, t.DirectoriesStartMemo);
    // Runs after all header texts are set, so each box's font is fitted to its new value.
    layoutHeaderFields(pe.Analysis.Image.Pe32Plus);

    // Each list is emptied and refilled in the order of the text rows; items created with the list
    // as parent belong to it.
    directoryList->clear();
    for (const DirectoryRowText& d : t.Directories)
        new QTreeWidgetItem(directoryList, {QString::fromStdString(d.Directory), QString::fromStdString(d.Rva),
                                            QString::fromStdString(d.Size)});
    sectionList->clear();
    for (const SectionRowText& r : t.Sections)
        new QTreeWidgetItem(sectionList,
                            {FromWin1252(r.Name), QString::fromStdString(r.Rva), QString::fromStdString(r.VirtualSize),
                             QString::fromStdString(r.RawOffset), QString::fromStdString(r.RawSize),
                             QString::fromStdString(r.Characteristics)});
    sectionsTruncatedNote->setVisible(t.SectionsTruncated);
    const std::vector<Issue> imageIssues = ImageNotes(pe.Analysis);
    // The issue text is set even when empty, and the note is shown only when ImageNotes found at
    // least one issue.
    imageIssuesNote->setText(QString::fromLatin1(IssueNote(imageIssues).c_str()));
    imageIssuesNote->setVisible(!imageIssues.empty());
}

void MainWindow::clearPePage() {
    // Every memo of the page is emptied, including the entry point, OEP and "Processed with"
    // boxes; fonts and layout stay as the last file left them.
    for (TMemo* m : pePage->findChildren<TMemo*>()) m->setMemoText(QString());
    directoryList->clear();
    sectionList->clear();
    sectionsTruncatedNote->hide();
    imageIssuesNote->clear();
    imageIssuesNote->hide();
}

void MainWindow::showProcessedWith() {
    if (currentFile_.IsPE())
        processedWithField->setMemoText(FromWin1252(currentFile_.Analysis->Pe->Analysis.Detection.Text));
}

void MainWindow::viewImports() {
    // Needs the imports window and a PE analysis; otherwise the click does nothing.
    if (!importsWindow_ || !currentFile_.IsPE()) return;
    const PeAnalysis& pe = currentFile_.Analysis->Pe->Analysis;
    // Like the export viewer, an image that imports nothing says so instead
    // of showing empty lists; a table that could not be read opens with its
    // "(truncated)" note.
    if (pe.Imports.empty() && !pe.Imports.Truncated) {
        // Data directory 1 is the PE import directory: an address of 0 means no table at all, any
        // other address a table that lists no library.
        ShowMessage(MsgKind::Information,
                    pe.Image.DataDirectories[1].VirtualAddress == 0
                        ? QStringLiteral("This PE file has no import table.")
                        : QStringLiteral("The import table of this PE file lists no library."),
                    this);
        return;
    }
    importsWindow_->setImports(&pe.Imports, pe.Image.Pe32Plus);
    importsWindow_->exec();
}

void MainWindow::viewExports() {
    if (!currentFile_.IsPE()) return;
    const PeAnalysis& pe = currentFile_.Analysis->Pe->Analysis;
    // The no-table message is shown even when the exports window does not exist; only the window
    // itself needs exportsWindow_.
    if (pe.Exports.NoExportTable) {
        ShowMessage(MsgKind::Information, QStringLiteral("This PE file has no export table."), this);
        return;
    }
    if (!exportsWindow_) return;
    exportsWindow_->setExports(&pe.Exports, &pe.Image.SectionList);
    exportsWindow_->exec();
}

void MainWindow::startHardcoreScan() {
    // hardcoreScan_ is cleared only when the thread finishes, so clicks during a scan start
    // nothing; the disabled button keeps the busy caption until then.
    if (hardcoreScan_ || !currentFile_.IsPE()) return;  // one scan at a time
    hardcoreScanButton->setText(QString::fromLatin1(kHardcoreBusyCaption));
    hardcoreScanButton->setEnabled(false);
    // The scan gets the mapped file view, the analysed image and the PE signature database, so it
    // works on the file as it was opened.
    auto* worker =
        new THardcoreScanThread(currentFile_.View, currentFile_.Analysis->Pe->Analysis.Image, db_.PeSignatures);
    hardcoreScan_ = worker;
    connect(worker, &QThread::finished, this, [this, worker] { hardcoreScanFinished(worker); });
    worker->start();
}

void MainWindow::hardcoreScanFinished(THardcoreScanThread* worker) {
    // deleteLater frees the thread only after control returns to the event loop, so the worker can
    // still be read below.
    worker->deleteLater();
    hardcoreScan_.clear();
    // A cancelled scan returns before the button is restored and before any message.
    if (worker->cancelled()) return;
    hardcoreScanButton->setText(QString::fromLatin1(kHardcoreCaption));
    hardcoreScanButton->setEnabled(true);
    // A failure is reported, and the result message is still shown after it.
    if (worker->failed()) ShowMessage(MsgKind::Error, QString::fromLatin1(kHardcoreError), this);
    const std::shared_ptr<const MappedFile>& file = worker->file();
    WarnIfFileChanged(file.get(), this);
    QString text = FromWin1252(worker->result().Message());
    // The result is stored only while the same mapped file is open and still analysed as PE;
    // otherwise the message is prefixed with the scanned file's path and a line break.
    if (file == currentFile_.View && currentFile_.IsPE())
        currentFile_.Analysis->Pe->Hardcore = worker->result();
    else if (file)  // a result that arrives after another file was opened names its file
        text = FromNativePath(file->path()) + QChar('\r') + text;
    ShowMessage(MsgKind::Information, text, this);
}

void MainWindow::showHardcoreHelp() { ShowMessage(MsgKind::Information, QString::fromLatin1(kHardcoreHelp), this); }

void MainWindow::stopHardcoreScan() {
    // Only a scan still running is stopped; the worker is cancelled, passed to StopWorker and then
    // deleted here.
    if (THardcoreScanThread* worker = hardcoreScan_.data()) {
        worker->Cancel();
        StopWorker(worker);
        delete worker;
    }
}

}  // namespace kx
