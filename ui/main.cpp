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
#include "ui/threads_unit.h"

namespace kx {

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

MainWindow::MainWindow(const BlockStore& blocks, QWidget* parent) : QMainWindow(parent), blocks_(blocks) {
    buildWindow();
}

MainWindow::~MainWindow() {
    stopContentAnalysis();
    stopHardcoreScan();
}

void MainWindow::buildWindow() {
    setWindowTitle(QStringLiteral("Kestrix by Varno"));
    setObjectName(QStringLiteral("mainWindow"));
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

    contentPanel = new QWidget(central);
    contentPanel->setObjectName(QStringLiteral("contentPanel"));
    contentPanel->setGeometry(10, 28, 695, 401);

    fileNameEdit = new QLineEdit(contentPanel);
    fileNameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    fileNameEdit->setReadOnly(true);
    fileNameEdit->setGeometry(2, 3, 611, 21);
    QPalette white = fileNameEdit->palette();
    white.setColor(QPalette::Base, Qt::white);
    fileNameEdit->setPalette(white);

    browseButton = new QPushButton(QStringLiteral("Browse"), contentPanel);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    browseButton->setGeometry(617, 2, 75, 23);
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });

    pages = new TPageControl(contentPanel);
    pages->setObjectName(QStringLiteral("pages"));
    pages->setGeometry(2, 28, 691, 371);
    extensionPage = new QWidget;
    extensionPage->setObjectName(QStringLiteral("extensionPage"));
    contentPage = new QWidget;
    contentPage->setObjectName(QStringLiteral("contentPage"));
    pePage = new QWidget;
    pePage->setObjectName(QStringLiteral("pePage"));
    pages->addTab(extensionPage, QStringLiteral("Extension Info"));
    pages->addTab(contentPage, QStringLiteral("Content info"));
    pages->addTab(pePage, QStringLiteral("PE Info"));
    // The pages share the window's colour, so the flat check boxes blend in.
    for (QWidget* page : {extensionPage, contentPage, pePage}) SetBackground(page, pal.color(QPalette::Window));
    pages->setCurrentIndex(1);  // page 1 when created
    pages->setEnabled(false);
    pages->OnChange = [this](int newTab, bool& allow) { pageChangeRule(newTab, allow); };

    // The option boxes and "About" sit in the tab row, right of the tabs.
    shellEntryBox = new TPCheck(contentPanel);
    shellEntryBox->setObjectName(QStringLiteral("shellEntryBox"));
    shellEntryBox->setCaption(QStringLiteral("Integrate Kestrix into shell"));
    shellEntryBox->setImageType(TPCheck::igHookRed);
    // Right-aligned against "About", so that the longest third tab
    // ("PE Info [Invalid PE]") keeps its distance.
    shellEntryBox->setGeometry(322, 29, 150, 19);

    borderedLookBox = new TPCheck(contentPanel);
    borderedLookBox->setObjectName(QStringLiteral("borderedLookBox"));
    borderedLookBox->setCaption(QStringLiteral("Windows styled border"));
    borderedLookBox->setImageType(TPCheck::igHookRed);
    borderedLookBox->setGeometry(476, 29, 136, 19);

    aboutButton = new QPushButton(QStringLiteral("About"), contentPanel);
    aboutButton->setObjectName(QStringLiteral("aboutButton"));
    aboutButton->setGeometry(617, 27, 75, 21);
    connect(aboutButton, &QPushButton::clicked, this, [this] { showAbout(); });

    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    aboutAction =
        contextMenu->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("&About"));
    contextMenu->addSeparator();
    quitAction = contextMenu->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Quit"));
    connect(aboutAction, &QAction::triggered, this, [this] { showAbout(); });
    connect(quitAction, &QAction::triggered, this, [this] { quit(); });

    buildExtensionPage();
    buildContentPage();
    buildPePage();

    // Dropped files are the window's: no child takes them for itself.
    for (QWidget* w : findChildren<QWidget*>()) w->setAcceptDrops(false);

    buildFrame();
}

TContentAnalyzeThread* MainWindow::contentAnalysis() const { return contentAnalysis_.data(); }

