// The main window TMF: the search row and result grid, the about panel and start-up sequence,
// the settings panel, the stored settings and the clipboard link, one class in several files
// (search_view, startup, settings_panel, stored_settings, clipboard_link).
//
// The window is built disabled, with its about panel; building it applies the stored settings
// and joins the clipboard viewer chain. StartTimer then runs the start-up sequence, which loads
// the glossary from the program folder's Texts folder and enables the window, or tells the
// user why it cannot and ends the program through the services without saving. Closing the
// enabled window applies a shown settings panel and saves the settings file. Every handler
// that the user or the clipboard starts runs under RunHandler: an error ends that handler and
// is shown in the application's error box.
#pragma once

#include <QDeadlineTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "MainU/check_worker.h"
#include "glossary_files/section_loader.h"
#include "platform/clipboard_viewer_chain.h"
#include "search/search.h"
#include "settings_file/settings_file.h"

class QAction;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStyle;
class QTableView;
class QTimer;
class QUrl;
class TAnchorKeeper;
class TAppServices;
class TCheckWindow;
class TFoundModel;
class TImage;
struct TReloadState;
struct TReloadSwap;
struct TShownEntries;

// The main window's outer size as designed.
inline constexpr int kDesignWidth = 355;
inline constexpr int kDesignHeight = 330;

// The client area that the window's controls are placed in at the design size of 355 x 330.
inline constexpr QSize kClientDesign{347, 303};

// A restored window's bounds while they settle (TMF::SettleBounds).
struct TBoundsSettling {
  TRect Bounds;
  int Tries = 8;
  QMargins Margins;  // those the bounds were last set with
  bool Reached = false;
  QDeadlineTimer Until{2000};
};

class TMF : public QWidget, public TClipboardViewer {
  Q_OBJECT

 public:
  // Builds the window over `programFolder` (ends with "/"); `iniPath` is the settings file,
  // by default "trelvana.ini" in the program folder. `services` must outlive the window.
  TMF(std::string programFolder, TAppServices& services, std::string iniPath = {},
      QWidget* parent = nullptr);
  // Leaves the clipboard viewer chain.
  ~TMF() override;

  // Components, each with its name as object name. Search row and grid:
  QLabel* L1 = nullptr;
  QLineEdit* ForSearch = nullptr;
  QPushButton* Search = nullptr;
  QPushButton* Settings = nullptr;
  QTableView* TheList = nullptr;
  // About panel and the start-up timer (deleted when the start-up sequence ends):
  QFrame* AboutPanel = nullptr;
  QFrame* AboutIPanel = nullptr;
  TImage* Logo = nullptr;
  QLabel* MsgLabel = nullptr;
  QTimer* StartTimer = nullptr;
  // Settings panel:
  QFrame* SetP = nullptr;
  QFrame* SetIP = nullptr;
  QGroupBox* SearchWhat = nullptr;
  QCheckBox* SearchWhat1 = nullptr;
  QCheckBox* SearchWhat2 = nullptr;
  QGroupBox* SearchHow = nullptr;
  QRadioButton* SearchHow1 = nullptr;
  QRadioButton* SearchHow2 = nullptr;
  QGroupBox* SearchWhere = nullptr;
  QListWidget* SearchWhere1 = nullptr;
  QGroupBox* ClipConn = nullptr;
  QCheckBox* ClipConn1 = nullptr;
  QCheckBox* ClipConn2 = nullptr;
  QPushButton* SetOK = nullptr;
  QMenu* SWmenu = nullptr;
  QAction* SWMall = nullptr;
  QAction* SWMnone = nullptr;
  QAction* SWMinvert = nullptr;

  // The grid's context menu (section_menu.cpp).
  QMenu* GridMenu = nullptr;
  QAction* GridOpenSection = nullptr;
  QAction* GridHelp = nullptr;
  // Opens a section's file with the desktop's program for it (QDesktopServices::openUrl);
  // tests put a scripted one in its place.
  std::function<bool(const QUrl&)> SectionFileOpener;

