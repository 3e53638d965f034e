/*
 * Turns a parsed PE summary into a modal dialog with a tab widget, five read-only fixed-width text
 * tabs and one entropy graph. Free functions in the anonymous namespace each format one part of
 * the details into plain text, appending the parser's issue notes at the end. TEntropyGraph keeps
 * copies of the entropy blocks, the plotted byte range, the section starts and the overlay span;
 * setData fills them, then paintEvent and mouseMoveEvent read them, mapping file offsets linearly
 * onto the plot's x range. ShowPeDetailsWindow builds the form, fills it through ShowDetails and
 * runs it until closed; the summary's Details must be set, since several steps dereference it.
 */
#include "ui/pe_details_form.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/os/crypto.h"
#include "ui/text.h"

namespace kx {

namespace {

// Zero-padded upper-case hex; digits only pads and never cuts, e.g. hex(255) gives "000000FF",
// hex(0x1234, 4) gives "1234", and a nine-digit value keeps all nine.
QString hex(std::uint64_t v, int digits = 8) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }
QString num3(double v) { return QString::number(v, 'f', 3); }
QString yesNo(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }
// An unset optional prints "-", so an unknown flag is not mistaken for "no".
QString yesNo(const std::optional<bool>& v) { return v ? yesNo(*v) : QStringLiteral("-"); }
QString utf8(const std::string& s) { return QString::fromStdString(s); }

// A read-only text tab: selectable, copyable, in a fixed-width font.
QPlainTextEdit* textTab(QTabWidget* tabs, const QString& caption, const QString& text) {
    auto* e = new QPlainTextEdit(tabs);
    e->setObjectName(caption);
    e->setReadOnly(true);
    e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    e->setPlainText(text);
    tabs->addTab(e, caption);
    return e;
}

QString issuesLine(const std::vector<Issue>& issues) {
    // No issues give an empty string, so a section gains no blank lines; otherwise the one note is
    // framed by newlines.
    return issues.empty() ? QString() : QStringLiteral("\n") + utf8(IssueNote(issues)) + QStringLiteral("\n");
}

// Builds the Summary tab; the labels are padded by hand inside the literals so that the values
// line up in the fixed-width font.
QString summaryText(const PeSummary& s, std::uint64_t fileSize) {
    const PeDetails& d = *s.Details;
    const PeImage& img = s.Analysis.Image;
    QString t;
    t += QStringLiteral("File size:     %1 bytes\n").arg(fileSize);
    t += QStringLiteral("MD5:           %1\n").arg(d.Hashes ? utf8(d.Hashes->Md5) : QStringLiteral("-"));
    t += QStringLiteral("SHA-1:         %1\n").arg(d.Hashes ? utf8(d.Hashes->Sha1) : QStringLiteral("-"));
    t += QStringLiteral("SHA-256:       %1\n").arg(d.Hashes ? utf8(d.Hashes->Sha256) : QStringLiteral("-"));
    t += QStringLiteral("Import hash:   %1\n").arg(d.ImportHash ? utf8(*d.ImportHash) : QStringLiteral("-"));
    t += QStringLiteral("Time stamp:    %1  %2\n").arg(hex(img.TimeDateStamp), utf8(UtcTimeText(img.TimeDateStamp)));
    // Shows the header's stored checksum beside the one computed from the file and says whether
    // they are equal.
    t += QStringLiteral("Checksum:      header %1, computed %2 (%3)\n")
             .arg(hex(img.CheckSum), hex(d.ComputedChecksum),
                  img.CheckSum == d.ComputedChecksum ? QStringLiteral("equal") : QStringLiteral("different"));
    t += QStringLiteral("Entropy:       %1 bits per byte\n").arg(num3(d.Entropy));
    if (d.Overlay) {
        t += QStringLiteral("Overlay:       offset %1, size %2, entropy %3\n")
                 .arg(hex(d.Overlay->Offset), hex(d.Overlay->Size), num3(d.Overlay->Entropy));
        // The overlay's detected file type is added on an indented line only when a match exists.
        if (s.OverlayMatch)
            t += QStringLiteral("               looks like: %1 (%2%)\n")
                     .arg(FromWin1252(s.OverlayMatch->FileType))
                     .arg(s.OverlayMatch->Percent);
    } else {
        t += QStringLiteral("Overlay:       none\n");
    }
    t += QStringLiteral("\nSections:\n");
    // Bounded by both lists, so a shorter entropy list never indexes past its end; sections
    // without an entropy entry are left out. The negative field width left-aligns the name in ten
    // characters, e.g. ".text" is followed by five spaces.
    for (std::size_t i = 0; i < img.SectionList.size() && i < d.SectionEntropy.size(); ++i)
        t += QStringLiteral("  %1 %2\n")
                 .arg(FromWin1252(img.SectionList[i].Name), -10)
                 .arg(d.SectionEntropy[i] ? num3(*d.SectionEntropy[i]) : QStringLiteral("-"));
    const SecurityFlags& f = d.Security;
    t += QStringLiteral("\nSecurity:\n");
    t += QStringLiteral("  ASLR %1, high-entropy VA %2, DEP %3, CFG %4\n")
             .arg(yesNo(f.Aslr), yesNo(f.HighEntropyVa), yesNo(f.Dep), yesNo(f.Cfg));
    t += QStringLiteral("  SafeSEH %1, stack cookie %2%3\n")
             .arg(yesNo(f.SafeSeh), yesNo(f.StackCookie), f.NoSeh ? QStringLiteral(", no SEH") : QString());
    // Notes from the details come first, then those from the security flags; either may be empty.
    t += issuesLine(Issues(d)) + issuesLine(Issues(f));
    return t;
}

// Builds the Version tab: one block per version resource, then the resource type counts and the
// manifest's execution level.
QString versionText(const PeResources& r) {
    QString t;
    for (const VersionInfo& v : r.Versions) {
        t += QStringLiteral("Language %1\n").arg(hex(v.Language, 4));
        if (v.Fixed)
            t += QStringLiteral("  File version:    %1\n  Product version: %2\n")
                     .arg(utf8(VersionText(v.Fixed->File)), utf8(VersionText(v.Fixed->Product)));
        for (const VersionStringTable& st : v.StringTables) {
            t += QStringLiteral("  %1\n").arg(utf8(st.LangCodepage));
            for (const VersionString& s : st.Strings)
                t += QStringLiteral("    %1 %2\n").arg(utf8(s.Key) + QLatin1Char(':'), -18).arg(utf8(s.Value));
        }
        t += issuesLine(Issues(v));
        t += QLatin1Char('\n');
    }
    if (r.Versions.empty()) t += QStringLiteral("No version resource.\n");
    t += QStringLiteral("\nResource types:\n");
    for (const ResourceTypeCount& rt : r.Types)
        t += QStringLiteral("  %1 %2\n")
                 .arg(rt.Named || !rt.Name.empty() ? utf8(rt.Name) : QString::number(rt.Id), -18)
                 .arg(rt.Count);
    t += QStringLiteral("\nRequested execution level: %1\n")
             .arg(r.ExecutionLevel ? utf8(*r.ExecutionLevel) : QStringLiteral("-"));
    t += issuesLine(Issues(r));
    return t;
}

// Builds the Rich header tab, or a single line when there is none.
QString richText(const PeDetails& d) {
    if (!d.Rich) return QStringLiteral("No Rich header.\n");
    const RichHeader& r = *d.Rich;
    QString t = QStringLiteral("Offset %1, key %2, computed checksum %3 (%4)\nRich hash: %5\n\n")
                    .arg(hex(r.Offset), hex(r.Key), hex(r.ComputedChecksum),
                         r.ChecksumValid ? QStringLiteral("valid") : QStringLiteral("invalid"),
                         r.Hash.empty() ? QStringLiteral("-") : utf8(r.Hash));
    t += QStringLiteral("Product  Build   Count\n");
    for (const RichEntry& e : r.Entries)
        t += QStringLiteral("%1 %2 %3\n").arg(e.ProductId, -8).arg(e.Build, -7).arg(e.Count);
    return t + issuesLine(Issues(r));
}

QString clrDebugTlsText(const PeDetails& d) {
    QString t;
    if (d.Clr) {
        const ClrHeader& c = *d.Clr;
        t += QStringLiteral(".NET runtime header\n");
        if (!c.Unmapped) {
            QStringList names;
            for (const std::string& n : ClrFlagNames(c.Flags)) names << utf8(n);
            t += QStringLiteral("  Runtime version:  %1.%2\n  Flags:            %3 %4\n  Metadata version: %5\n")
                     .arg(c.MajorRuntimeVersion)
                     .arg(c.MinorRuntimeVersion)
                     .arg(hex(c.Flags), names.join(QLatin1Char(' ')),
                          c.MetadataVersion ? utf8(*c.MetadataVersion) : QStringLiteral("-"));
        }
        t += issuesLine(Issues(c)) + QLatin1Char('\n');
    } else {
        t += QStringLiteral("No .NET runtime header.\n\n");
    }
    if (d.Debug) {
        t += QStringLiteral("Debug directory\n");
        for (const DebugEntry& e : d.Debug->Entries) {
            // An empty name from DebugTypeName (first character zero) falls back to the numeric
            // type.
            const QString name = *DebugTypeName(e.Type) ? QLatin1String(DebugTypeName(e.Type)) : QString::number(e.Type);
            t += QStringLiteral("  %1 time stamp %2, size %3, offset %4\n")
                     .arg(name, -10)
                     .arg(hex(e.TimeDateStamp), hex(e.SizeOfData), hex(e.PointerToRawData));
            if (e.CodeView)
                t += QStringLiteral("    %1 GUID %2 age %3\n    PDB: %4\n")
                         .arg(utf8(e.CodeView->Format), utf8(e.CodeView->Guid))
                         .arg(e.CodeView->Age)
                         .arg(FromWin1252(e.CodeView->PdbPath));
        }
        // The trailing newline leaves a blank line before the next section, as the "No ..." lines
        // do with their double newline.
        t += issuesLine(Issues(*d.Debug)) + QLatin1Char('\n');
    } else {
        t += QStringLiteral("No debug directory.\n\n");
    }
    if (d.Tls) {
        t += QStringLiteral("TLS callbacks (array at %1)\n")
                 .arg(d.Tls->AddressOfCallBacks ? hex(*d.Tls->AddressOfCallBacks) : QStringLiteral("-"));
        for (std::uint64_t cb : d.Tls->Callbacks) t += QStringLiteral("  %1\n").arg(hex(cb));
        // An empty callback list still gets a line, so the heading is never left bare.
        if (d.Tls->Callbacks.empty()) t += QStringLiteral("  none\n");
        t += issuesLine(Issues(*d.Tls));
    } else {
        t += QStringLiteral("No TLS directory.\n");
    }
    return t;
}

QString signatureText(const PeDetails& d) {
    // Without a certificate table the tab holds only this one line.
    if (!d.Certificates) return QStringLiteral("No certificate table: the file is not signed.\n");
    const CertificateTable& c = *d.Certificates;
    QString t = QStringLiteral("Certificate table at %1, size %2, %3 entries\n")
                    .arg(hex(c.Offset), hex(c.Size))
                    .arg(c.Entries.size());
    for (const CertificateEntry& e : c.Entries)
        t += QStringLiteral("  offset %1, length %2, revision %3, type %4\n")
                 .arg(hex(e.Offset), hex(e.Length), hex(e.Revision, 4), hex(e.Type, 4));
    // Signer details appear only for a signature that was parsed and is readable; otherwise only
    // the table's entries are listed.
    if (c.Signature && !c.Signature->Unreadable) {
        const AuthenticodeSignature& g = *c.Signature;
        t += QStringLiteral("\nSigner:           %1\nIssuer:           %2\nDigest algorithm: %3\n")
                 .arg(utf8(g.SignerSubject), utf8(g.SignerIssuer), utf8(g.DigestAlgorithm));
        t += QStringLiteral("Signed digest:    %1\nFile digest:      %2\n")
                 .arg(utf8(g.SignedDigest), g.ComputedDigest ? utf8(*g.ComputedDigest) : QStringLiteral("-"));
        // Three cases: no comparison result gives "could not be compared with", true gives
        // "matches", false gives "DOES NOT MATCH".
        t += QStringLiteral("The file digest %1 the signed one.\n")
                 .arg(!g.DigestMatches ? QStringLiteral("could not be compared with")
                      : *g.DigestMatches ? QStringLiteral("matches") : QStringLiteral("DOES NOT MATCH"));
        t += QStringLiteral("\nNo trust-chain verification: the certificates and the signature itself are not checked.\n");
    }
    return t + issuesLine(Issues(c));
}

}  // namespace