void MainWindow::createOtherWindows() {
    // In their order; they live as long as the main window.
    importsWindow_ = new ImportsWindow(this);
    exportsWindow_ = new ExportsWindow(this);
    aboutWindow_ = new AboutWindow(this);
    sectionFlagsWindow_ = new SectionFlagsWindow(this);
}

bool MainWindow::start(const QStringList& args) {
    // Steps 1 and 2: drops reach handleWindowMessage through event(); accepted since buildWindow.
    // Step 3: the first argument (the shell has already removed the quotes).
    const std::string path = args.isEmpty() ? std::string() : ToNativePath(args.first());

    // Steps 4 and 5: the two signature databases.
    db_ = LoadDatabases(blocks_, true);
    if (!db_.ok()) {
        ShowMessage(MsgKind::Error, QString::fromLatin1(db_.Error.c_str()), this);
        return false;
    }

    // Step 6: settings and frame style.
    int infoPage = readSettingsAndApplyStyle();

    // Step 7: an existing shell entry follows the program to where it runs now.
    refreshShellEntry();

    // Step 8: the command-line file.
    analyzeFile(path);

    // Step 9: the page to show.
    if (infoPage == 2 && !currentFile_.IsPE()) infoPage = 1;
    pages->setCurrentIndex(infoPage);
    return true;
}

void MainWindow::storeInfoPage(int page) {
    QString reason;
    reportSettingsWrite(Settings::WriteInfoPage(static_cast<std::uint32_t>(page), &reason), reason);
}

void MainWindow::analyzeFile(const std::string& path) {
    // 1. The analysis tabs start over.
    while (matchTabs->count() > 0) matchTabs->removeTab(0);
    matchTabs->addTab(QStringLiteral("Analyze the file first..."));

    // 2. No path, or no such file: a file loaded earlier stays open.
    currentFile_.FilePath = path;
    if (path.empty() || !IsExistingFile(path)) {
        // A name given on the command line or in the open dialog says why it
        // loads nothing, and no value of a former file stays behind.
        if (!path.empty()) {
            const QString shown = FromNativePath(path);
            ShowMessage(MsgKind::Error,
                        QFileInfo(shown).isDir() ? QStringLiteral("\"%1\" is a folder, not a file.").arg(shown)
                                                 : QStringLiteral("File \"%1\" does not exist.").arg(shown),
                        this);
            closeFile();
            clearExtensionPage();
            clearPePage();
        }
        fileNameEdit->setText(QStringLiteral("No file loaded"));
        clearContentPage();
        return;
    }

    // 3. to 8. Close the previous file, open and read the new one. Nothing
    // of the former file stays on the PE page, its OEP included.
    closeFile();
    clearPePage();
    MappedFile::OpenResult opened = MappedFile::open(path);
    if (opened.empty) {
        clearContentPage();
        ShowMessage(MsgKind::Warning, QString::fromLatin1(kEmptyFile), this);
        fileNameEdit->setText(QStringLiteral("No file loaded"));
        return;
    }
    if (!opened.file) {
        ShowMessage(MsgKind::Error,
                    QStringLiteral("The file \"%1\" could not be opened: %2")
                        .arg(FromNativePath(path), QString::fromLocal8Bit(opened.error.c_str())),
                    this);
        fileNameEdit->setText(QStringLiteral("No file loaded"));
        clearContentPage();
        return;
    }
    AnalysisOptions options;
    options.Crypto = &SystemCrypto();  // the PE details' hashes
    currentFile_.Analysis = AnalyzeOpenFile(opened, db_, options);
    currentFile_.View = std::move(opened.file);

    // 9. to 11.
    if (currentFile_.IsPE()) {
        pages->setTabText(2, QStringLiteral("PE Info"));
    } else {
        pages->setTabText(2, QStringLiteral("PE Info [Invalid PE]"));
        if (pages->shownPage() == 2) pages->setCurrentIndex(1);
    }
    pages->setEnabled(true);

    // 12. to 15.
    fillExtensionPage();
    fileNameEdit->setText(FromNativePath(path));
    fillContentPage();
    if (currentFile_.IsPE()) {
        fillPePage();
        showProcessedWith();
    }
    WarnIfFileChanged(currentFile_.View.get(), this);
}

