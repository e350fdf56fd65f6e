// The about panel and the start-up sequence: find and read the section list, read and order
// every section, build the master list, run the first search, then enable the window.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <malloc.h>

#include <filesystem>

#include "MainU/found_model.h"
#include "MainU/pictures.h"
#include "MainU/tmf.h"
#include "glossary_files/glossary_files.h"
#include "glossary_files/load_messages.h"
#include "glossary_files/section_loader.h"
#include "platform/anchors.h"
#include "platform/app_services.h"
#include "platform/fonts.h"
#include "platform/qt_cp1250.h"

namespace {

const QString kLoadCaption = QString::fromUtf8(load_messages::LoadCaption);

// Told once the window is ready, for each file read as UTF-8 or UTF-16 that held characters
// that the code page lacks.
void AddReplacedNotice(QString& notice, const QString& file, size_t count) {
  if (count == 0) return;
  if (!notice.isEmpty()) notice += QLatin1Char('\n');
  notice += QStringLiteral(
                "V souboru '%1' byly znaky, které kódování Windows-1250 nezná, "
                "nahrazeny znakem \"?\" (počet nahrazených znaků: %2).")
                .arg(file)
                .arg(count);
}

// A file, not a folder, at `path`.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

}  // namespace

void TMF::BuildAboutPanel() {
  AboutPanel = new QFrame(this);
  AboutPanel->setObjectName(QStringLiteral("AboutPanel"));
  AboutPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  AboutPanel->setAutoFillBackground(true);
  // No anchors: the panel stays centred when the window is resized.
  Anchors->Place(AboutPanel, {26, 88, 293, 129}, 0, kClientDesign);

  AboutIPanel = new QFrame(AboutPanel);
  AboutIPanel->setObjectName(QStringLiteral("AboutIPanel"));
  AboutIPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  AboutIPanel->setAutoFillBackground(true);
  QPalette white = AboutIPanel->palette();
  white.setColor(QPalette::Window, Qt::white);
  AboutIPanel->setPalette(white);
  AboutIPanel->setGeometry(8, 8, 277, 113);

  Logo = new TImage(MakeLogo(), AboutIPanel);
  Logo->setObjectName(QStringLiteral("Logo"));
  Logo->setGeometry(2, 2, 273, 89);

  MsgLabel = new QLabel(AboutIPanel);
  MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
  MsgLabel->setTextFormat(Qt::PlainText);
  MsgLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  MsgLabel->setAutoFillBackground(true);
  MsgLabel->setFont(ArialFont(13));
  // A fixed size: a long text is cut at the label's edges instead of growing it.
  MsgLabel->setGeometry(1, 90, 275, 16);
  MsgLabel->setFixedSize(275, 16);
  MsgLabel->setText(QStringLiteral("Připravuji program"));
  MsgLabel->installEventFilter(this);
}

void TMF::StartStartTimer() {
  // The timer runs from the moment the window is created, not once its controls are built:
  // building them takes a good part of the wait.
  StartTimer = new QTimer(this);
  StartTimer->setObjectName(QStringLiteral("StartTimer"));
  StartTimer->setInterval(100);
  connect(StartTimer, &QTimer::timeout, this, [this] { StartTimerDo(); });
  StartTimer->start();
  PrefetchSections();
}

void TMF::FormCreate() {
  SetFrameBounds(CentredOnDesktop(kDesignWidth, kDesignHeight));
  setWindowTitle(QString::fromUtf8(kAppTitle));
  ApplySettings();
  Model->SetHeaderTexts(
      {QStringLiteral("Originál"), QStringLiteral("Překlad"), QStringLiteral("Sekce")});
}

void TMF::StartTimerDo() {
  // The first tick waits for the disabled window with its about panel to be painted (a few
  // ticks at most, in case the window is never exposed).
  if (!StartTimer || (!AboutPainted && ++TicksBeforePaint < 10)) return;
  StartTimer->stop();
  try {
    RunStartUp();
  } catch (const std::exception& e) {
    // The glossary is not loaded and the window can be neither used nor closed: tell the
    // user and end the program, without saving the settings.
    Services.ShowError(QString::fromUtf8(e.what()));
    Services.Terminate();
  }
}

void TMF::RunStartUp() {
  ShowProgress(QStringLiteral("Hledám seznamem souborů"), true);
  if (!FindSectionList()) {
    Services.Terminate();
    return;
  }
  ShowProgress(QString::fromUtf8(load_messages::ReadingFilesList), true);
  QString replaced;
  AddReplacedNotice(replaced, QStringLiteral("Files.list"),
                    ReadLines(Lists, FilesListPath(ProgramFolder), -1));
  if (Lists.empty()) {
    Services.MessageBox(QString::fromUtf8(load_messages::NoSections), kLoadCaption, TMsgButtons::Ok,
                        TMsgIcon::Error);
    Services.Terminate();
    return;
  }
  FillSectionList();
  LoadSections(replaced);
  ShowProgress(QStringLiteral("Vytvářím hlavní seznam překladů"), true);
  RebuildMaster();
  ShowProgress(QStringLiteral("Dokončuji přípravy"), false);
  // Text that the clipboard put into the box meanwhile takes the stored query's place.
  if (ForSearch->text().isEmpty()) SetQueryText(ReadStoredQuery(IniPath));
  SearchClick();
  EndStartUp();
  if (!replaced.isEmpty())
    Services.MessageBox(replaced, QString::fromUtf8(kAppTitle), TMsgButtons::Ok,
                        TMsgIcon::Information);
}