// --- the graph ----------------------------------------------------------------------

TEntropyGraph::TEntropyGraph(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EntropyGraph"));
    setMouseTracking(true);
    setMinimumSize(480, 240);
}

void TEntropyGraph::setData(const PeDetails& details, const PeImage& image, std::uint64_t fileSize) {
    blocks_ = details.EntropyProfile;
    // The plotted range ends at the last block's end, e.g. Offset 0x3000 with Size 0x1000 gives
    // 0x4000; without blocks the file size is used.
    size_ = blocks_.empty() ? fileSize : blocks_.back().Offset + blocks_.back().Size;
    sections_.clear();
    for (const SectionInfo& s : image.SectionList)
        if (s.SizeOfRawData && s.PointerToRawData < size_) sections_.push_back({s.PointerToRawData, FromWin1252(s.Name)});
    overlay_.reset();
    // Stored as a start and end offset, e.g. offset 0x5000 size 0x200 gives 0x5000 to 0x5200.
    if (details.Overlay) overlay_ = {details.Overlay->Offset, details.Overlay->Offset + details.Overlay->Size};
    // Schedules a repaint so that the new data is drawn.
    update();
}

// Margins leave 44 px left for the y labels, 28 px on top for the legend and section names, 40 px
// below for two text rows. At 480x240 the plot runs from x 44 to 467 and y 28 to 199.
QRect TEntropyGraph::plotRect() const { return rect().adjusted(44, 28, -12, -40); }

