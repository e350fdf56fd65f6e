#include "MainU/tmf.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "MainU/check_window.h"
#include "MainU/found_model.h"
#include "MainU/reload.h"
#include "platform/anchors.h"
#include "platform/app_services.h"
#include "platform/fonts.h"
#include "platform/frame_extents.h"
#include "platform_core/error_text.h"

TMF::TMF(std::string programFolder, TAppServices& services, std::string iniPath, QWidget* parent)
    : QWidget(parent),
      ProgramFolder(std::move(programFolder)),
      IniPath(iniPath.empty() ? ProgramFolder + "trelvana.ini" : std::move(iniPath)),
      Services(services) {
  StartStartTimer();
  BuildWindow();
  BuildResultGrid();
  BuildSettingsPanel();
  BuildAboutPanel();
  BuildSearchRow();
  BuildGridMenu();
  BuildHelpKey();
  BuildCheckStart();
  SetTabOrder();
  FormCreate();
  WMCreate();
}

TMF::~TMF() { WMDestroy(); }

const std::vector<uint32_t>& TMF::Found() const { return Model->Found(); }

void TMF::BuildWindow() {
  setObjectName(QStringLiteral("MF"));
  setWindowFlags(Qt::Window);
  setFont(WindowFont(11));
  setAutoFillBackground(true);
  // Disabled only while loading: the window then takes no input but looks as it will, with
  // its logo in colour, as a window disabled as a whole looks on Windows.
  QPalette look = palette();
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    look.setColor(QPalette::Disabled, r, look.color(QPalette::Active, r));
  }
  setPalette(look);
  resize(kDesignWidth, kDesignHeight);
  SetSizeLimits();
  // Disabled until the start-up sequence has loaded the glossary.
  setEnabled(false);
  Anchors = new TAnchorKeeper(this);
  Index.SetMaster(Master);
}

void TMF::SetTabOrder() {
  QWidget::setTabOrder(ForSearch, Search);
  QWidget::setTabOrder(Search, Settings);
  QWidget::setTabOrder(Settings, TheList);
  QWidget* panel[] = {SearchWhat1,  SearchWhat2, SearchHow1, SearchHow2,
                      SearchWhere1, ClipConn1,   ClipConn2,  SetOK};
  QWidget* previous = TheList;
  for (QWidget* w : panel) {
    QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void TMF::RunAsHandler(void (TMF::*handler)()) {
  RunGuarded([this, handler] { (this->*handler)(); });
}

bool TMF::RunGuarded(const std::function<void()>& handler) {
  if (!Unattended) return RunHandler(Services, handler);
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelvana: %s\n", ErrorBoxText(e.what()).c_str());
    return false;
  }
}

void TMF::closeEvent(QCloseEvent* event) {
  // While loading the window can't be closed through itself: a save now would store a
  // half-filled section list.
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  if (!FormCloseDone) {
    FormCloseDone = true;
    FormClose();
  }
  event->accept();
  // A check under way is abandoned, not waited for.
  for (TCheckWindow* window : CheckWindows()) window->close();
}

void TMF::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && PendingNormalBounds &&
      !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
    Settling.emplace();
    Settling->Bounds = *PendingNormalBounds;
    Settling->Margins = FrameMargins();
    PendingNormalBounds.reset();
    if (!SettleTimer) {
      SettleTimer = new QTimer(this);
      SettleTimer->setSingleShot(true);
      connect(SettleTimer, &QTimer::timeout, this, &TMF::SettleBounds);
    }
    SettleBounds();
  }
  QWidget::changeEvent(event);
}

void TMF::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  SettleBounds();
}

void TMF::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SettleBounds();
}

void TMF::SettleBounds() {
  // The window manager puts the normal frame around a restored window after the state has
  // changed, and a busy one can change the frame's margins after its last move or resize:
  // bounds set with the maximised frame's margins are set again once it has. A move with the
  // same margins after the window stood at its bounds is the user's, and stays.
  if (!Settling || isMaximized() || isFullScreen()) return;
  if (Settling->Until.hasExpired() || Settling->Tries <= 0) {
    Settling.reset();
    return;
  }
  const QMargins margins = FrameMargins();
  if (FrameBounds() == Settling->Bounds) {
    Settling->Reached = true;
  } else if (!Settling->Reached || margins != Settling->Margins) {
    --Settling->Tries;
    Settling->Margins = margins;
    SetFrameBounds(Settling->Bounds);
  }
  // A look once things are quiet, for a change that brings no move or resize.
  SettleTimer->start(100);
}