  // All sections, filled by the start-up sequence; a reload replaces sections whole, on this
  // thread, after Master and the search index have been rebuilt over the new ones.
  TTLarray Lists;
  // The merged entries of the checked sections; refers into Lists.
  TMaster Master;
  // The term check (check_start.cpp): the grid menu's item, F7 and files dropped on the window
  // open a check window per file. What runs the checks; tests put a scripted one in its place.
  QAction* GridCheckFile = nullptr;
  TCheckFunction CheckFunction;
  // Asks for a translated file and checks it; the glossary's terms are indexed meanwhile.
  void CheckFileClick();
  // Copies and indexes the checked sections' terms ahead of a check, on a worker.
  void PrepareCheckGlossary();
  // Checks the file at `path` (UTF-8) in its own check window, opened or brought to the front
  // and run again; a folder or a file of another kind gets a box naming the kinds instead.
  void CheckFile(const QString& path);
  // The check windows open now.
  std::vector<TCheckWindow*> CheckWindows() const;
  // Searches `term` as "Hledej" does but never copies, and comes to the front.
  void ShowCheckedTerm(const QString& term);

  // The next window in the clipboard viewer chain, or null.
  TClipboardViewer* NextViewer = nullptr;
  // The window's normal bounds to restore (outer bounds, screen pixels).
  TRect RestoreBounds;

  // The result of the last search: positions in Master, one per grid row.
  const std::vector<uint32_t>& Found() const;

  // Search view (search_view.cpp).
  // Searches Master for the box's text and shows the result; copies each exact match's
  // translation when ClipConn2 is checked. Raises EClipboardError when a copy fails.
  void SearchClick();
  // A key typed into the box: Enter searches, Escape empties the box and searches, an accented
  // letter of the fold table goes in as its base letter. True when the key was taken here.
  // Searches run as handlers: an error is shown, not raised.
  bool ForSearchKeyPress(QKeyEvent* event);
  // Characters that an input method composed (dead keys) are typed ones: folds them as above.
  void ForSearchInputMethod(QInputMethodEvent* event);
  // The box's text changed: its font turns normal.
  void ForSearchChange();
  // Puts the translation of the grid's current row on the clipboard (empty without a row).
  void CopyTranslation();

  // Start-up (startup.cpp).
  // Centres the window, sets its caption, applies the stored settings, sets the header texts.
  void FormCreate();
  // The start-up sequence; runs once, at StartTimer's first tick after the window was painted.
  void StartTimerDo();

  // Live reload (reload.cpp). From the end of start-up on, the Texts folder, Files.list and
  // every section's file are watched; a file that changed and then stayed quiet for 300 ms is
  // read and ordered again on a worker thread and swapped in here (see reload.cpp).
  void StartWatching();
  // No reload is under way, waiting or about to settle.
  bool ReloadIdle() const;

  // The grid's context menu: opens the current row's section file.
  void GridOpenSectionClick();
  // F1 and the grid menu's "Nápověda (F1)" (help.cpp): opens the first of the services'
  // GuideFiles that exists; a box says where the guide would be when none does, or where it is
  // when no program opens it.
  void HelpClick();

  // Settings panel (settings_panel.cpp).
  // Shows the panel in place of the grid and fixes the window's size; a window smaller than
  // the design size first gets the panel's size, centred on the desktop. The bounds before
  // are kept in RestoreBounds.
  void SettingsClick();
  // Hides the panel, returns the window to RestoreBounds, builds the master list of the
  // checked sections again and searches the box's text in it.
  void SetOKClick();
  // The search box got the focus: a shown panel is applied as by SetOKClick.
  void ForSearchEnter();
  // An unchecked "search what" box checks the other one, so that one always stays checked.
  void SearchWhat1Click();
  void SearchWhat2Click();
  // The check list's menu: check every section, none, or turn each one over.
  void SWMallClick();
  void SWMnoneClick();
  void SWMinvertClick();