std::optional<std::size_t> TEntropyGraph::blockAt(QPoint p) const {
    const QRect r = plotRect();
    // Nothing outside the plot, with no blocks, or with a zero range, which also keeps the
    // division below from dividing by zero.
    if (!r.contains(p) || blocks_.empty() || size_ == 0) return std::nullopt;
    // The x position scales to a file offset, e.g. halfway across with size_ 0x4000 gives 0x2000.
    const double offset = double(p.x() - r.left()) / r.width() * double(size_);
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (offset < double(blocks_[i].Offset + blocks_[i].Size)) return i;
    return blocks_.size() - 1;
}

void TEntropyGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRect r = plotRect();
    // xOf divides by one when size_ is zero; yOf maps 0 to 8 bits onto bottom to top, e.g. entropy
    // 4 at height 172 lands 86 px above the bottom.
    auto xOf = [&](std::uint64_t off) { return r.left() + int(double(off) / double(size_ ? size_ : 1) * r.width()); };
    auto yOf = [&](double e) { return r.bottom() - int(e / 8.0 * r.height()); };

    // Axes and grid: entropy 0 to 8, the file from 0 to its end.
    p.setPen(QColor(220, 220, 220));
    for (int e = 0; e <= 8; e += 2) p.drawLine(r.left(), yOf(e), r.right(), yOf(e));
    p.setPen(palette().color(QPalette::Text));
    p.drawRect(r);
    for (int e = 0; e <= 8; e += 2)
        p.drawText(QRect(0, yOf(e) - 8, r.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(e));
    p.drawText(QRect(r.left(), r.bottom() + 2, 100, 16), Qt::AlignLeft, QStringLiteral("0"));
    // The right end is labelled with the plotted range in hex.
    p.drawText(QRect(r.right() - 140, r.bottom() + 2, 140, 16), Qt::AlignRight, hex(size_));
    p.drawText(QRect(r.left(), r.bottom() + 18, r.width(), 16), Qt::AlignHCenter,
               QStringLiteral("file offset (hex); entropy in bits per byte"));

    if (overlay_) {
        const int a = xOf(overlay_->first), b = xOf(overlay_->second);
        // At least one pixel wide so that a tiny overlay stays visible; it starts one pixel below
        // the frame's top line.
        p.fillRect(QRect(a, r.top() + 1, std::max(1, b - a), r.height() - 1), QColor(255, 220, 160));
    }
    // The blocks as a filled curve.
    QPolygon curve;
    // Starting and ending on the baseline closes the fill along the bottom; each block adds two
    // points at one height, so the curve is a flat step per block.
    curve << QPoint(r.left(), r.bottom());
    for (const EntropyBlock& b : blocks_) {
        curve << QPoint(xOf(b.Offset), yOf(b.Entropy)) << QPoint(xOf(b.Offset + b.Size), yOf(b.Entropy));
    }
    curve << QPoint(r.right(), r.bottom());
    p.setPen(QPen(QColor(30, 80, 180), 1));
    p.setBrush(QColor(30, 80, 180, 90));
    p.drawPolygon(curve);
    p.setBrush(Qt::NoBrush);

    // Section borders, named at the top.
    p.setPen(QPen(QColor(200, 30, 30), 1, Qt::DashLine));
    for (const Border& s : sections_) {
        const int x = xOf(s.offset);
        p.drawLine(x, r.top(), x, r.bottom());
    }
    p.setPen(QColor(200, 30, 30));
    // Labels are placed in list order; one is skipped when it would start before the previous
    // label's end plus 6 px. The starting value makes the first label always drawn.
    int lastLabelEnd = -1000;
    for (const Border& s : sections_) {
        const int x = xOf(s.offset);
        if (x < lastLabelEnd) continue;
        p.drawText(QPoint(x + 2, r.top() + 12), s.name);
        lastLabelEnd = x + fontMetrics().horizontalAdvance(s.name) + 6;
    }

    // Legend.
    const int ly = 6;
    int lx = r.left();
    // Each legend entry is a 14 px swatch or dashed line, its text 18 px from the start, and a 16
    // px gap before the next entry.
    auto item = [&](const QColor& c, const QString& text, bool dashed) {
        if (dashed) {
            p.setPen(QPen(c, 1, Qt::DashLine));
            p.drawLine(lx, ly + 7, lx + 14, ly + 7);
        } else {
            p.fillRect(QRect(lx, ly + 2, 14, 10), c);
        }
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QPoint(lx + 18, ly + 11), text);
        lx += 18 + fontMetrics().horizontalAdvance(text) + 16;
    };
    item(QColor(30, 80, 180, 160), QStringLiteral("block entropy"), false);
    item(QColor(200, 30, 30), QStringLiteral("section start"), true);
    item(QColor(255, 200, 120), QStringLiteral("overlay"), false);
}

