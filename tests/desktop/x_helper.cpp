// x_helper: what the desktop tests need of the X server beyond xclip and xdotool.
//
//   x_helper find TITLE                    viewable windows titled TITLE: "id x y w h" per line
//   x_helper wait TITLE MS [X Y]           waits until such a window exists (at X,Y); prints it
//   x_helper close TITLE                   sends WM_DELETE_WINDOW to the largest such window, as
//                                          a window manager's close button does
//   x_helper close-kill TITLE PID US       close, then SIGKILL to PID US microseconds after the
//                                          close reached the server: a kill during the save
//   x_helper shot TITLE FILE.png           saves the largest such window as a PNG
//   x_helper own [--hint V] [--for MS] TEXT
//                                          owns the CLIPBOARD with TEXT (UTF-8), and with --hint
//                                          the target x-kde-passwordManagerHint = V; returns once
//                                          it owns it and serves it from a child until another
//                                          program takes it or MS milliseconds pass
//   x_helper frame TITLE                   the window manager's frame around the largest such
//                                          window (_NET_FRAME_EXTENTS): "x y w h"
//   x_helper wait-frame TITLE MS X Y W H   waits until that frame stands at X,Y sized W x H
//   x_helper maximize TITLE on|off         asks the window manager to maximise or restore it
//   x_helper owner                         the CLIPBOARD owner's window id (0 for none)
//   x_helper stamp                         the owner's TIMESTAMP: when it took the CLIPBOARD
//   x_helper time-copy TEXT EXPECTED MS    copies TEXT as another program, then polls the
//                                          CLIPBOARD until it holds EXPECTED; prints the time
//
// Exit status 0 on success, 1 when the thing waited for did not happen, 2 on misuse.
// Qt before Xlib: Xlib's macros (Status, None, Bool) would break Qt's headers.
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Windows of a program that is ending vanish while the tree is walked: such errors mean "not
// there any more", not a reason to end (Xlib's default handler would exit).
int IgnoreVanishedWindows(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable ||
      error->error_code == BadMatch)
    return 0;
  char text[256];
  XGetErrorText(error->display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "x_helper: X error: %s\n", text);
  std::exit(2);
}

struct TWindow {
  Window Id = 0;
  int X = 0, Y = 0, W = 0, H = 0;
};

class TX {
 public:
  TX() : Dpy(XOpenDisplay(nullptr)) {
    if (!Dpy) {
      std::fprintf(stderr, "x_helper: cannot open display\n");
      std::exit(2);
    }
    XSetErrorHandler(IgnoreVanishedWindows);
    Root = DefaultRootWindow(Dpy);
    Clipboard = Intern("CLIPBOARD");
    Targets = Intern("TARGETS");
    Utf8 = Intern("UTF8_STRING");
    Timestamp = Intern("TIMESTAMP");
    HintTarget = Intern("x-kde-passwordManagerHint");
    Property = Intern("X_HELPER_DATA");
    // Our own window: owner of what we copy, requestor of what we read.
    Self = XCreateSimpleWindow(Dpy, Root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(Dpy, Self, PropertyChangeMask);
  }
  ~TX() { XCloseDisplay(Dpy); }
  TX(const TX&) = delete;
  TX& operator=(const TX&) = delete;

  Atom Intern(const char* name) { return XInternAtom(Dpy, name, False); }

  std::string Title(Window w) {
    std::string title;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(Dpy, w, Intern("_NET_WM_NAME"), 0, 1024, False, Utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      title.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
      return title;
    }
    char* name = nullptr;
    if (XFetchName(Dpy, w, &name) && name) {
      title = name;
      XFree(name);
    }
    return title;
  }

  // Viewable windows titled `title`, anywhere in the tree.
  std::vector<TWindow> Find(const std::string& title) {
    std::vector<TWindow> found;
    Walk(Root, title, found);
    return found;
  }

  std::optional<TWindow> Largest(const std::string& title) {
    std::optional<TWindow> best;
    for (const TWindow& w : Find(title))
      if (!best || w.W * w.H > best->W * best->H) best = w;
    return best;
  }

  bool Close(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = Intern("WM_PROTOCOLS");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
    ev.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(Dpy, w, False, NoEventMask, &ev);
    XSync(Dpy, False);
    return sent != 0;
  }

  bool Shot(const TWindow& w, const char* file) {
    XImage* image = XGetImage(Dpy, w.Id, 0, 0, w.W, w.H, AllPlanes, ZPixmap);
    if (!image) return false;
    QImage out(w.W, w.H, QImage::Format_RGB32);
    for (int y = 0; y < w.H; ++y)
      for (int x = 0; x < w.W; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        out.setPixel(x, y,
                     qRgb(int((p & image->red_mask) >> Shift(image->red_mask)),
                          int((p & image->green_mask) >> Shift(image->green_mask)),
                          int((p & image->blue_mask) >> Shift(image->blue_mask))));
      }
    XDestroyImage(image);
    return out.save(QString::fromLocal8Bit(file), "PNG");
  }

  // The frame around `w`: its bounds grown by the window manager's _NET_FRAME_EXTENTS.
  TWindow Frame(const TWindow& w) {
    long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(Dpy, w.Id, Intern("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
      if (count == 4) std::memcpy(extents, data, sizeof extents);
      XFree(data);
    }
    return {w.Id, w.X - int(extents[0]), w.Y - int(extents[2]), w.W + int(extents[0] + extents[1]),
            w.H + int(extents[2] + extents[3])};
  }

  // Asks the window manager to add or remove both maximised states of `w`.
  bool Maximize(Window w, bool on) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = Intern("_NET_WM_STATE");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 1 : 0;
    ev.xclient.data.l[1] = static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
    ev.xclient.data.l[2] = static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_HORZ"));
    ev.xclient.data.l[3] = 1;  // a normal application's request
    const Status sent =
        XSendEvent(Dpy, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(Dpy, False);
    return sent != 0;
  }

  Window Owner() { return XGetSelectionOwner(Dpy, Clipboard); }

  bool OwnClipboard() {
    XSetSelectionOwner(Dpy, Clipboard, Self, CurrentTime);
    return Owner() == Self;
  }

  // Answers one request for what we own.
  void Serve(const XSelectionRequestEvent& req, const std::string& text,
             const std::optional<std::string>& hint) {
    XSelectionEvent ev{};
    ev.type = SelectionNotify;
    ev.display = req.display;
    ev.requestor = req.requestor;
    ev.selection = req.selection;
    ev.target = req.target;
    ev.time = req.time;
    ev.property = None;
    const Atom prop = req.property == None ? req.target : req.property;
    if (req.target == Targets) {
      std::vector<Atom> list = {Targets, Utf8};
      if (hint) list.push_back(HintTarget);
      XChangeProperty(Dpy, req.requestor, prop, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), int(list.size()));
      ev.property = prop;
    } else if (req.target == Utf8) {
      Put(req.requestor, prop, Utf8, text);
      ev.property = prop;
    } else if (hint && req.target == HintTarget) {
      Put(req.requestor, prop, HintTarget, *hint);
      ev.property = prop;
    }
    XSendEvent(Dpy, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&ev));
    XFlush(Dpy);
  }

