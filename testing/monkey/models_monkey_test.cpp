// SPDX-License-Identifier: GPL-3.0-or-later
// A monkey test of each model program's window: random clicks on its
// controls and on pic1, keystrokes, pasted texts of up to 100 000 characters
// in every box, random window sizes, question boxes answered at random. It
// fails on a crash or sanitizer report (the process dies), on a question
// asked again and again in one run, on any real modal window, and on an
// event that keeps the event thread busy for more than a second.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QListWidget>
#include <functional>
#include <random>

#include "models/balltoss/balltoss_window.h"
#include "models/expert/expert_window.h"
#include "models/forms/picture_box.h"
#include "models/forms/question_box.h"
#include "models/forms/random_source.h"
#include "models/steering/steering_window.h"
#include "testing/monkey/monkey.h"

namespace {

constexpr std::uint32_t kSeed = 20261222;
// About 15 to 35 seconds each in the sanitizer build, run alone.
constexpr int kBalltossEvents = 16000;
constexpr int kSteeringEvents = 90000;
constexpr int kExpertEvents = 4500;
// A run of either tree asks two or three questions and appends one line;
// more questions per line is a box that comes back in a loop.
constexpr int kMostQuestionsPerRun = 3;

// Yes, No, or a number the real box never gives, at random.
class RandomQuestionBox : public forms::QuestionBox {
 public:
  explicit RandomQuestionBox(std::mt19937& random) : random_(random) {}
  int Ask(const QString&, const QString&, int) override {
    ++asked;
    static const int kAnswers[] = {kYes, kNo, kYes, kNo, 0, 2, -1};
    return kAnswers[std::uniform_int_distribution<int>(0, 6)(random_)];
  }
  int asked = 0;

 private:
  std::mt19937& random_;
};

class SeededRandom : public forms::RandomSource {
 public:
  explicit SeededRandom(std::uint32_t seed) : random_(seed) {}
  void ReseedFromClock() override {}
  double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