void TEntropyGraph::mouseMoveEvent(QMouseEvent* e) {
    const auto block = blockAt(e->position().toPoint());
    // Off the plot or without data the tooltip is hidden rather than left showing an old block.
    if (!block) {
        QToolTip::hideText();
        return;
    }
    const EntropyBlock& b = blocks_[*block];
    // The range is inclusive, ending at the block's last byte.
    QToolTip::showText(e->globalPosition().toPoint(),
                       QStringLiteral("offset %1 - %2\nentropy %3")
                           .arg(hex(b.Offset), hex(b.Offset + b.Size - 1), num3(b.Entropy)),
                       this);
}

// --- the window -------------------------------------------------------------------

TPeDetailsForm::TPeDetailsForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PeDetailsForm"));
    setWindowTitle(QStringLiteral("PE Details"));
    resize(700, 460);
    auto* layout = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    layout->addWidget(Tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, which closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Refills the form: the tab widget is cleared, then the tabs are added in a fixed order with a new
// graph between Summary and Version.
void TPeDetailsForm::ShowDetails(const PeSummary& summary, std::uint64_t fileSize) {
    Tabs->clear();
    const PeDetails& d = *summary.Details;
    textTab(Tabs, QStringLiteral("Summary"), summaryText(summary, fileSize));
    Graph = new TEntropyGraph(Tabs);
    Graph->setData(d, summary.Analysis.Image, fileSize);
    Tabs->addTab(Graph, QStringLiteral("Entropy"));
    textTab(Tabs, QStringLiteral("Version"), versionText(d.Resources));
    textTab(Tabs, QStringLiteral("Signature"), signatureText(d));
    textTab(Tabs, QStringLiteral("Rich header"), richText(d));
    textTab(Tabs, QStringLiteral(".NET / Debug / TLS"), clrDebugTlsText(d));
}

void ShowPeDetailsWindow(QWidget* parent, const PeSummary& summary, std::uint64_t fileSize) {
    // The form lives on the stack; exec blocks until it is closed and the form and its children
    // are destroyed on return.
    TPeDetailsForm form(parent);
    form.ShowDetails(summary, fileSize);
    form.exec();
}

}  // namespace kx