  // Waits up to `ms` for an X event; false on timeout.
  bool WaitEvent(XEvent& ev, double ms) {
    const auto start = TClock::now();
    while (!XPending(Dpy)) {
      const double left = ms - MsSince(start);
      if (left <= 0) return false;
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(Dpy), &fds);
      timeval tv{0, static_cast<suseconds_t>(std::min(left, 100.0) * 1000)};
      select(ConnectionNumber(Dpy) + 1, &fds, nullptr, nullptr, &tv);
    }
    XNextEvent(Dpy, &ev);
    return true;
  }

  // The CLIPBOARD converted to `target`, or nothing when the owner refuses or is too slow.
  // While we own it, requests for it are answered with `serving`.
  std::optional<std::string> Read(Atom target, double ms) {
    XConvertSelection(Dpy, Clipboard, target, Property, Self, CurrentTime);
    XFlush(Dpy);
    const auto start = TClock::now();
    XEvent ev;
    while (WaitEvent(ev, ms - MsSince(start))) {
      if (ev.type != SelectionNotify || ev.xselection.requestor != Self) continue;
      if (ev.xselection.property == None) return std::nullopt;
      return TakeProperty();
    }
    return std::nullopt;
  }

  Display* Dpy;
  Window Root;
  Window Self;
  Atom Clipboard, Targets, Utf8, Timestamp, HintTarget, Property;

 private:
  static int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++s;
    }
    return s;
  }

  void Put(Window to, Atom prop, Atom type, const std::string& bytes) {
    XChangeProperty(Dpy, to, prop, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  }

  std::optional<std::string> TakeProperty() {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(Dpy, Self, Property, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
      return std::nullopt;
    std::string bytes;
    if (data) {
      bytes.assign(reinterpret_cast<char*>(data),
                   count * (format == 32 ? sizeof(long) : format / 8));
      XFree(data);
    }
    return bytes;
  }

  void Walk(Window w, const std::string& title, std::vector<TWindow>& found) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(Dpy, w, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(Dpy, children[i], &a) || a.map_state != IsViewable) continue;
      if (Title(children[i]) == title) {
        int x, y;
        Window child;
        XTranslateCoordinates(Dpy, children[i], Root, 0, 0, &x, &y, &child);
        found.push_back({children[i], x, y, a.width, a.height});
      }
      Walk(children[i], title, found);
    }
    if (children) XFree(children);
  }
};

void Print(const TWindow& w) {
  std::printf("%lu %d %d %d %d\n", static_cast<unsigned long>(w.Id), w.X, w.Y, w.W, w.H);
}

int Usage() {
  std::fprintf(stderr, "usage: see the head of x_helper.cpp\n");
  return 2;
}