 private:
  std::mt19937 random_;
};

// Texts for the number boxes: numbers, near-numbers, huge and tiny values,
// and long pasted texts.
QString NumberText(monkey::Monkey& m) {
  static const char* const kTexts[] = {"18",   "35",      "30",     "1",     "0",      "-0",    "90",
                                       "1e308", "-1e308", "1e-320", "nan",   "inf",    "1,5",   "1.5.5",
                                       "  7",   "+",       "-",      "e5",    "3e",     "9e99999", "0,0001"};
  if (m.Chance(0.5)) return QString::fromLatin1(kTexts[m.Uniform(0, static_cast<int>(std::size(kTexts)) - 1)]);
  return m.RandomText(40);
}

// The labels a window writes hold only what the program writes there: a
// verdict, whole coordinates.
std::string BrokenInvariant(QWidget& window) {
  static const QRegularExpression kWhole(QStringLiteral("^(-?[0-9]+)?$"));
  static const QStringList kVerdicts{QString(), QStringLiteral("Недолет"), QStringLiteral("Перелет"),
                                     QStringLiteral("Попадание")};
  if (auto* lblM = window.findChild<QLabel*>(QStringLiteral("lblM")); lblM && !kVerdicts.contains(lblM->text()))
    return "lblM shows \"" + lblM->text().toStdString() + "\"";
  for (const char* name : {"lblX", "lblY"})
    if (auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        label && !kWhole.match(label->text()).hasMatch())
      return std::string(name) + " shows \"" + label->text().toStdString() + "\"";
  return {};
}

struct Program {
  const char* name;
  QWidget* window;
  int events;
  std::vector<QLineEdit*> boxes;
  RandomQuestionBox* questions = nullptr;  // the expert systems only
};

void RunMonkey(Program& p, std::uint32_t seed) {
  monkey::Monkey m(*p.window, seed);
  monkey::EventBudget budget;
  monkey::ModalCloser closer(seed);
  auto* pic1 = p.window->findChild<forms::PictureBox*>(QStringLiteral("pic1"));
  auto* lst1 = p.window->findChild<QListWidget*>(QStringLiteral("lst1"));
  p.window->show();
  m.ProcessEvents();
  budget.Start();

  const int events = monkey::EventCountFromEnvironment(p.events);
  for (int i = 0; i < events; ++i) {
    const int before = p.questions ? p.questions->asked : 0;
    const int linesBefore = lst1 ? lst1->count() : 0;
    const int pick = m.Uniform(0, 99);
    if (pick < 45) {
      m.ClickButton();
    } else if (pick < 55 && pic1) {
      m.ClickAt(*pic1);
    } else if (pick < 60 && lst1) {
      m.ClickAt(*lst1);
    } else if (pick < 75 && !p.boxes.empty()) {
      QLineEdit* box = p.boxes[static_cast<std::size_t>(m.Uniform(0, static_cast<int>(p.boxes.size()) - 1))];
      if (m.Chance(0.5)) m.ReplaceText(*box, NumberText(m));
      else m.Keystrokes(*box, m.Uniform(1, 8));
    } else if (pick < 80 && !p.boxes.empty()) {
      QLineEdit* box = p.boxes[static_cast<std::size_t>(m.Uniform(0, static_cast<int>(p.boxes.size()) - 1))];
      m.Paste(*box, m.Chance(0.1) ? m.LongText() : m.RandomText(200));
    } else if (pick < 90) {
      // Keys to whatever has the focus: Space and Return press a focused button.
      QWidget* focus = p.window->focusWidget() ? p.window->focusWidget() : p.window;
      m.Keystrokes(*focus, m.Uniform(1, 4));
    } else if (pick < 95) {
      m.Resize();
    } else {
      m.ClickAt(*p.window);
    }
    budget.SetCurrent("event " + std::to_string(i) + " of " + p.name + " (" + m.LastKind() + ")");
    m.ProcessEvents();
    const std::string broken = BrokenInvariant(*p.window);
    ASSERT_TRUE(broken.empty()) << p.name << ": " << broken << " after event " << i << ", seed " << seed;
    if (p.questions && lst1) {
      const int asked = p.questions->asked - before;
      const int runs = lst1->count() - linesBefore;
      ASSERT_LE(asked, kMostQuestionsPerRun * runs)
          << p.name << ": the question box came back in a loop at event " << i << ", seed " << seed;
    }
  }
  m.ProcessEvents();

  monkey::Report(std::string("monkey_") + p.name,
                 "monkey " + std::string(p.name) + ": seed " + std::to_string(seed) + ", " +
                     std::to_string(m.Events()) + " events (" + m.CountsText() + "; pastes up to " +
                     std::to_string(monkey::Monkey::LongestPaste()) + " characters), " +
                     std::to_string(p.questions ? p.questions->asked : 0) + " questions answered, longest event " +
                     std::to_string(std::max(0, budget.LongestGapMs())) + " ms over the 100 ms tick (" + budget.LongestWhat() + ")");
  EXPECT_TRUE(budget.Overruns().empty()) << budget.Overruns().front() << " (seed " << seed << ")";
  EXPECT_EQ(closer.Seen(), 0) << p.name << " opened a real modal window: "
                              << (closer.Titles().empty() ? "" : closer.Titles().front().toStdString());
  if (lst1 && p.questions) {
    EXPECT_GT(lst1->count(), 0) << "no run of the tree ever ended";
  }
}

std::vector<QLineEdit*> Boxes(QWidget& w, std::initializer_list<const char*> names) {
  std::vector<QLineEdit*> boxes;
  for (const char* name : names) {
    auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(box, nullptr) << name;
    if (box) boxes.push_back(box);
  }
  return boxes;
}

TEST(ModelsMonkey, Balltoss) {
  const std::uint32_t seed = monkey::SeedFromEnvironment(kSeed);
  balltoss::BallTossWindow window(QLocale::c());
  Program p{"balltoss", &window, kBalltossEvents, Boxes(window, {"txtV0", "txtA", "txtS", "txtH"})};
  RunMonkey(p, seed);
}

void RunSteering(steering::Variant variant, const char* name) {
  const std::uint32_t seed = monkey::SeedFromEnvironment(kSeed);
  SeededRandom random(seed);
  steering::SteeringWindow window(variant, random);
  Program p{name, &window, kSteeringEvents, {}};
  RunMonkey(p, seed);
}

TEST(ModelsMonkey, Closedloop) { RunSteering(steering::Variant::ClosedLoop, "closedloop"); }
TEST(ModelsMonkey, Openloop) { RunSteering(steering::Variant::OpenLoop, "openloop"); }

void RunExpert(expert::Program program, const char* name) {
  const std::uint32_t seed = monkey::SeedFromEnvironment(kSeed);
  std::mt19937 answers(seed ^ 0x5bd1e995u);
  RandomQuestionBox box(answers);
  expert::ExpertWindow window(program, box);
  Program p{name, &window, kExpertEvents, {}, &box};
  RunMonkey(p, seed);
}

TEST(ModelsMonkey, Plasticid) { RunExpert(expert::Program::Plastics, "plasticid"); }
TEST(ModelsMonkey, Fertid) { RunExpert(expert::Program::Fertilizers, "fertid"); }

}  // namespace
