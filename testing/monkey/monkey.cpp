// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/monkey/monkey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>

namespace monkey {

namespace {

int IntFromEnvironment(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

// Characters a pupil's keyboard gives, and a few it does not.
const QString kAlphabet = QStringLiteral(
    "0123456789.,;+-*/^\\()<>= xXepisncogtlqrabhumvфывапролджэячсмитьбюЁё\t?!@#$%&_[]{}|~'\"`");

}  // namespace

std::uint32_t SeedFromEnvironment(std::uint32_t fallback) {
  bool ok = false;
  const uint value = qEnvironmentVariable("MONKEY_SEED").toUInt(&ok);
  return ok ? value : fallback;
}

int EventCountFromEnvironment(int fallback) { return IntFromEnvironment("MONKEY_EVENTS", fallback); }

EventBudget::EventBudget(int budgetMs) : budget_(budgetMs) {
  timer_.setInterval(100);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &EventBudget::Tick);
}

void EventBudget::Start() {
  clock_.start();
  timer_.start();
}

void EventBudget::Tick() {
  const auto gap = static_cast<int>(clock_.restart());
  const int late = gap - 100;
  if (late > longest_) {
    longest_ = late;
    longestWhat_ = current_;
  }
  if (late > budget_) overruns_.push_back(current_ + ": the event thread was busy for " + std::to_string(late) + " ms");
}

ModalCloser::ModalCloser(std::uint32_t seed) : random_(seed) {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, &ModalCloser::Poll);
  timer_.start();
  qApp->installEventFilter(this);
}

bool ModalCloser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->isModal()) {
      ++seen_;
      titles_.push_back(w->windowTitle());
    }
  }
  return false;
}

