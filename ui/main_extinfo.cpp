// Page 0 of the main window, "Extension Info": what the current file's
// extension means, one tab per meaning, with two memos that act as links.
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>
#include <QSignalBlocker>

#include "platform/url.h"
#include "ui/main.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace kx {

namespace {

// Notes longer than this get a scroll bar (the memo shows about this much).
constexpr std::size_t kNotesWithoutScrollBar = 250;

// A database text for a memo: Windows-1252, lines broken by CR LF.
QString MemoText(const std::string& bytes) {
    QString t = FromWin1252(bytes);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// A tab caption shown as it stands: "&" is not a shortcut marker here.
QString TabText(std::string_view caption) {
    return FromWin1252(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void SetScrollBar(TMemo* memo, bool on) {
    memo->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

}  // namespace

void MainWindow::buildExtensionPage() {
    meaningTabs = new QTabBar(extensionPage);
    meaningTabs->setObjectName(QStringLiteral("meaningTabs"));
    meaningTabs->setGeometry(4, 4, 673, 21);
    meaningTabs->setExpanding(false);
    meaningTabs->setElideMode(Qt::ElideNone);
    meaningTabs->setUsesScrollButtons(true);  // one row of tabs, up to 36 of them
    connect(meaningTabs, &QTabBar::currentChanged, this, [this](int) { meaningTabChanged(); });

    meaningPanel = new QFrame(extensionPage);
    meaningPanel->setObjectName(QStringLiteral("meaningPanel"));
    meaningPanel->setFrameShape(QFrame::Panel);
    meaningPanel->setFrameShadow(QFrame::Sunken);
    meaningPanel->setGeometry(4, 25, 673, 298);

    struct Row {
        const char* caption;
        TMemo** memo;
        const char* name;
        int x, y, w, h;
        bool scroll;
    };
    const Row rows[] = {
        {"Extension:", &extensionField, "extensionField", 10, 16, 653, 21, false},
        {"Program and/or Extension Function:", &programField, "programField", 10, 58, 653, 21, false},
        {"File Classification:", &classificationField, "classificationField", 10, 100, 300, 21, true},
        {"Company:", &companyField, "companyField", 348, 100, 316, 21, true},
        {"MIME Type:", &mimeField, "mimeField", 10, 148, 300, 87, true},
        {"Identifying Characters:", &identifyingCharsField, "identifyingCharsField", 348, 148, 316, 37, true},
        {"Program ID:", &programIdField, "programIdField", 348, 202, 316, 0, true},  // two lines, below
        {"General Notes:", &notesField, "notesField", 10, 258, 653, 33, true},
    };
    for (const Row& r : rows) {
        MakeCaption(QString::fromLatin1(r.caption), meaningPanel, r.x, r.y - 14, r.w, 13, Qt::AlignCenter);
        *r.memo = new TMemo(meaningPanel, r.scroll);
        (*r.memo)->setObjectName(QString::fromLatin1(r.name));
        (*r.memo)->setGeometry(r.x, r.y, r.w, r.h);
    }
    // Program IDs often take two lines: the box shows two whole lines and
    // scrolls by whole lines.
    {
        TMemo* m = programIdField;
        const int margin = static_cast<int>(m->document()->documentMargin());
        QTextDocument sample;  // the height two lines take in this box's font
        sample.setDefaultFont(m->font());
        sample.setDocumentMargin(margin);
        sample.setPlainText(QStringLiteral("0\n0"));
        const int twoLines = qCeil(sample.size().height());
        m->resize(m->width(), twoLines + 2 * m->frameWidth());
        m->verticalScrollBar()->setSingleStep((twoLines - 2 * margin) / 2);
    }
    TMemo* const order[] = {programField, mimeField,           identifyingCharsField, programIdField,
                            notesField,   classificationField, companyField,          extensionField};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);

    connect(programField, &TMemo::clicked, this, [this] { openProgramLink(); });
    connect(companyField, &TMemo::clicked, this, [this] { openCompanyLink(); });
}

const ExtensionLookup& MainWindow::extensionInfo() const {
    static const ExtensionLookup none;
    return currentFile_.Analysis ? currentFile_.Analysis->ExtensionInfo : none;
}

void MainWindow::fillExtensionPage() {
    auto clearTabs = [this] {
        const QSignalBlocker quiet(meaningTabs);  // tabs set by the program raise no change
        while (meaningTabs->count() > 0) meaningTabs->removeTab(0);
    };
    auto addTab = [this](std::string_view caption) {
        const QSignalBlocker quiet(meaningTabs);
        meaningTabs->addTab(TabText(caption));
    };
    TMemo* const fields[] = {programField,   mimeField,  classificationField, identifyingCharsField,
                             programIdField, notesField, companyField};
    const ExtensionLookup& info = extensionInfo();

    // 1. Start clean; `extensionField` keeps its text until the block has been read.
    clearTabs();
    for (TMemo* m : fields) m->clear();

    // 2. No extension to look up ("name." has only the dot).
    if (info.Status == ExtensionStatus::NoExtension) {
        extensionField->clear();
        addTab(ExtensionStatusCaption(ExtensionStatus::NoExtension));
        extensionValue->clear();
        return;
    }

    // 3.
    if (!info.BlockRead) {
        ShowMessage(MsgKind::Error, QString::fromLatin1(kExtensionReadError.data(), kExtensionReadError.size()), this);
        return;
    }

    // 4. The shown extension comes from the file's name, not from the database.
    const QString shown = FromNativePath(info.ShownExtension);
    extensionField->setMemoText(shown);
    extensionValue->setText(shown);

    // 5.
    if (!info.Entries.empty()) {
        {
            const QSignalBlocker quiet(meaningTabs);
            for (const ExtensionEntry& e : info.Entries) meaningTabs->addTab(TabText(e.Caption));
            meaningTabs->setCurrentIndex(0);
        }
        showMeaning(0);
    } else {
        // A section with count 0 turns the link style off; no section leaves it.
        if (info.Matched) showMeaning(0);
        addTab(ExtensionStatusCaption(ExtensionStatus::NoInfo));
    }
}

void MainWindow::clearExtensionPage() {
    const QSignalBlocker quiet(meaningTabs);
    while (meaningTabs->count() > 0) meaningTabs->removeTab(0);
    for (TMemo* m : meaningPanel->findChildren<TMemo*>()) m->setMemoText(QString());
}

void MainWindow::showMeaning(int index) {
    static const ExtensionEntry kEmpty;
    const auto& entries = extensionInfo().Entries;
    const ExtensionEntry& e =
        index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[static_cast<std::size_t>(index)] : kEmpty;

    // 1. and 2.: the texts; a scroll bar where a text has several lines.
    const std::pair<TMemo*, const std::string*> shown[] = {
        {programField, &e.Fct},
        {mimeField, &e.MIME},
        {classificationField, &e.Classif},
        {companyField, &e.Company},
        {identifyingCharsField, &e.IDchrs},
        {programIdField, &e.PrgID},
    };
    for (const auto& [memo, text] : shown) {
        memo->setMemoText(MemoText(*text));
        SetScrollBar(memo, text->find('\r') != std::string::npos);
    }
    notesField->setMemoText(MemoText(e.GNotes));
    SetScrollBar(notesField, e.GNotes.size() > kNotesWithoutScrollBar);

    // 3. Link style: hand cursor and red underlined text, else as any memo.
    const QCursor plainCursor = extensionField->viewport()->cursor();
    for (const auto& [memo, url] : {std::pair{programField, &e.FctURL}, std::pair{companyField, &e.CompanyURL}}) {
        const bool link = !url->empty();
        memo->viewport()->setCursor(link ? QCursor(Qt::PointingHandCursor) : plainCursor);
        QPalette p = memo->palette();
        p.setColor(QPalette::Text, link ? Qt::red : Qt::black);
        memo->setPalette(p);
        QFont f = memo->font();
        f.setUnderline(link);
        memo->setFont(f);
    }
}

void MainWindow::meaningTabChanged() { showMeaning(meaningTabs->currentIndex()); }

namespace {

// The link of the selected entry, or nothing while a status tab is shown.
const std::string* SelectedLink(const QTabBar* tabs, const ExtensionLookup& info, std::string ExtensionEntry::*slot) {
    const int i = tabs->currentIndex();
    if (i < 0 || tabs->tabText(i) == QLatin1String("No Extension info found")) return nullptr;
    if (static_cast<std::size_t>(i) >= info.Entries.size()) return nullptr;
    const std::string& url = info.Entries[static_cast<std::size_t>(i)].*slot;
    return url.empty() ? nullptr : &url;
}

}  // namespace

void MainWindow::openProgramLink() {
    // Only http, https and ftp addresses are opened; the result is not reported.
    if (const std::string* url = SelectedLink(meaningTabs, extensionInfo(), &ExtensionEntry::FctURL))
        OpenWebAddress(FromWin1252(*url));
}

void MainWindow::openCompanyLink() {
    if (const std::string* url = SelectedLink(meaningTabs, extensionInfo(), &ExtensionEntry::CompanyURL))
        OpenWebAddress(FromWin1252(*url));
}

}  // namespace kx
