// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace monkey {

// The seed printed at the start: MONKEY_SEED when set, else the fixed default,
// so a failing run is repeated exactly by setting it.
std::uint32_t SeedFromEnvironment(std::uint32_t fallback);
// MONKEY_EVENTS when set, else the given count.
int EventCountFromEnvironment(int fallback);

// Fails a run when one event keeps the event thread busy for longer than the
// budget: a timer that should fire every 100 ms and comes late.
class EventBudget : public QObject {
  Q_OBJECT

 public:
  explicit EventBudget(int budgetMs = 1000);
  void Start();
  // What runs now, named in the failure.
  void SetCurrent(std::string what) { current_ = std::move(what); }
  int LongestGapMs() const { return longest_; }
  const std::string& LongestWhat() const { return longestWhat_; }
  const std::vector<std::string>& Overruns() const { return overruns_; }

 private:
  void Tick();

  QTimer timer_;
  QElapsedTimer clock_;
  int budget_;
  int longest_ = 0;
  std::string current_;
  std::string longestWhat_;
  std::vector<std::string> overruns_;
};

// Closes every modal window the program opens for real (not through a fake),
// after clicking a few of its parts at random; each one is counted. Popup
// menus are closed as well.
class ModalCloser : public QObject {
  Q_OBJECT

 public:
  // Its own random numbers: when it runs depends on timing, so it must not
  // draw from the monkey's and change what the seed repeats.
  explicit ModalCloser(std::uint32_t seed);
  int Seen() const { return seen_; }
  int Popups() const { return popups_; }
  const std::vector<QString>& Titles() const { return titles_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Poll();

  QTimer timer_;
  std::mt19937 random_;
  int seen_ = 0;
  int popups_ = 0;
  std::vector<QString> titles_;
};

// Random input on a window: clicks on controls and on a picture, keystrokes,
// pasted texts, window sizes.
class Monkey {
 public:
  Monkey(QWidget& window, std::uint32_t seed);

  int Uniform(int lo, int hi);  // inclusive
  bool Chance(double p);

  // A text of random characters (Latin, Cyrillic, digits, signs, blanks) of
  // length up to maxLength, often much shorter.
  QString RandomText(int maxLength);
  // A text for a long paste: 1 000 to 100 000 characters, digits or letters,
  // mostly within a text box's 32 767. Where a paste does not fit, Qt cuts it
  // down with one copy of the text per character kept: 0.1 s in a plain
  // build, one to two seconds under the sanitizers. So the sanitizer build
  // pastes only what the box holds, over its whole text, and the plain build
  // the full length anywhere.
  QString LongText();
  static int LongestPaste();

  // Actions; each counts itself under its kind.
  void ClickButton();                        // a visible, enabled button
  void ClickAt(QWidget& target);             // a random point of a picture
  void MoveOver(QWidget& target);            // a pointer move inside it
  void Keystrokes(QWidget& target, int count);
  void Paste(QWidget& target, const QString& text);
  void ReplaceText(QWidget& target, const QString& text);  // select all, then type over
  void ChooseInCombo(const char* name);
  void Resize();                             // random size, very small ones included

  void Count(const std::string& kind) {
    ++counts_[kind];
    last_ = kind;
  }
  const std::string& LastKind() const { return last_; }
  int Events() const;
  std::string CountsText() const;
  void ProcessEvents();

 private:
  QWidget& window_;
  std::mt19937 random_;
  std::map<std::string, int> counts_;
  std::string last_;
};

// Writes the summary line to standard output and to <name>.summary beside
// the test program, for the test log.
void Report(const std::string& name, const std::string& line);

}  // namespace monkey