void ModalCloser::Poll() {
  // A popup menu (the menu bar's overflow button opens one) waits like a box.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    ++popups_;
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  // Clicks at random on what the window offers (a button, a link), then closes it.
  if (std::uniform_int_distribution<int>(0, 1)(random_) == 0) {
    std::vector<QWidget*> parts;
    for (QWidget* w : modal->findChildren<QWidget*>())
      if (w->isVisible() && w->isEnabled()) parts.push_back(w);
    if (!parts.empty()) {
      QWidget* w = parts[std::uniform_int_distribution<std::size_t>(0, parts.size() - 1)(random_)];
      QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
      return;
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}

Monkey::Monkey(QWidget& window, std::uint32_t seed) : window_(window), random_(seed) {}

int Monkey::Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

bool Monkey::Chance(double p) { return std::bernoulli_distribution(p)(random_); }

QString Monkey::RandomText(int maxLength) {
  // Mostly short texts; now and then one up to the full length.
  const int length = Chance(0.2) ? Uniform(0, maxLength) : Uniform(0, std::min(maxLength, 12));
  QString text;
  text.reserve(length);
  for (int i = 0; i < length; ++i) text += kAlphabet[Uniform(0, static_cast<int>(kAlphabet.size()) - 1)];
  return text;
}

// gcc names AddressSanitizer with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define MONKEY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MONKEY_UNDER_ASAN 1
#endif
#endif

int Monkey::LongestPaste() {
#if defined(MONKEY_UNDER_ASAN)
  return 32767;
#else
  return 100000;
#endif
}

QString Monkey::LongText() {
  const int length = Chance(0.2) ? Uniform(32767, LongestPaste()) : Uniform(1000, 32767);
  switch (Uniform(0, 2)) {
    case 0: return QString(length, QChar(u'9'));
    case 1: return QStringLiteral("1") + QString(length - 1, QChar(u'ж'));
    default: {
      QString text;
      text.reserve(length);
      for (int i = 0; i < length; ++i) text += kAlphabet[Uniform(0, static_cast<int>(kAlphabet.size()) - 1)];
      return text;
    }
  }
}

void Monkey::ClickButton() {
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* b : window_.findChildren<QAbstractButton*>())
    if (b->isVisibleTo(&window_) && b->isEnabled()) buttons.push_back(b);
  if (buttons.empty()) return;
  QAbstractButton* b = buttons[static_cast<std::size_t>(Uniform(0, static_cast<int>(buttons.size()) - 1))];
  const QPoint at(Uniform(0, std::max(0, b->width() - 1)), Uniform(0, std::max(0, b->height() - 1)));
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
  Count("click " + b->objectName().toStdString());
}

void Monkey::ClickAt(QWidget& target) {
  // Sometimes just outside the picture too: a press there must do no harm.
  const QPoint at(Uniform(-2, target.width() + 2), Uniform(-2, target.height() + 2));
  QTest::mouseClick(&target, Chance(0.9) ? Qt::LeftButton : Qt::RightButton, Qt::NoModifier, at);
  Count("click " + target.objectName().toStdString());
}

void Monkey::MoveOver(QWidget& target) {
  // Sent directly: the offscreen platform does not turn cursor moves into events.
  const QPointF at(Uniform(-2, target.width() + 2), Uniform(-2, target.height() + 2));
  QMouseEvent move(QEvent::MouseMove, at, target.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &move);
  Count("pointer move");
}

void Monkey::Keystrokes(QWidget& target, int count) {
  static const Qt::Key kSpecial[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,   Qt::Key_Right,
                                     Qt::Key_Home,      Qt::Key_End,    Qt::Key_Return, Qt::Key_Enter,
                                     Qt::Key_Escape,    Qt::Key_Tab,    Qt::Key_Space,  Qt::Key_Up,
                                     Qt::Key_Down,      Qt::Key_PageUp, Qt::Key_PageDown};
  target.setFocus();
  for (int i = 0; i < count; ++i) {
    if (Chance(0.7)) {
      const QString c(kAlphabet[Uniform(0, static_cast<int>(kAlphabet.size()) - 1)]);
      QTest::sendKeyEvent(QTest::Click, &target, Qt::Key_unknown, c, Qt::NoModifier);
    } else if (Chance(0.85)) {
      QTest::keyClick(&target, kSpecial[Uniform(0, static_cast<int>(std::size(kSpecial)) - 1)]);
    } else {
      static const Qt::Key kWithControl[] = {Qt::Key_A, Qt::Key_Z, Qt::Key_Y, Qt::Key_X, Qt::Key_C, Qt::Key_V};
      const Qt::Key key = kWithControl[Uniform(0, static_cast<int>(std::size(kWithControl)) - 1)];
      if (key == Qt::Key_V) {
        Paste(target, QApplication::clipboard()->text());  // what was copied or pasted last, by the same rules
      } else {
        QTest::keyClick(&target, key, Qt::ControlModifier);
      }
    }
  }
  Count("keystroke");
}

void Monkey::Paste(QWidget& target, const QString& text) {
  QApplication::clipboard()->setText(text);
  target.setFocus();
  auto* box = qobject_cast<QLineEdit*>(&target);
  if (QApplication::clipboard()->text() != text) {
    // A platform without a clipboard: the same text typed in at once.
    if (box) {
      box->insert(text);
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(&target, &commit);
    }
    Count("paste without clipboard");
    return;
  }
  // Over the whole text at random; always where the box would have to cut the
  // paste and the build is too slow for that (see LongText).
  const bool mustFit = box && LongestPaste() <= box->maxLength() &&
                       box->text().size() - box->selectedText().size() + text.size() > box->maxLength();
  if (mustFit || Chance(0.5)) QTest::keyClick(&target, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
  Count(text.size() > 1000 ? "long paste" : "paste");
}

void Monkey::ReplaceText(QWidget& target, const QString& text) {
  // Typed a key at a time, a long text would be thousands of events in one
  // step of the monkey; it is pasted over the whole text instead.
  if (text.size() > 200) {
    QApplication::clipboard()->setText(text);
    target.setFocus();
    QTest::keyClick(&target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    Count("long paste");
    return;
  }
  target.setFocus();
  QTest::keyClick(&target, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&target, Qt::Key_Delete);
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, &target, Qt::Key_unknown, QString(c), Qt::NoModifier);
  Count("typed text");
}

void Monkey::ChooseInCombo(const char* name) {
  auto* combo = window_.findChild<QComboBox*>(QString::fromLatin1(name));
  if (!combo) return;
  if (Chance(0.5)) {
    combo->setFocus();
    QTest::keyClick(combo, Chance(0.5) ? Qt::Key_Down : Qt::Key_Up);
  } else {
    combo->setCurrentIndex(Uniform(0, combo->count() - 1));
  }
  Count("choose item");
}

void Monkey::Resize() {
  const QSize size = Chance(0.3) ? QSize(Uniform(0, 60), Uniform(0, 60)) : QSize(Uniform(60, 1600), Uniform(60, 1200));
  window_.resize(size);
  Count("resize");
}

int Monkey::Events() const {
  int total = 0;
  for (const auto& [kind, n] : counts_) total += n;
  return total;
}

std::string Monkey::CountsText() const {
  // Clicks of every control summed up, so the line stays short.
  int clicks = 0;
  std::map<std::string, int> shown;
  for (const auto& [kind, n] : counts_) {
    if (kind.rfind("click ", 0) == 0) {
      clicks += n;
    } else {
      shown[kind] = n;
    }
  }
  std::string text = std::to_string(clicks) + " clicks";
  for (const auto& [kind, n] : shown) text += ", " + std::to_string(n) + " " + kind;
  return text;
}

void Monkey::ProcessEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Report(const std::string& name, const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  // Beside the test program, so a run by hand leaves nothing in the sources.
  const std::string folder = QCoreApplication::applicationDirPath().toStdString();
  std::ofstream(folder + "/" + name + ".summary") << line << '\n';
}

}  // namespace monkey
