// Page 0 of the main window, "Extension Info": what the current file's
// extension means, one tab per meaning, with two memos that act as links.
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

void TForm1::BuildExtensionPage() {
    ExtsTabPages = new QTabBar(Page0);
    ExtsTabPages->setObjectName(QStringLiteral("ExtsTabPages"));
    ExtsTabPages->setGeometry(4, 4, 673, 21);
    ExtsTabPages->setExpanding(false);
    ExtsTabPages->setElideMode(Qt::ElideNone);
    ExtsTabPages->setUsesScrollButtons(true);  // one row of tabs, up to 36 of them
    connect(ExtsTabPages, &QTabBar::currentChanged, this, [this](int) { ExtsTabPagesChange(); });

    Panel4 = new QFrame(Page0);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::Panel);
    Panel4->setFrameShadow(QFrame::Sunken);
    Panel4->setGeometry(4, 25, 673, 298);

    struct Row {
        const char* caption;
        TMemo** memo;
        const char* name;
        int x, y, w, h;
        bool scroll;
    };
    const Row rows[] = {
        {"Extension:", &extens, "extens", 10, 16, 653, 21, false},
        {"Program and/or Extension Function:", &ExtFunction, "ExtFunction", 10, 58, 653, 21, false},
        {"File Classification:", &FileClassification, "FileClassification", 10, 100, 300, 21, true},
        {"Company:", &Company, "Company", 348, 100, 316, 21, true},
        {"MIME Type:", &MIME, "MIME", 10, 148, 300, 87, true},
        {"Identifying Characters:", &IdentifyingChrs, "IdentifyingChrs", 348, 148, 316, 37, true},
        {"Program ID:", &ProgramID, "ProgramID", 348, 214, 316, 21, true},
        {"General Notes:", &GeneralNotes, "GeneralNotes", 10, 258, 653, 33, true},
    };
    for (const Row& r : rows) {
        MakeCaption(QString::fromLatin1(r.caption), Panel4, r.x, r.y - 14, r.w, 13, Qt::AlignCenter);
        *r.memo = new TMemo(Panel4, r.scroll);
        (*r.memo)->setObjectName(QString::fromLatin1(r.name));
        (*r.memo)->setGeometry(r.x, r.y, r.w, r.h);
    }
    TMemo* const order[] = {ExtFunction, MIME, IdentifyingChrs, ProgramID, GeneralNotes, FileClassification,
                            Company, extens};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);

    connect(ExtFunction, &TMemo::clicked, this, [this] { ExtFunctionClick(); });
    connect(Company, &TMemo::clicked, this, [this] { CompanyClick(); });
}

const ExtensionLookup& TForm1::ExtensionInfo() const {
    static const ExtensionLookup none;
    return CurrentFile.Analysis ? CurrentFile.Analysis->ExtensionInfo : none;
}

void TForm1::ExtInfo() {
    auto clearTabs = [this] {
        const QSignalBlocker quiet(ExtsTabPages);  // tabs set by the program raise no change
        while (ExtsTabPages->count() > 0) ExtsTabPages->removeTab(0);
    };
    auto addTab = [this](std::string_view caption) {
        const QSignalBlocker quiet(ExtsTabPages);
        ExtsTabPages->addTab(TabText(caption));
    };
    TMemo* const fields[] = {ExtFunction, MIME, FileClassification, IdentifyingChrs, ProgramID, GeneralNotes, Company};
    const ExtensionLookup& info = ExtensionInfo();

    // 1. Start clean; `extens` keeps its text until the block has been read.
    clearTabs();
    for (TMemo* m : fields) m->clear();

    // 2. No extension to look up ("name." has only the dot).
    if (info.Status == ExtensionStatus::NoExtension) {
        extens->clear();
        addTab(ExtensionStatusCaption(ExtensionStatus::NoExtension));
        ExtensMemo->clear();
        return;
    }

    // 3.
    if (!info.BlockRead) {
        ShowMessage(MsgKind::Error, QString::fromLatin1(kExtensionReadError.data(), kExtensionReadError.size()), this);
        return;
    }

    // 4. The shown extension comes from the file's name, not from the database.
    const QString shown = FromNativePath(info.ShownExtension);
    extens->setMemoText(shown);
    ExtensMemo->setText(shown);

    // 5.
    if (!info.Entries.empty()) {
        {
            const QSignalBlocker quiet(ExtsTabPages);
            for (const ExtensionEntry& e : info.Entries) ExtsTabPages->addTab(TabText(e.Caption));
            ExtsTabPages->setCurrentIndex(0);
        }
        UpdateExtensionInfo(0);
    } else {
        // A section with count 0 turns the link style off; no section leaves it.
        if (info.Matched) UpdateExtensionInfo(0);
        addTab(ExtensionStatusCaption(ExtensionStatus::NoInfo));
    }
}

void TForm1::UpdateExtensionInfo(int index) {
    static const ExtensionEntry kEmpty;
    const auto& entries = ExtensionInfo().Entries;
    const ExtensionEntry& e =
        index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[static_cast<std::size_t>(index)] : kEmpty;

    // 1. and 2.: the texts; a scroll bar where a text has several lines.
    const std::pair<TMemo*, const std::string*> shown[] = {
        {ExtFunction, &e.Fct},         {MIME, &e.MIME},        {FileClassification, &e.Classif},
        {Company, &e.Company},         {IdentifyingChrs, &e.IDchrs}, {ProgramID, &e.PrgID},
    };
    for (const auto& [memo, text] : shown) {
        memo->setMemoText(MemoText(*text));
        SetScrollBar(memo, text->find('\r') != std::string::npos);
    }
    GeneralNotes->setMemoText(MemoText(e.GNotes));
    SetScrollBar(GeneralNotes, e.GNotes.size() > kNotesWithoutScrollBar);

    // 3. Link style: hand cursor and red underlined text, else as any memo.
    const QCursor plainCursor = extens->viewport()->cursor();
    for (const auto& [memo, url] : {std::pair{ExtFunction, &e.FctURL}, std::pair{Company, &e.CompanyURL}}) {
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

void TForm1::ExtsTabPagesChange() { UpdateExtensionInfo(ExtsTabPages->currentIndex()); }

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

void TForm1::ExtFunctionClick() {
    // Only http, https and ftp addresses are opened; the result is not reported.
    if (const std::string* url = SelectedLink(ExtsTabPages, ExtensionInfo(), &ExtensionEntry::FctURL))
        OpenWebAddress(FromWin1252(*url));
}

void TForm1::CompanyClick() {
    if (const std::string* url = SelectedLink(ExtsTabPages, ExtensionInfo(), &ExtensionEntry::CompanyURL))
        OpenWebAddress(FromWin1252(*url));
}

}  // namespace kx