  // Closing (stored_settings.cpp): applies a shown panel, then saves the settings file.
  void FormClose();
  // Closes the window as its close button would, for a request that nobody is there to answer
  // boxes of (a termination signal): errors go to standard error. False when the save failed.
  bool CloseUnattended();
  // Saves the settings as a close would, without closing: a maximised window stays maximised
  // and a shown settings panel stays shown. Raises the save's error.
  void CommitData();

  // Clipboard link (clipboard_link.cpp).
  // Joins the clipboard viewer chain as its first viewer; NextViewer is the one before.
  void WMCreate();
  // The clipboard changed: while ClipConn1 is checked, another program's text is searched
  // (PasteAndSearch); the notice then goes on to NextViewer, also after an error, which is
  // shown in the error box.
  void WMDrawClipboard() override;
  // `leaving` leaves the chain with `next` after it: taken as NextViewer when it was ours,
  // else passed on.
  void WMChangeCBChain(TClipboardViewer* leaving, TClipboardViewer* next) override;
  // Leaves the viewer chain, joining NextViewer to the viewer before the window.
  void WMDestroy();
  // Makes the clipboard's text the query and searches; does nothing when it holds no text.
  void PasteAndSearch();
  // The grid's copy and paste keys, run as handlers. True when the key was one of them.
  bool TheListKeyDown(QKeyEvent* event);

  // The box's text in Windows-1250, and setting it (the box keeps it in lower case).
  std::string QueryText() const;
  void SetQueryText(const std::string& text);
  // The grid's current row as a row of the found list (the empty row is 0), or -1.
  int CurrentRow() const;
  // The window's outer bounds, and setting them. Where the platform cannot place windows, the
  // position is the one last given, kept but never applied; only the size is.
  TRect FrameBounds() const;
  void SetFrameBounds(const TRect& bounds);
  // The normal (not maximised) outer bounds, also while the window is maximised.
  TRect NormalFrameBounds() const;
  // Returns a maximised window to its normal state and gives its normal outer bounds, once
  // the window manager has given it its normal frame (waits at most `waitMs`).
  TRect RestoreToNormal(int waitMs = 2000);
  // The rectangle that bounds all screens.
  static TRect DesktopRect();
  // Outer bounds of `width` x `height` centred on DesktopRect.
  static TRect CentredOnDesktop(int width, int height);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class TWindowSettings;

  // The window manager's frame around the client area now.
  QMargins FrameMargins() const;

  // The window's parts, each with its components; the search row is the label "Hledej:", the
  // box and the two buttons above the grid.
  void BuildWindow();
  void BuildResultGrid();
  void BuildSettingsPanel();
  // The settings panel's groups: search options, sections, clipboard link.
  void BuildSearchGroups(QStyle* groupStyle);
  void BuildSectionGroup(QStyle* groupStyle);
  void BuildClipboardGroup(QStyle* groupStyle);
  void BuildAboutPanel();
  void BuildSearchRow();
  void SetTabOrder();

  // Runs the member `handler`, started by the user, a signal or the clipboard, under RunHandler.
  void RunAsHandler(void (TMF::*handler)());
  // RunHandler, or while closing unattended the same with the error on standard error.
  bool RunGuarded(const std::function<void()>& handler);

  // Start-up steps.
  // Starts StartTimer, and the sections' reading ahead of it, as the window is created.
  void StartStartTimer();
  void RunStartUp();
  bool FindSectionList();
  void FillSectionList();
  // Starts reading and ordering the sections on worker threads while the window waits.
  void PrefetchSections();
  // Reads and orders every section; appends to `replaced` a line for each file whose
  // characters Windows-1250 could not hold.
  void LoadSections(QString& replaced);
  void ShowProgress(const QString& text, bool handleMessages);
  void EndStartUp();