int OwnCommand(TX& x, int argc, char** argv) {
  std::optional<std::string> hint;
  double forMs = 60000;
  int i = 2;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    if (!std::strcmp(argv[i], "--hint"))
      hint = argv[i + 1];
    else if (!std::strcmp(argv[i], "--for"))
      forMs = std::atof(argv[i + 1]);
    else
      return Usage();
  }
  if (i + 1 != argc) return Usage();
  const std::string text = argv[i];
  if (!x.OwnClipboard()) return 1;
  XFlush(x.Dpy);
  // Like xclip: the caller goes on once the copy is made, a child serves it.
  std::fflush(stdout);
  if (fork() != 0) _exit(0);
  const auto start = TClock::now();
  XEvent ev;
  while (MsSince(start) < forMs) {
    if (!x.WaitEvent(ev, forMs - MsSince(start))) break;
    if (ev.type == SelectionRequest) x.Serve(ev.xselectionrequest, text, hint);
    if (ev.type == SelectionClear) break;
  }
  return 0;
}

int TimeCopy(TX& x, const std::string& text, const std::string& expected, double ms) {
  if (!x.OwnClipboard()) return 1;
  XFlush(x.Dpy);
  const auto start = TClock::now();
  double lost = -1;
  XEvent ev;
  while (MsSince(start) < ms) {
    // Answer the program's read of our copy at once; look at the owner between events.
    if (x.WaitEvent(ev, 0.2)) {
      if (ev.type == SelectionRequest) x.Serve(ev.xselectionrequest, text, std::nullopt);
      continue;
    }
    if (x.Owner() == x.Self) continue;
    if (lost < 0) lost = MsSince(start);
    const std::optional<std::string> now = x.Read(x.Utf8, ms - MsSince(start));
    if (now && *now == expected) {
      std::printf("copy to translation on the clipboard: %.1f ms (owner changed after %.1f ms)\n",
                  MsSince(start), lost);
      return 0;
    }
  }
  std::fprintf(stderr, "x_helper: no \"%s\" on the clipboard within %.0f ms\n", expected.c_str(),
               ms);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  TX x;
  if (cmd == "find" && argc == 3) {
    const auto found = x.Find(argv[2]);
    for (const TWindow& w : found) Print(w);
    return found.empty() ? 1 : 0;
  }
  if (cmd == "wait" && (argc == 4 || argc == 6)) {
    const auto start = TClock::now();
    const double ms = std::atof(argv[3]);
    do {
      for (const TWindow& w : x.Find(argv[2]))
        if (argc == 4 || (w.X == std::atoi(argv[4]) && w.Y == std::atoi(argv[5]))) {
          Print(w);
          return 0;
        }
      usleep(10000);
    } while (MsSince(start) < ms);
    return 1;
  }
  if (cmd == "close" && argc == 3) {
    const auto w = x.Largest(argv[2]);
    return w && x.Close(w->Id) ? 0 : 1;
  }
  if (cmd == "close-kill" && argc == 5) {
    const auto w = x.Largest(argv[2]);
    if (!w || !x.Close(w->Id)) return 1;
    usleep(static_cast<useconds_t>(std::atoi(argv[4])));
    // A program whose save was quicker than the kill has ended (and may be reaped already).
    return kill(static_cast<pid_t>(std::atoi(argv[3])), SIGKILL) == 0 || errno == ESRCH ? 0 : 1;
  }
  if (cmd == "shot" && argc == 4) {
    const auto w = x.Largest(argv[2]);
    return w && x.Shot(*w, argv[3]) ? 0 : 1;
  }
  if (cmd == "frame" && argc == 3) {
    const auto w = x.Largest(argv[2]);
    if (!w) return 1;
    const TWindow f = x.Frame(*w);
    std::printf("%d %d %d %d\n", f.X, f.Y, f.W, f.H);
    return 0;
  }
  if (cmd == "wait-frame" && argc == 8) {
    const auto start = TClock::now();
    const int want[4] = {std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                         std::atoi(argv[7])};
    do {
      if (const auto w = x.Largest(argv[2])) {
        const TWindow f = x.Frame(*w);
        if (f.X == want[0] && f.Y == want[1] && f.W == want[2] && f.H == want[3]) return 0;
      }
      usleep(10000);
    } while (MsSince(start) < std::atof(argv[3]));
    return 1;
  }
  if (cmd == "maximize" && argc == 4) {
    const auto w = x.Largest(argv[2]);
    return w && x.Maximize(w->Id, !std::strcmp(argv[3], "on")) ? 0 : 1;
  }
  if (cmd == "own" && argc >= 3) return OwnCommand(x, argc, argv);
  if (cmd == "owner" && argc == 2) {
    std::printf("%lu\n", static_cast<unsigned long>(x.Owner()));
    return 0;
  }
  if (cmd == "stamp" && argc == 2) {
    const auto stamp = x.Read(x.Timestamp, 2000);
    if (!stamp || stamp->size() < sizeof(long)) return 1;
    long value;
    std::memcpy(&value, stamp->data(), sizeof value);
    std::printf("%lu\n", static_cast<unsigned long>(value) & 0xFFFFFFFFul);
    return 0;
  }
  if (cmd == "time-copy" && argc == 5) return TimeCopy(x, argv[2], argv[3], std::atof(argv[4]));
  return Usage();
}
