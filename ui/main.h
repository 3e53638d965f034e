// The main window. It holds the current file, runs the analyses in their
// fixed order and shows their results on three pages.
#pragma once

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/PCheck.h"
#include "core/blocks.h"
#include "core/file_analysis.h"
#include "platform/os/mapped_file.h"
#include "ui/widgets.h"

class QDropEvent;

namespace kx {

class TSkinnedFrame;
class AboutWindow;
class ExportsWindow;
class ImportsWindow;
class SectionFlagsWindow;
class TContentAnalyzeThread;
class THardcoreScanThread;

// The file the window shows: the path asked for last, the open file and
// its analysis, which every page renders.
struct CurrentFile {
    std::string FilePath;                     // the path asked for last (it may not exist)
    std::shared_ptr<const MappedFile> View;   // the open file (null after closeFile)
    std::optional<FileAnalysis> Analysis;     // the analysis of View
    bool IsPE() const { return Analysis && Analysis->Pe; }
    std::uint64_t FileSize() const { return View ? View->fileSize() : 0; }
    std::uint64_t MappedSize() const { return View ? View->mappedSize() : 0; }
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window. start() must be called next; the window is shown
    // only if it succeeds.
    MainWindow(const BlockStore& blocks, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence. `args` are the command-line arguments after the
    // program name. False when a database block is missing (the error box
    // has been shown and the program must end with exit code 0).
    bool start(const QStringList& args);
    // Makes the viewers and the about window, which live as long as the
    // main window (after a successful start-up).
    void createOtherWindows();
    AboutWindow* aboutWindow() const { return aboutWindow_; }
    ImportsWindow* importsWindow() const { return importsWindow_; }
    ExportsWindow* exportsWindow() const { return exportsWindow_; }
    SectionFlagsWindow* sectionFlagsWindow() const { return sectionFlagsWindow_; }
    TSkinnedFrame* frame() const { return frame_; }

    // The file shown, its analysis, and the signature databases (loaded by
    // start() and shared with the workers).
    const CurrentFile& currentFile() const { return currentFile_; }
    const Databases& databases() const { return db_; }
    // Replaces the databases that the next analyses use (tests give broken ones).
    void replaceDatabases(Databases db) { db_ = std::move(db); }
    // The extension lookup of the current file (empty without one).
    const ExtensionLookup& extensionInfo() const;
    // The header and content analysis under way, if any.
    TContentAnalyzeThread* contentAnalysis() const;

    // Opens a file as the open dialog does, and the existing files of a drop
    // in turn (folders and missing names are skipped).
    void openFile(const QString& name);
    void dropFiles(const QStringList& names);

    // The open dialog: returns the chosen name, or nothing when cancelled.
    // Tests replace it. The name it offers is the one chosen or dropped last.
    using OpenDialog = std::function<std::optional<QString>(const QString& startFolder, const QString& fileName)>;
    void setOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
    const QString& dialogFileName() const { return dialogFileName_; }

    // The running program, as the shell entry names it (tests set another).
    void setExecutablePath(const QString& path) { executablePath_ = path; }

protected:
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void buildWindow();
    void buildExtensionPage();
    void buildContentPage();
    void buildPePage();
    void buildFrame();

    // --- the current file and its road ---
    // Opens `path` and shows its analysis on the pages (the path from the
    // command line, the open dialog and a drop).
    void analyzeFile(const std::string& path);
    void closeFile();
    void clearContentPage();

    // --- commands ---
    void browse();
    void showAbout();
    void quit();
    void pageChangeRule(int newTab, bool& allowChange);
    bool handleWindowMessage(QEvent* message);
    void dropFiles(QDropEvent* drop);
    // Stores the page the page rule let through as InfoPage.
    void storeInfoPage(int page);

    // --- settings, frame style and shell entry (ui/main_frame.cpp) ---
    // Reads the settings, applies the frame style; returns the page to show.
    int readSettingsAndApplyStyle();
    // Points an existing shell entry at executablePath_ and checks its box.
    void refreshShellEntry();
    void switchBorderStyle();
    void switchShellEntry();
    // Reports a settings value that could not be stored; only the first
    // failure is shown.
    void reportSettingsWrite(bool ok, const QString& reason);

    // --- page 0 (ui/main_extinfo.cpp) ---
    void fillExtensionPage();  // and extensionValue of page 1
    void clearExtensionPage();
    void showMeaning(int index);
    void meaningTabChanged();
    void openProgramLink();
    void openCompanyLink();

    // --- page 1 (ui/main_content.cpp) ---
    void fillContentPage();      // the left half and the attributes
    void startHeaderAnalysis();  // ignored while one runs
    void showAnalysisHelp();
    void matchTabChanged();                                          // shows the match of the selected tab
    void offerExtensionFix();                                        // the rename question for the best match
    void openMatchUrl();                                             // opens the shown web address
    void keepBoxUnchanged(TPCheck* sender, Qt::MouseButton button);  // display-only boxes
    void stopContentAnalysis();  // ends a running worker without results (window closing)
    void contentAnalysisFinished(TContentAnalyzeThread* worker);  // its result, on the main thread
    void showHeaderAnalysis();                                    // the tabs of the current file's header analysis

    // --- page 2 (ui/main_pe.cpp) ---
    void fillPePage();
    void clearPePage();                   // every value of the page, the OEP too
    void showProcessedWith();             // the packer name
    void showFieldHelp(QObject* sender);  // help for a caption or field
    void showOepHelp();
    void findOriginalEntryPoint();
    void showSectionFlags();  // of the selected section
    void viewImports();
    void viewExports();
    void startHardcoreScan();
    void showHardcoreHelp();
    void stopHardcoreScan();                                 // ends a running scan without a result (window closing)
    void hardcoreScanFinished(THardcoreScanThread* worker);  // its result, on the main thread
    // Places the header values for an image with 8-digit (PE32) or 16-digit
    // (PE32+) addresses.
    void layoutHeaderFields(bool pe32Plus);
    // The page's font for a value that fits its box, else the largest
    // narrow font that shows it whole.
    void fitValueFont(TMemo* memo) const;

    const BlockStore& blocks_;
    CurrentFile currentFile_;
    Databases db_;
    OpenDialog openDialog_;
    QString dialogFileName_;  // kept from one use to the next
    QString executablePath_;
    bool settingsFailureShown_ = false;
    QPointer<TContentAnalyzeThread> contentAnalysis_;  // the running analysis, if any
    QPointer<THardcoreScanThread> hardcoreScan_;       // the running scan, if any
    ImportsWindow* importsWindow_ = nullptr;
    ExportsWindow* exportsWindow_ = nullptr;
    AboutWindow* aboutWindow_ = nullptr;
    SectionFlagsWindow* sectionFlagsWindow_ = nullptr;
    TSkinnedFrame* frame_ = nullptr;

    // --- controls of the window (their object names are the same) ---
    QWidget* contentPanel = nullptr;
    QLineEdit* fileNameEdit = nullptr;
    QPushButton* browseButton = nullptr;
    TPCheck* shellEntryBox = nullptr;
    TPCheck* borderedLookBox = nullptr;
    QPushButton* aboutButton = nullptr;
    TPageControl* pages = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* aboutAction = nullptr;
    QAction* quitAction = nullptr;

    // Page 0, "Extension Info"
    QWidget* extensionPage = nullptr;
    QTabBar* meaningTabs = nullptr;
    QFrame* meaningPanel = nullptr;
    TMemo* extensionField = nullptr;
    TMemo* programField = nullptr;
    TMemo* classificationField = nullptr;
    TMemo* companyField = nullptr;
    TMemo* mimeField = nullptr;
    TMemo* identifyingCharsField = nullptr;
    TMemo* programIdField = nullptr;
    TMemo* notesField = nullptr;

    // Page 1, "Content info"
    QWidget* contentPage = nullptr;
    QFrame* factsPanel = nullptr;
    QLabel* sizeValue = nullptr;
    QLabel* extensionValue = nullptr;
    QLabel* createdValue = nullptr;
    QLabel* modifiedValue = nullptr;
    QLabel* accessedValue = nullptr;
    TPCheck* textContentBox = nullptr;
    TPCheck* binaryContentBox = nullptr;
    QLineEdit* firstBytesHexEdit = nullptr;
    QLineEdit* firstBytesTextEdit = nullptr;
    TPCheck* archiveBox = nullptr;
    TPCheck* readOnlyBox = nullptr;
    TPCheck* systemBox = nullptr;
    TPCheck* hiddenBox = nullptr;
    TPCheck* temporaryBox = nullptr;
    TPCheck* compressedBox = nullptr;
    QPushButton* analyzeHeaderButton = nullptr;
    QPushButton* analyzeHelpButton = nullptr;
    TPCheck* skipContentBox = nullptr;
    QTabBar* matchTabs = nullptr;
    QFrame* matchPanel = nullptr;
    TMemo* matchExtensionField = nullptr;
    TMemo* matchTypeField = nullptr;
    TMemo* matchUrlField = nullptr;

    // Page 2, "PE Info"
    QWidget* pePage = nullptr;
    TMemo* processedWithField = nullptr;
    TMemo* entryPointRvaField = nullptr;
    TMemo* entryPointRawField = nullptr;
    QPushButton* oepFinderButton = nullptr;
    QPushButton* oepHelpButton = nullptr;
    TMemo* oepField = nullptr;
    QPushButton* hardcoreScanButton = nullptr;
    QPushButton* hardcoreHelpButton = nullptr;
    TMemo* imageBaseField = nullptr;
    TMemo* sizeOfImageField = nullptr;
    TMemo* sizeOfHeadersField = nullptr;
    TMemo* fileAlignmentField = nullptr;
    TMemo* checkSumField = nullptr;
    TMemo* sectionAlignmentField = nullptr;
    TMemo* numberOfSectionsField = nullptr;
    TMemo* mzHeaderField = nullptr;
    TMemo* peHeaderField = nullptr;
    TMemo* sectionsStartField = nullptr;
    TMemo* optionalHeaderField = nullptr;
    TMemo* directoriesStartField = nullptr;
    QPushButton* viewExportsButton = nullptr;
    QPushButton* viewImportsButton = nullptr;
    QTreeWidget* directoryList = nullptr;
    QTreeWidget* sectionList = nullptr;
    QLabel* sectionsTruncatedNote = nullptr;
    QLabel* imageIssuesNote = nullptr;  // damage of the headers and at the entry point
    // Every caption of page 2, for the help clicks.
    std::vector<TClickLabel*> peCaptions;
    // The twelve header values of page 2, row by row (left and right column).
    struct HeaderFieldRow {
        TClickLabel* leftCaption;
        TMemo* leftMemo;
        TClickLabel* rightCaption;
        TMemo* rightMemo;
    };
    std::vector<HeaderFieldRow> headerFieldRows;
};

// Warns when another program changed `file` while its bytes were read, so
// that results taken from it are not mistaken for its content. Nothing for
// a null file or an unchanged one.
void WarnIfFileChanged(const MappedFile* file, QWidget* parent);

}  // namespace kx