  // Term check steps.
  void BuildCheckStart();
  // Calls `ready` with CheckSource once it is copied, unless `context` is gone by then.
  void WhenCheckGlossaryReady(QObject* context,
                              std::function<void(std::shared_ptr<TCheckGlossarySource>)> ready);
  void CopyCheckGlossary();
  // Master changed: the check windows check again over it.
  void CheckedGlossaryChanged();
  // A drag or drop of files over the search box is taken as one over the window.
  bool FileDragEvent(QEvent* event);

  // Search view steps.
  // The search of SearchClick; copies exact matches only when `copy`.
  void Find(bool copy);
  void ShowEmptyRow();
  void MakeCurrent(int row);
  SearchOptions CurrentOptions() const;
  void SetSearchBold(bool bold);

  // Live reload steps.
  void WatchPaths();
  void FileSettled(const std::string& path);
  void ReloadStep();
  bool ReloadBlocked() const;
  void StartReload(const std::vector<std::string>& paths);
  void TakeSections();
  void ApplyReload();
  TShownEntries ShownEntries() const;
  void MoveInSections(TReloadSwap& swap);
  TMaster SwapMaster(TReloadSwap& swap);
  void ShowReloaded(const TShownEntries& shown, const TReloadSwap& swap);
  void AddSectionItem(const TTLlist& section, bool checked);

  // Grid menu steps.
  void BuildGridMenu();
  void BuildHelpKey();
  void ShowGridMenu(const QPoint& globalPos);
  bool GridMenuKey(QKeyEvent* event);

  // Settings panel steps.
  void RebuildMaster();
  void SetSizeLimits();

  // Applies the stored settings to the controls (a step of FormCreate).
  void ApplySettings();
  // Where windows cannot be placed (Wayland): gives the window its stored size before it is
  // first shown, fitted into the screen's free area.
  void FitStoredSize();
  // The stored bounds as read while the window keeps the size they were fitted to, else
  // `bounds`: a size that was only fitted to this screen is saved as it was read.
  TRect BoundsToStore(const TRect& bounds) const;
  // The settings to save, taken from the controls; returns a maximised window to its normal
  // state when `restoreMaximized`.
  TStoredSettings SettingsToSave(bool restoreMaximized = true);

  std::string ProgramFolder;
  std::string IniPath;
  TAppServices& Services;
  TAnchorKeeper* Anchors = nullptr;
  TFoundModel* Model = nullptr;
  TSearchIndex Index;
  // The check states that Master was last built from (the panel may show others meanwhile).
  std::vector<bool> MasterEnabled;
  // The stored section states as read at start-up, kept for sections that join later.
  std::unique_ptr<TSectionStates> StoredStates;
  std::unique_ptr<TReloadState> Reload;
  // Reads and orders the sections on worker threads, from the window's creation on.
  std::unique_ptr<TSectionLoader> Loader;
  // The checked sections' entries for the term check, copied from Master when first needed,
  // in parts between events; the checks that wait for it.
  std::shared_ptr<TCheckGlossarySource> CheckSource;
  bool CheckSourceCopied = false;
  QTimer* CheckCopyTimer = nullptr;
  std::vector<
      std::pair<QPointer<QObject>, std::function<void(std::shared_ptr<TCheckGlossarySource>)>>>
      CheckWaiting;
  // The bounds that a window maximised through the start-up sequence returns to.
  std::optional<TRect> PendingNormalBounds;
  // Those bounds, set again while the restored window settles: until it stands at them, and
  // after that whenever the window manager changes the frame's margins, for a short time.
  std::optional<TBoundsSettling> Settling;
  QTimer* SettleTimer = nullptr;
  void SettleBounds();
  // The position last given to SetFrameBounds, where windows cannot be placed.
  QPoint PlacedAt;
  // The stored bounds as read, and those FitStoredSize fitted them to (none: not fitted).
  std::optional<TRect> UnfittedBounds;
  TRect FittedBounds;
  bool AboutPainted = false;
  int TicksBeforePaint = 0;
  // FormClose has run (once per window: a second close event does not save again).
  bool FormCloseDone = false;
  bool Unattended = false;
  bool SaveFailed = false;
};
