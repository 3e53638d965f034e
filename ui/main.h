// TForm1: the main window. It holds the current file, runs the analyses in
// their fixed order and shows their results on three pages.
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
struct TCurrentFile {
    std::string FilePath;                     // the path asked for last (it may not exist)
    std::shared_ptr<const MappedFile> View;   // the open file (null after _CloseFile)
    std::optional<FileAnalysis> Analysis;     // the analysis of View
    bool IsPE() const { return Analysis && Analysis->Pe; }
    std::uint64_t FileSize() const { return View ? View->fileSize() : 0; }
    std::uint64_t MappedSize() const { return View ? View->mappedSize() : 0; }
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window. FormCreate must be called next; the window is shown
    // only if it succeeds.
    TForm1(const BlockStore& blocks, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up sequence. `args` are the command-line arguments after the
    // program name. False when a database block is missing (the error box
    // has been shown and the program must end with exit code 0).
    bool FormCreate(const QStringList& args);
    // Makes the viewers and the about window, which live as long as the
    // main window (after a successful start-up).
    void createOtherWindows();
    AboutWindow* aboutWindow() const { return aboutWindow_; }
    ImportsWindow* importsWindow() const { return importsWindow_; }
    ExportsWindow* exportsWindow() const { return exportsWindow_; }
    SectionFlagsWindow* sectionFlagsWindow() const { return sectionFlagsWindow_; }

    // --- the current file and its road ---
    TCurrentFile CurrentFile;
    // The signature databases, loaded in FormCreate and shared with the workers.
    Databases Db;

    // Opens `path` and shows its analysis on the pages (the path from the
    // command line, the open dialog and a drop).
    void AnalyzeProcedure(const std::string& path);
    void _CloseFile();
    void clear();

    // --- commands ---
    void Button1Click();  // Browse
    void OpenChosenFile(const QString& name);  // a file chosen or dropped
    void Button7Click();  // About
    void About1Click();
    void Quit1Click();
    void TabbedNotebook1Change(int NewTab, bool& AllowChange);
    bool NewWND(QEvent* message);
    void wmDrop(QDropEvent* drop);
    void wmDrop(const QStringList& names);

    // The open dialog: returns the chosen name, or nothing when cancelled.
    // Tests replace it.
    std::function<std::optional<QString>(const QString& startFolder, const QString& fileName)> OpenDialogHook;
    QString OpenDialog1FileName;  // kept from one use to the next

    // Stores the page the page rule let through as InfoPage.
    void StoreInfoPage(int page);

    // --- settings, frame style and shell entry (ui/main_frame.cpp) ---
    // Reads the settings, applies the frame style; returns the page to show.
    int ReadSettingsAndApplyStyle();
    // Points an existing shell entry at ExecutablePath and checks its box.
    void RefreshShellEntry();
    void NoCoolTitleBarMouseDown();
    void IntegrateIntoShellMouseDown();
    // The running program, as the shell entry names it (tests set another).
    QString ExecutablePath;
    // Reports a settings value that could not be stored; only the first
    // failure is shown.
    void SettingsWritten(bool ok, const QString& reason);
    TSkinnedFrame* Frame = nullptr;
    QLabel* Label34 = nullptr;

    // --- operations of the pages (each in its own source file) ---
    void ExtInfo();                              // page 0 and ExtensMemo
    // Page 0: the shown entry, the tab and link handlers.
    const ExtensionLookup& ExtensionInfo() const;
    void UpdateExtensionInfo(int index);
    void ExtsTabPagesChange();
    void ExtFunctionClick();
    void CompanyClick();
    void Populate_Content_Info();                // page 1, left half
    void Populate_PE_Main_Info();                // page 2
    void Processed_with();                       // page 2, packer name

    QLabel* SectionsTruncatedNote = nullptr;
    QLabel* ImageIssuesNote = nullptr;  // damage of the headers and at the entry point

    // --- page 2 commands ---
    void PEinfoINFO(QObject* sender);  // help for a caption or field of page 2
    void Button2Click();               // OEP help
    void Button5Click();               // OEP finder
    void ListView1Click();             // section flags of the selected section
    void Button3Click();               // View Imports
    void Button6Click();               // View Exports
    void Button9Click();               // starts the hardcore scan
    void Button10Click();              // its help text
    void StopHardcoreScan();           // ends a running scan without a result (window closing)
    QPointer<THardcoreScanThread> HardcoreScanThread;  // the running scan, if any
    void HardcoreScanFinished(THardcoreScanThread* worker);  // its result, on the main thread
    // --- page 1: the header and content analysis ---
    void Button11Click();           // starts an analysis (ignored while one runs)
    void Button12Click();           // its help text
    void TabbedNotebook2Change();   // shows the match of the selected tab
    void OfferExtensionFix();       // the rename question for the best match
    void HeaderURLClick();          // opens the shown web address
    void at_archMouseDown(TPCheck* sender, Qt::MouseButton button);  // display-only boxes
    void StopContentAnalysis();     // ends a running worker without results (window closing)
    void ContentAnalysisFinished(TContentAnalyzeThread* worker);  // its result, on the main thread
    void ShowHeaderAnalysis();      // the tabs of the current file's header analysis
    QPointer<TContentAnalyzeThread> ContentAnalyzeThread;  // the running analysis, if any

    // --- controls of the window ---
    QWidget* Panel1 = nullptr;
    QLineEdit* FileName = nullptr;
    QPushButton* Button1 = nullptr;
    TPCheck* IntegrateIntoShell = nullptr;
    TPCheck* NoCoolTitleBar = nullptr;
    QPushButton* Button7 = nullptr;
    TPageControl* TabbedNotebook1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Quit1 = nullptr;

    // Page 0, "Extension Info"
    QWidget* Page0 = nullptr;
    QTabBar* ExtsTabPages = nullptr;
    QFrame* Panel4 = nullptr;
    TMemo* extens = nullptr;
    TMemo* ExtFunction = nullptr;
    TMemo* FileClassification = nullptr;
    TMemo* Company = nullptr;
    TMemo* MIME = nullptr;
    TMemo* IdentifyingChrs = nullptr;
    TMemo* ProgramID = nullptr;
    TMemo* GeneralNotes = nullptr;

    // Page 1, "Content info"
    QWidget* Page1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* FileSizeEdit = nullptr;
    QLabel* ExtensMemo = nullptr;
    QLabel* created_memo = nullptr;
    QLabel* modified_memo = nullptr;
    QLabel* accessed_memo = nullptr;
    TPCheck* content_text = nullptr;
    TPCheck* content_binary = nullptr;
    QLineEdit* First16HEX = nullptr;
    QLineEdit* First16ASCII = nullptr;
    TPCheck* at_arch = nullptr;
    TPCheck* at_read = nullptr;
    TPCheck* at_sys = nullptr;
    TPCheck* at_hid = nullptr;
    TPCheck* at_tmp = nullptr;
    TPCheck* at_comp = nullptr;
    QPushButton* Button11 = nullptr;
    QPushButton* Button12 = nullptr;
    TPCheck* SkipFileContent_check = nullptr;
    QTabBar* TabbedNotebook2 = nullptr;
    QFrame* Panel3 = nullptr;
    TMemo* HeaderEXT = nullptr;
    TMemo* HeaderFileType = nullptr;
    TMemo* HeaderURL = nullptr;

    // Page 2, "PE Info"
    QWidget* Page2 = nullptr;
    TMemo* ProcessedWith = nullptr;
    TMemo* EntryPointRVA = nullptr;
    TMemo* EntryPointRAW = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button2 = nullptr;
    TMemo* OEPmemo = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    TMemo* ImageBaseMemo = nullptr;
    TMemo* SizeOfImageMemo = nullptr;
    TMemo* SizeOfHeadersMemo = nullptr;
    TMemo* FileAlignmentMemo = nullptr;
    TMemo* CheckSumMemo = nullptr;
    TMemo* SectionAlignmentMemo = nullptr;
    TMemo* NumberOfSectionsMemo = nullptr;
    TMemo* MZHeaderMemo = nullptr;
    TMemo* PEHeaderMemo = nullptr;
    TMemo* SectionStartMemo = nullptr;
    TMemo* OptionalHeaderMemo = nullptr;
    TMemo* DirectoriesStartMemo = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button3 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    // Every caption of page 2 by its text, for the help clicks.
    std::vector<TClickLabel*> PeCaptions;
    // The twelve header values of page 2, row by row (left and right column).
    struct HeaderFieldRow {
        TClickLabel* leftCaption;
        TMemo* leftMemo;
        TClickLabel* rightCaption;
        TMemo* rightMemo;
    };
    std::vector<HeaderFieldRow> HeaderFieldRows;
    // Places them for an image with 8-digit (PE32) or 16-digit (PE32+) addresses.
    void LayoutHeaderFields(bool pe32Plus);
    // The page's font for a value that fits its box, else the largest
    // narrow font that shows it whole.
    void FitValueFont(TMemo* memo) const;

protected:
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void BuildWindow();
    void BuildExtensionPage();
    void BuildContentPage();
    void BuildPePage();
    void BuildFrame();
    bool settingsFailureShown_ = false;
    const BlockStore& blocks_;
    ImportsWindow* importsWindow_ = nullptr;
    ExportsWindow* exportsWindow_ = nullptr;
    AboutWindow* aboutWindow_ = nullptr;
    SectionFlagsWindow* sectionFlagsWindow_ = nullptr;
};

extern TForm1* Form1;

// Warns when another program changed `file` while its bytes were read, so
// that results taken from it are not mistaken for its content. Nothing for
// a null file or an unchanged one.
void WarnIfFileChanged(const MappedFile* file, QWidget* parent);

}  // namespace kx