bool TMF::FindSectionList() {
  const std::string path = FilesListPath(ProgramFolder);
  if (FileExists(path)) return true;
  const TMsgResult answer =
      Services.MessageBox(QString::fromStdString(load_messages::NoFilesListQuestion()),
                          kLoadCaption, TMsgButtons::YesNo, TMsgIcon::Error);
  if (answer != TMsgResult::Yes) {
    Services.MessageBox(QString::fromUtf8(load_messages::NoFilesListEnd), kLoadCaption,
                        TMsgButtons::Ok, TMsgIcon::Error);
  } else if (CreateFilesList(TextsFolder(ProgramFolder))) {
    Services.MessageBox(QString::fromUtf8(load_messages::SubstituteWritten), kLoadCaption,
                        TMsgButtons::Ok, TMsgIcon::Information);
  } else {
    Services.MessageBox(QString::fromUtf8(load_messages::NoSubstitute), kLoadCaption,
                        TMsgButtons::Ok, TMsgIcon::Error);
  }
  return FileExists(path);
}

void TMF::FillSectionList() {
  // Kept for sections that a changed section list brings later: the file is read once.
  StoredStates = std::make_unique<TSectionStates>(IniPath);
  for (const TTLlist& section : Lists) AddSectionItem(section, StoredStates->Read(section.Name));
}

void TMF::AddSectionItem(const TTLlist& section, bool checked) {
  auto* item = new QListWidgetItem(Cp1250ToQString(section.Name + "    (" + section.Label + ")"),
                                   SearchWhere1);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TMF::PrefetchSections() {
  // The sections are read while the window waits for its first tick. The start-up sequence
  // reads the list again in its turn and uses this work only when the list is the same; a
  // failure here is left for that turn to meet and report.
  // Big blocks (the ordering's work arrays, a section's text while it is rewritten) go back to
  // the system when freed instead of staying in the workers' heaps: they would add to the
  // peak. A fixed threshold also keeps the C library from raising it as blocks are freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  try {
    const std::string list = FilesListPath(ProgramFolder);
    if (!FileExists(list)) return;
    TTLarray lists;
    ReadLines(lists, list, -1);
    if (!lists.empty())
      Loader = std::make_unique<TSectionLoader>(
          TSectionLoader::SectionSources(lists, TextsFolder(ProgramFolder)));
  } catch (const std::exception&) {
    Loader.reset();
  }
}

void TMF::LoadSections(QString& replaced) {
  std::vector<TSectionLoader::TSource> sources =
      TSectionLoader::SectionSources(Lists, TextsFolder(ProgramFolder));
  if (!Loader || Loader->Sources() != sources)
    Loader = std::make_unique<TSectionLoader>(std::move(sources));
  // Each section's progress texts, and its error, come in its own turn, whatever the workers
  // have done ahead; waiting for a worker holds no lock the workers need for long, and the
  // messages are handled between the waits as before.
  for (size_t j = 0; j < Lists.size(); ++j) {
    const QString name = Cp1250ToQString(Lists[j].Name);
    ShowProgress(QString::fromStdString(load_messages::ReadingSection(name.toStdString())), true);
    Loader->WaitRead(j);
    ShowProgress(QStringLiteral("Řadím soubor s překlady '") + name + QStringLiteral("'"), true);
    size_t count = 0;
    Lists[j].Items = Loader->Take(j, &count);
    AddReplacedNotice(replaced, Cp1250ToQString(Lists[j].FileName), count);
    Index.AddSection(j, Lists[j]);
  }
  Loader.reset();
  // Reading and ordering left free blocks behind that the process need not keep.
  malloc_trim(0);
}

void TMF::ShowProgress(const QString& text, bool handleMessages) {
  MsgLabel->setText(text);
  if (handleMessages) Services.ProcessMessages();
}

void TMF::EndStartUp() {
  // Its own tick is running: delete it once that has returned.
  StartTimer->deleteLater();
  StartTimer = nullptr;
  AboutPanel->hide();
  // The frame is known by now: the size limits become outer sizes.
  SetSizeLimits();
  // A maximised window stays maximised; the stored bounds are where it returns when restored
  // (Qt can't set the normal bounds of a maximised window itself).
  if (isMaximized())
    PendingNormalBounds = RestoreBounds;
  else
    SetFrameBounds(RestoreBounds);
  setEnabled(true);
  ForSearch->setFocus();
  StartWatching();
}