bool TMF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ForSearch && FileDragEvent(event)) return true;
  if (watched == ForSearch) {
    if (event->type() == QEvent::KeyPress) return ForSearchKeyPress(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::InputMethod)
      ForSearchInputMethod(static_cast<QInputMethodEvent*>(event));
    if (event->type() == QEvent::FocusIn) {
      // Focus that comes back with the window's activation is no entering of the box.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        RunAsHandler(&TMF::ForSearchEnter);
    }
  } else if (watched == TheList && event->type() == QEvent::KeyPress) {
    // Our copy takes the place of the view's own, which would copy the current cell on any of
    // the platform's copy keys (F16 too on X11).
    auto* key = static_cast<QKeyEvent*>(event);
    return GridMenuKey(key) || TheListKeyDown(key) || key->matches(QKeySequence::Copy);
  } else if (watched == SearchWhere1 && event->type() == QEvent::KeyPress) {
    // The check list copies nothing (the view's own copy would write the clipboard unmarked).
    return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
  } else if (watched == MsgLabel && event->type() == QEvent::Paint) {
    AboutPainted = true;
  }
  return QWidget::eventFilter(watched, event);
}

QMargins TMF::FrameMargins() const {
  // The window manager's frame as it is now: QWidget's copy lags behind a change of state
  // (a maximised window's frame has other margins).
  if (const auto extents = WindowFrameExtents(windowHandle())) return *extents;
  if (const QWindow* window = windowHandle(); window && window->handle())
    return window->frameMargins();
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

TRect TMF::FrameBounds() const {
  QRect r = geometry().marginsAdded(FrameMargins());
  if (!Services.CanPlaceWindows()) r.moveTopLeft(PlacedAt);
  return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

void TMF::SetFrameBounds(const TRect& bounds) {
  const QMargins frame = FrameMargins();
  const int width = std::max(0, bounds.Right - bounds.Left - frame.left() - frame.right());
  const int height = std::max(0, bounds.Bottom - bounds.Top - frame.top() - frame.bottom());
  // The client area inside the frame: Qt's move() would place the frame with Qt's own margins,
  // which lag behind a change of the frame. On Wayland the compositor places the window; the
  // stored Left and Top are kept as read.
  if (Services.CanPlaceWindows()) {
    setGeometry(bounds.Left + frame.left(), bounds.Top + frame.top(), width, height);
  } else {
    PlacedAt = {bounds.Left, bounds.Top};
    resize(width, height);
  }
}

TRect TMF::NormalFrameBounds() const {
  if (!isMaximized() && !isFullScreen()) return FrameBounds();
  if (PendingNormalBounds) return *PendingNormalBounds;
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  QRect normal = normalGeometry();
  if (!normal.isValid()) return FrameBounds();
  if (!Services.CanPlaceWindows())
    normal.moveTopLeft(PlacedAt + (client.topLeft() - frame.topLeft()));
  const int left = client.x() - frame.x();
  const int top = client.y() - frame.y();
  return {normal.x() - left, normal.y() - top,
          normal.x() + normal.width() + frame.right() - client.right(),
          normal.y() + normal.height() + frame.bottom() - client.bottom()};
}

TRect TMF::RestoreToNormal(int waitMs) {
  if (!isMaximized() && !isFullScreen()) return FrameBounds();
  const TRect guess = NormalFrameBounds();
  const bool pending = PendingNormalBounds.has_value();
  const QRect maximised = geometry();
  showNormal();
  // Bounds still to be applied are the normal bounds (changeEvent applies them).
  if (pending) return guess;
  // The window manager answers by a round trip, and may move the window before it sizes it:
  // wait for the normal state and size, then until the frame stands still for a moment.
  QDeadlineTimer deadline(waitMs);
  const auto settle = [&] {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QThread::msleep(2);
  };
  while (isMaximized() || geometry().size() == maximised.size()) {
    if (deadline.hasExpired()) return guess;
    settle();
  }
  TRect bounds = FrameBounds();
  for (QDeadlineTimer still(40); !still.hasExpired() && !deadline.hasExpired();) {
    settle();
    const TRect now = FrameBounds();
    if (now != bounds) {
      bounds = now;
      still.setRemainingTime(40);
    }
  }
  return bounds;
}

TRect TMF::DesktopRect() {
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) desktop |= screen->geometry();
  return {desktop.x(), desktop.y(), desktop.x() + desktop.width(), desktop.y() + desktop.height()};
}

TRect TMF::CentredOnDesktop(int width, int height) {
  const TRect desktop = DesktopRect();
  const int left = desktop.Left + (desktop.Right - desktop.Left - width) / 2;
  const int top = desktop.Top + (desktop.Bottom - desktop.Top - height) / 2;
  return {left, top, left + width, top + height};
}
