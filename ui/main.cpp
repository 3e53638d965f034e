#include "ui/main.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/os/crypto.h"
#include "platform/os/open_analysis.h"
#include "platform/settings.h"
#include "ui/about_form.h"
#include "ui/characteristics.h"
#include "ui/export_form.h"
#include "ui/import_form.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace kx {

TForm1* Form1 = nullptr;

namespace {
const char* const kEmptyFile = "This file is emtpy, please select a non-emtpy file.";

// While alive, settings that Qt's own classes keep for the user (the file
// dialog's "QtProject") go to a temporary folder; the folder the program's
// own settings use is put back afterwards.
class DialogStateElsewhere {
public:
    DialogStateElsewhere() {
#ifndef _WIN32
        // The user-scope folder in force: two levels above the program's own file.
        const QFileInfo own(Settings::StoreLocation());
        configFolder_ = QFileInfo(own.absolutePath()).absolutePath();
        if (scratch_.isValid()) QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch_.path());
#endif
    }
    ~DialogStateElsewhere() {
        if (!configFolder_.isEmpty())
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder_);
    }
    DialogStateElsewhere(const DialogStateElsewhere&) = delete;
    DialogStateElsewhere& operator=(const DialogStateElsewhere&) = delete;

private:
    QString configFolder_;
    QTemporaryDir scratch_;
};
}  // namespace

TForm1::TForm1(const BlockStore& blocks, QWidget* parent) : QMainWindow(parent), blocks_(blocks) {
    Form1 = this;
    BuildWindow();
}

