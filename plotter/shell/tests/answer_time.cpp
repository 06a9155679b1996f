// SPDX-License-Identifier: GPL-3.0-or-later
// answer-time WINDOW: sends the input steps read from standard input to an X
// client's window through the XTEST extension and prints, for each step, the
// milliseconds until the client has handled it and everything it caused.
//
// The client is asked with _NET_WM_PING, which a Qt window answers from its
// event loop: a ping sent after an input is answered only once the input's
// handlers have run. Pings go on every few milliseconds until the loop has
// answered promptly for a while, so paints and timers the input started
// count too; the answer time ends at the last slow reply.
//
// Steps, one a line (coordinates relative to the window):
//   key KEYS          a key with modifiers, as "ctrl+shift+End" or "BackSpace"
//   type TEXT         printable ASCII, a key at a time
//   move X Y          the pointer to X, Y
//   click X Y         a left click at X, Y; "rclick", "mclick", "dclick" alike
//   drag X1 Y1 X2 Y2  a left press at X1, Y1, moves, the release at X2, Y2
//   sleep MS          waits, measures nothing
//   # ...             a comment
// Output per measured step: "STEP<TAB>HANDLED<TAB>SETTLED", the milliseconds
// until the first reply and until the loop stayed idle ("<TAB>never idle"
// added when it did not within five seconds); then "slowest<TAB>MS<TAB>STEP"
// over the settled times.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPingGap = std::chrono::milliseconds(2);
constexpr auto kPrompt = std::chrono::milliseconds(4);      // a reply this quick finds the loop idle
constexpr auto kSettled = std::chrono::milliseconds(80);    // idle this long: the step is over
constexpr auto kGiveUp = std::chrono::milliseconds(15000);  // a client that does not answer
constexpr auto kBusyCap = std::chrono::milliseconds(5000);  // a client whose loop is never idle

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Session {
 public:
  Session(Display* display, Window window) : display_(display), window_(window) {
    root_ = DefaultRootWindow(display_);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    // The client sends its reply to the root window.
    XSelectInput(display_, root_, StructureNotifyMask);
    XSync(display_, False);
  }

  bool Run(const std::string& line, bool& measured) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    measured = true;
    if (verb.empty() || verb[0] == '#') {
      measured = false;
      return true;
    }
    if (verb == "sleep") {
      int ms = 0;
      in >> ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      measured = false;
      return true;
    }
    if (verb == "key") {
      std::string keys;
      in >> keys;
      return Key(keys);
    }
    if (verb == "type") {
      std::string text;
      std::getline(in >> std::ws, text);
      for (const char c : text) {
        if (!Char(c)) return false;
      }
      return true;
    }
    int x = 0, y = 0;
    if (verb == "move") {
      if (!(in >> x >> y)) return false;
      Move(x, y);
      return true;
    }
    if (verb == "click" || verb == "rclick" || verb == "mclick" || verb == "dclick") {
      if (!(in >> x >> y)) return false;
      const unsigned button = verb == "rclick" ? 3 : verb == "mclick" ? 2 : 1;
      Move(x, y);
      Button(button);
      if (verb == "dclick") Button(button);
      return true;
    }
    if (verb == "drag") {
      int x2 = 0, y2 = 0;
      if (!(in >> x >> y >> x2 >> y2)) return false;
      Move(x, y);
      XTestFakeButtonEvent(display_, 1, True, CurrentTime);
      for (int i = 1; i <= 4; ++i) Move(x + (x2 - x) * i / 4, y + (y2 - y) * i / 4);
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
      return true;
    }
    return false;
  }

  struct Answer {
    double handled = -1;  // until the first reply: the input's own handlers have run
    double settled = -1;  // until the last slow reply before the loop stayed idle
    bool idle = false;    // false: the loop never stayed idle within kBusyCap
  };
  Answer Settle(Clock::time_point start) {
    XSync(display_, False);
    Answer answer;
    Clock::time_point lastBusy{};
    Clock::time_point idleSince{};
    while (Clock::now() - start < kBusyCap) {
      const Clock::time_point sent = Clock::now();
      if (!Ping()) return Answer{};
      const Clock::time_point replied = Clock::now();
      if (answer.handled < 0) answer.handled = Ms(replied - start);
      if (lastBusy == Clock::time_point{} || replied - sent > kPrompt) {
        lastBusy = replied;
        idleSince = replied;
      } else if (replied - idleSince >= kSettled) {
        answer.idle = true;
        break;
      }
      std::this_thread::sleep_for(kPingGap);
    }
    answer.settled = Ms(lastBusy - start);
    return answer;
  }

 private:
  bool Ping() {
    const long serial = ++serial_;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping_);
    event.xclient.data.l[1] = serial;
    event.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XFlush(display_);
    const Clock::time_point deadline = Clock::now() + kGiveUp;
    while (Clock::now() < deadline) {
      while (XPending(display_) > 0) {
        XEvent reply;
        XNextEvent(display_, &reply);
        if (reply.type == ClientMessage && reply.xclient.message_type == protocols_ &&
            static_cast<Atom>(reply.xclient.data.l[0]) == ping_ && reply.xclient.data.l[1] == serial)
          return true;
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 50);
    }
    std::fprintf(stderr, "answer-time: no answer to a ping within %.0f ms\n", Ms(kGiveUp));
    return false;
  }

  void Move(int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window_, root_, x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display_, -1, rx, ry, CurrentTime);
    XFlush(display_);
  }

  void Button(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XFlush(display_);
  }

  bool Press(KeySym sym, std::vector<KeySym> modifiers) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) return false;
    // A symbol on the shifted level of its key needs Shift.
    if (XkbKeycodeToKeysym(display_, code, 0, 0) != sym && XkbKeycodeToKeysym(display_, code, 0, 1) == sym)
      modifiers.push_back(XK_Shift_L);
    for (const KeySym m : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *m), False, CurrentTime);
    XFlush(display_);
    return true;
  }

  bool Key(const std::string& keys) {
    std::vector<KeySym> modifiers;
    std::string rest = keys;
    for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
      const std::string name = rest.substr(0, plus);
      rest = rest.substr(plus + 1);
      if (name == "ctrl") modifiers.push_back(XK_Control_L);
      else if (name == "shift") modifiers.push_back(XK_Shift_L);
      else if (name == "alt") modifiers.push_back(XK_Alt_L);
      else return false;
    }
    const KeySym sym = XStringToKeysym(rest.c_str());
    return sym != NoSymbol && Press(sym, modifiers);
  }

  bool Char(char c) {
    const char name[2] = {c, '\0'};
    KeySym sym = XStringToKeysym(name);
    if (sym == NoSymbol) sym = static_cast<KeySym>(static_cast<unsigned char>(c));  // Latin-1 keysyms are the codes
    return Press(sym, {});
  }

  Display* display_;
  Window window_;
  Window root_ = 0;
  Atom protocols_ = 0;
  Atom ping_ = 0;
  long serial_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: answer-time WINDOW-ID < steps\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long window = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "answer-time: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "answer-time: cannot open the display\n");
    return 1;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "answer-time: the X server has no XTEST extension\n");
    return 1;
  }
  Session session(display, window);
  double slowest = -1;
  std::string slowestStep;
  std::string line;
  while (std::getline(std::cin, line)) {
    const Clock::time_point start = Clock::now();
    bool measured = false;
    if (!session.Run(line, measured)) {
      std::fprintf(stderr, "answer-time: cannot run the step: %s\n", line.c_str());
      return 2;
    }
    if (!measured) continue;
    const Session::Answer answer = session.Settle(start);
    if (answer.handled < 0) return 1;
    std::printf("%s\t%.1f\t%.1f%s\n", line.c_str(), answer.handled, answer.settled, answer.idle ? "" : "\tnever idle");
    std::fflush(stdout);
    if (answer.settled > slowest) {
      slowest = answer.settled;
      slowestStep = line;
    }
  }
  std::printf("slowest\t%.1f\t%s\n", slowest, slowestStep.c_str());
  XCloseDisplay(display);
  return 0;
}