void WarnIfFileChanged(const MappedFile* file, QWidget* parent) {
    if (!file || !file->changedWhileRead()) return;
    ShowMessage(MsgKind::Warning,
                QStringLiteral("The file \"%1\" was changed by another program while it was read, so what is shown "
                               "may not match its content. Open it again to analyse it as it is now.")
                    .arg(FromNativePath(file->path())),
                parent);
}

void MainWindow::closeFile() {
    // Workers that still read the old file keep their own reference to it.
    currentFile_.View.reset();
    currentFile_.Analysis.reset();
}

void MainWindow::clearContentPage() {
    sizeValue->clear();
    extensionValue->clear();
    createdValue->clear();
    accessedValue->clear();
    modifiedValue->clear();
    firstBytesHexEdit->clear();
    firstBytesTextEdit->clear();
    for (TPCheck* c :
         {binaryContentBox, textContentBox, archiveBox, readOnlyBox, systemBox, hiddenBox, temporaryBox, compressedBox})
        c->setChecked(false);
    while (matchTabs->count() > 0) matchTabs->removeTab(0);
    matchExtensionField->clear();
    matchTypeField->clear();
    matchUrlField->clear();
    pages->setEnabled(false);
}

void MainWindow::browse() {
    // 1. The dialog starts in the process's current folder.
    const QString startFolder = QDir::currentPath();
    std::optional<QString> chosen;
    if (openDialog_) {
        chosen = openDialog_(startFolder, dialogFileName_);
    } else {
        // The dialog keeps its state (history, sizes) in Qt's own shared
        // file in the user's configuration; it is pointed at a private
        // folder for its lifetime, so that nothing is written there.
        const DialogStateElsewhere privateState;
        QFileDialog dlg(this, QString(), startFolder);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (!dialogFileName_.isEmpty()) dlg.selectFile(dialogFileName_);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) chosen = dlg.selectedFiles().first();
    }
    if (!chosen) return;
    // Choosing a file makes its folder the current folder.
    const QString folder = QFileInfo(*chosen).absolutePath();
    if (QFileInfo(folder).isDir()) QDir::setCurrent(folder);
    openFile(*chosen);
}

void MainWindow::openFile(const QString& name) {
    dialogFileName_ = name;  // the dialog's next start
    fileNameEdit->setText(name);
    analyzeFile(ToNativePath(name));
    matchExtensionField->clear();
    matchTypeField->clear();
    matchUrlField->clear();
}

void MainWindow::showAbout() {
    if (aboutWindow_) aboutWindow_->exec();
}

void MainWindow::quit() { QApplication::quit(); }

void MainWindow::pageChangeRule(int newTab, bool& allowChange) {
    if (newTab == 2 && !currentFile_.IsPE()) {
        allowChange = false;
        return;
    }
    storeInfoPage(newTab);
}

bool MainWindow::handleWindowMessage(QEvent* message) {
    if (message->type() == QEvent::Drop) dropFiles(static_cast<QDropEvent*>(message));
    return false;  // every message goes on to the window's own handling
}

void MainWindow::dropFiles(QDropEvent* drop) {
    QStringList names;
    if (drop->mimeData())
        for (const QUrl& u : drop->mimeData()->urls())
            if (u.isLocalFile()) names << u.toLocalFile();
    drop->acceptProposedAction();
    dropFiles(names);
}

void MainWindow::dropFiles(const QStringList& names) {
    for (const QString& name : names) {
        if (!IsExistingFile(ToNativePath(name))) continue;  // folders and missing names are skipped
        openFile(name);
    }
}

bool MainWindow::event(QEvent* e) {
    handleWindowMessage(e);
    if (e->type() == QEvent::Drop) return true;
    return QMainWindow::event(e);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    // Only files can be analysed: a drag of web addresses alone is refused,
    // so the pointer says so before the button is released.
    if (!e->mimeData()) return;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) {
            e->acceptProposedAction();
            return;
        }
}

void MainWindow::dropEvent(QDropEvent*) {}

void MainWindow::contextMenuEvent(QContextMenuEvent* e) { contextMenu->popup(e->globalPos()); }

}  // namespace kx