TForm1::~TForm1() {
    StopContentAnalysis();
    StopHardcoreScan();
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildWindow() {
    setWindowTitle(QStringLiteral("Kestrix by Varno"));
    setObjectName(QStringLiteral("Form1"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    resize(711, 437);

    auto* central = new QWidget(this);
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(10, 28, 695, 401);

    FileName = new QLineEdit(Panel1);
    FileName->setObjectName(QStringLiteral("FileName"));
    FileName->setReadOnly(true);
    FileName->setGeometry(2, 3, 611, 21);
    QPalette white = FileName->palette();
    white.setColor(QPalette::Base, Qt::white);
    FileName->setPalette(white);

    Button1 = new QPushButton(QStringLiteral("Browse"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(617, 2, 75, 23);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    TabbedNotebook1 = new TPageControl(Panel1);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    TabbedNotebook1->setGeometry(2, 28, 691, 371);
    Page0 = new QWidget;
    Page1 = new QWidget;
    Page2 = new QWidget;
    TabbedNotebook1->addTab(Page0, QStringLiteral("Extension Info"));
    TabbedNotebook1->addTab(Page1, QStringLiteral("Content info"));
    TabbedNotebook1->addTab(Page2, QStringLiteral("PE Info"));
    // The pages share the window's colour, so the flat check boxes blend in.
    for (QWidget* page : {Page0, Page1, Page2}) SetBackground(page, pal.color(QPalette::Window));
    TabbedNotebook1->setCurrentIndex(1);  // page 1 when created
    TabbedNotebook1->setEnabled(false);
    TabbedNotebook1->OnChange = [this](int newTab, bool& allow) { TabbedNotebook1Change(newTab, allow); };

    // The option boxes and "About" sit in the tab row, right of the tabs.
    IntegrateIntoShell = new TPCheck(Panel1);
    IntegrateIntoShell->setObjectName(QStringLiteral("IntegrateIntoShell"));
    IntegrateIntoShell->setCaption(QStringLiteral("Integrate Kestrix into shell"));
    IntegrateIntoShell->setImageType(TPCheck::igHookRed);
    // Right-aligned against "About", so that the longest third tab
    // ("PE Info [Invalid PE]") keeps its distance.
    IntegrateIntoShell->setGeometry(322, 29, 150, 19);

    NoCoolTitleBar = new TPCheck(Panel1);
    NoCoolTitleBar->setObjectName(QStringLiteral("NoCoolTitleBar"));
    NoCoolTitleBar->setCaption(QStringLiteral("Windows styled border"));
    NoCoolTitleBar->setImageType(TPCheck::igHookRed);
    NoCoolTitleBar->setGeometry(476, 29, 136, 19);

    Button7 = new QPushButton(QStringLiteral("About"), Panel1);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button7->setGeometry(617, 27, 75, 21);
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    About1 = PopupMenu1->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("&About"));
    PopupMenu1->addSeparator();
    Quit1 = PopupMenu1->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Quit"));
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
    connect(Quit1, &QAction::triggered, this, [this] { Quit1Click(); });

    BuildExtensionPage();
    BuildContentPage();
    BuildPePage();

    // Dropped files are the window's: no child takes them for itself.
    for (QWidget* w : findChildren<QWidget*>()) w->setAcceptDrops(false);

    BuildFrame();
}

void TForm1::createOtherWindows() {
    // In their order; they live as long as the main window.
    importsWindow_ = new ImportsWindow(this);
    exportsWindow_ = new ExportsWindow(this);
    aboutWindow_ = new AboutWindow(this);
    sectionFlagsWindow_ = new SectionFlagsWindow(this);
}

bool TForm1::FormCreate(const QStringList& args) {
    // Steps 1 and 2: drops reach NewWND through event(); accepted since BuildWindow.
    // Step 3: the first argument (the shell has already removed the quotes).
    const std::string path = args.isEmpty() ? std::string() : ToNativePath(args.first());

    // Steps 4 and 5: the two signature databases.
    Db = LoadDatabases(blocks_, true);
    if (!Db.ok()) {
        ShowMessage(MsgKind::Error, QString::fromLatin1(Db.Error.c_str()), this);
        return false;
    }

    // Step 6: settings and frame style.
    int infoPage = ReadSettingsAndApplyStyle();

    // Step 7: an existing shell entry follows the program to where it runs now.
    RefreshShellEntry();

    // Step 8: the command-line file.
    AnalyzeProcedure(path);

    // Step 9: the page to show.
    if (infoPage == 2 && !CurrentFile.IsPE()) infoPage = 1;
    TabbedNotebook1->setCurrentIndex(infoPage);
    return true;
}

void TForm1::StoreInfoPage(int page) {
    QString reason;
    SettingsWritten(Settings::WriteInfoPage(static_cast<std::uint32_t>(page), &reason), reason);
}

void TForm1::AnalyzeProcedure(const std::string& path) {
    // 1. The analysis tabs start over.
    while (TabbedNotebook2->count() > 0) TabbedNotebook2->removeTab(0);
    TabbedNotebook2->addTab(QStringLiteral("Analyze the file first..."));

    // 2. No path, or no such file: a file loaded earlier stays open.
    CurrentFile.FilePath = path;
    if (path.empty() || !IsExistingFile(path)) {
        FileName->setText(QStringLiteral("No file loaded"));
        clear();
        return;
    }

    // 3. to 8. Close the previous file, open and read the new one.
    _CloseFile();
    MappedFile::OpenResult opened = MappedFile::open(path);
    if (opened.empty) {
        clear();
        ShowMessage(MsgKind::Warning, QString::fromLatin1(kEmptyFile), this);
        FileName->setText(QStringLiteral("No file loaded"));
        return;
    }
    if (!opened.file) {
        ShowMessage(MsgKind::Error,
                    QStringLiteral("The file \"%1\" could not be opened: %2")
                        .arg(FromNativePath(path), QString::fromLocal8Bit(opened.error.c_str())),
                    this);
        FileName->setText(QStringLiteral("No file loaded"));
        clear();
        return;
    }
    AnalysisOptions options;
    options.Crypto = &SystemCrypto();  // the PE details' hashes
    CurrentFile.Analysis = AnalyzeOpenFile(opened, Db, options);
    CurrentFile.View = std::move(opened.file);

    // 9. to 11.
    if (CurrentFile.IsPE()) {
        TabbedNotebook1->setTabText(2, QStringLiteral("PE Info"));
    } else {
        TabbedNotebook1->setTabText(2, QStringLiteral("PE Info [Invalid PE]"));
        if (TabbedNotebook1->shownPage() == 2) TabbedNotebook1->setCurrentIndex(1);
    }
    TabbedNotebook1->setEnabled(true);

    // 12. to 15.
    ExtInfo();
    FileName->setText(FromNativePath(path));
    Populate_Content_Info();
    if (CurrentFile.IsPE()) {
        Populate_PE_Main_Info();
        Processed_with();
    }
    WarnIfFileChanged(CurrentFile.View.get(), this);
}

void WarnIfFileChanged(const MappedFile* file, QWidget* parent) {
    if (!file || !file->changedWhileRead()) return;
    ShowMessage(MsgKind::Warning,
                QStringLiteral("The file \"%1\" was changed by another program while it was read, so what is shown "
                               "may not match its content. Open it again to analyse it as it is now.")
                    .arg(FromNativePath(file->path())),
                parent);
}

void TForm1::_CloseFile() {
    // Workers that still read the old file keep their own reference to it.
    CurrentFile.View.reset();
    CurrentFile.Analysis.reset();
}

void TForm1::clear() {
    FileSizeEdit->clear();
    ExtensMemo->clear();
    created_memo->clear();
    accessed_memo->clear();
    modified_memo->clear();
    First16HEX->clear();
    First16ASCII->clear();
    for (TPCheck* c : {content_binary, content_text, at_arch, at_read, at_sys, at_hid, at_tmp, at_comp})
        c->setChecked(false);
    while (TabbedNotebook2->count() > 0) TabbedNotebook2->removeTab(0);
    HeaderEXT->clear();
    HeaderFileType->clear();
    HeaderURL->clear();
    TabbedNotebook1->setEnabled(false);
}

void TForm1::Button1Click() {
    // 1. The dialog starts in the process's current folder.
    const QString startFolder = QDir::currentPath();
    std::optional<QString> chosen;
    if (OpenDialogHook) {
        chosen = OpenDialogHook(startFolder, OpenDialog1FileName);
    } else {
        // The dialog keeps its state (history, sizes) in Qt's own shared
        // file in the user's configuration; it is pointed at a private
        // folder for its lifetime, so that nothing is written there.
        const DialogStateElsewhere privateState;
        QFileDialog dlg(this, QString(), startFolder);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (!OpenDialog1FileName.isEmpty()) dlg.selectFile(OpenDialog1FileName);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) chosen = dlg.selectedFiles().first();
    }
    if (!chosen) return;
    // Choosing a file makes its folder the current folder.
    const QString folder = QFileInfo(*chosen).absolutePath();
    if (QFileInfo(folder).isDir()) QDir::setCurrent(folder);
    OpenChosenFile(*chosen);
}

void TForm1::OpenChosenFile(const QString& name) {
    OpenDialog1FileName = name;  // the dialog's next start
    FileName->setText(name);
    AnalyzeProcedure(ToNativePath(name));
    HeaderEXT->clear();
    HeaderFileType->clear();
    HeaderURL->clear();
}

void TForm1::Button7Click() {
    if (aboutWindow_) aboutWindow_->exec();
}

void TForm1::About1Click() { Button7Click(); }

void TForm1::Quit1Click() { QApplication::quit(); }

void TForm1::TabbedNotebook1Change(int NewTab, bool& AllowChange) {
    if (NewTab == 2 && !CurrentFile.IsPE()) {
        AllowChange = false;
        return;
    }
    StoreInfoPage(NewTab);
}

bool TForm1::NewWND(QEvent* message) {
    if (message->type() == QEvent::Drop) wmDrop(static_cast<QDropEvent*>(message));
    return false;  // every message goes on to the window's own handling
}

void TForm1::wmDrop(QDropEvent* drop) {
    QStringList names;
    if (drop->mimeData())
        for (const QUrl& u : drop->mimeData()->urls())
            if (u.isLocalFile()) names << u.toLocalFile();
    drop->acceptProposedAction();
    wmDrop(names);
}

void TForm1::wmDrop(const QStringList& names) {
    for (const QString& name : names) {
        if (!IsExistingFile(ToNativePath(name))) continue;  // folders and missing names are skipped
        OpenChosenFile(name);
    }
}

bool TForm1::event(QEvent* e) {
    NewWND(e);
    if (e->type() == QEvent::Drop) return true;
    return QMainWindow::event(e);
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
    // Only files can be analysed: a drag of web addresses alone is refused,
    // so the pointer says so before the button is released.
    if (!e->mimeData()) return;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) {
            e->acceptProposedAction();
            return;
        }
}

void TForm1::dropEvent(QDropEvent*) {}

void TForm1::contextMenuEvent(QContextMenuEvent* e) { PopupMenu1->popup(e->globalPos()); }

}  // namespace kx
