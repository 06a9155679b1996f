// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>
#include "models/expert/dialogue.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/forms/testing/scripted_question_box.h"

namespace {

struct Question {
  const char* title;
  const char* text;
};

const Question kBurns{"Первый вопрос", "Вне пламени не горит?"};
const Question kThreads{"Второй вопрос", "Из расплава можно вытянуть нити?"};
const Question kStyrene{"Третий вопрос", "При горении ощущается запах стирола?"};

const Question kAcid{"Первый вопрос", "При взаимодействии с серной кислотой выделяется бурый газ?"};
// Same text as kAlkali1 below but another title, so the title check tells the two nodes apart.
const Question kAlkali{"Второй вопрос", "При взаимодействии со щелочью ощущается запах аммиака?"};
const Question kSalt{"Второй вопрос", "При взаимодействии с солью выпадает белый осадок?"};
const Question kAlkali1{"Третий вопрос", "При взаимодействии со щелочью ощущается запах аммиака?"};
const Question kLook{"Третий вопрос", "Розовые кристаллы?"};

// answers holds one letter per question, Y for yes and N for no, so it is as long as questions;
// line is the leaf those answers lead to.
struct Path {
  const char* program;
  const char* answers;
  std::vector<Question> questions;
  const char* line;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Path& p, std::ostream* os) { *os << p.program << " " << p.answers; }

// One row per leaf: five for plastics, six for fertilizers. A new leaf needs a row here, as
// nothing derives the rows from the trees.
const Path kPaths[] = {
    {"plasticid", "YY", {kBurns, kThreads}, "2.Поливинилхлорид"},
    {"plasticid", "YN", {kBurns, kThreads}, "5.Фенолформальдегидная пластмасса"},
    {"plasticid", "NY", {kBurns, kThreads}, "1.Полиэтилен"},
    {"plasticid", "NNY", {kBurns, kThreads, kStyrene}, "3.Полистирол"},
    {"plasticid", "NNN", {kBurns, kThreads, kStyrene}, "4.Полиметилметакрилат"},
    {"fertid", "YY", {kAcid, kAlkali}, "1. Аммиачная селитра"},
    {"fertid", "YN", {kAcid, kAlkali}, "2. Натриевая селитра"},
    {"fertid", "NYY", {kAcid, kSalt, kAlkali1}, "3. Сульфат аммония"},
    {"fertid", "NYN", {kAcid, kSalt, kAlkali1}, "4. Суперфосфат"},
    {"fertid", "NNY", {kAcid, kSalt, kLook}, "5. Сильвинит"},
    {"fertid", "NNN", {kAcid, kSalt, kLook}, "6. Калийная соль"},
};

class EveryPath : public ::testing::TestWithParam<Path> {};

TEST_P(EveryPath, AsksItsQuestionsAndGivesItsLine) {
  const Path& path = GetParam();
  const expert::Tree& tree =
      std::string(path.program) == "plasticid" ? expert::PlasticsTree() : expert::FertilizerTree();
  forms::testing::ScriptedQuestionBox box;
  box.Script(path.answers);
  EXPECT_EQ(expert::RunDialogue(tree, box), QString::fromUtf8(path.line));
  // No answer may be left over, so a run that stops too early fails even if its line is right.
  EXPECT_TRUE(box.ScriptUsedUp());
  // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(box.asked.size(), path.questions.size());
  for (size_t i = 0; i < box.asked.size(); ++i) {
    EXPECT_EQ(box.asked[i].title, QString::fromUtf8(path.questions[i].title)) << i;
    EXPECT_EQ(box.asked[i].message, QString::fromUtf8(path.questions[i].text)) << i;
    // The literal is used instead of kYesNoQuestion, so a changed constant fails here.
    EXPECT_EQ(box.asked[i].style, 36);
  }
}

INSTANTIATE_TEST_SUITE_P(BothTrees, EveryPath, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& param) {
                           // Test names may hold only letters, digits and underscores; this gives
                           // names such as "fertid_NYY", unique because the answers differ within
                           // a program.
                           return std::string(param.param.program) + "_" + param.param.answers;
                         });

TEST(Trees, NodesBearTheirNames) {
  std::vector<QString> plastics, fertilizers;
  for (const auto& n : expert::PlasticsTree().nodes) plastics.push_back(n.name);
  for (const auto& n : expert::FertilizerTree().nodes) fertilizers.push_back(n.name);
  // The order counts too, because branches refer to nodes by position.
  EXPECT_EQ(plastics, (std::vector<QString>{QString(), "Нити1", "Нити2", "Запах"}));
  EXPECT_EQ(fertilizers,
            (std::vector<QString>{QString(), "Щелочь", "Соль", "Щелочь1", "Внешний_вид"}));
}

TEST(ExpertModel, EachRunAddsOneLineInRunOrder) {
  forms::testing::ScriptedQuestionBox box;
  expert::ExpertModel model(expert::FertilizerTree(), box);
  // Read as NYY, NYY and YN: each Run starts at the root again and takes three, three and two
  // answers.
  box.Script("NYYNYYYN");
  EXPECT_EQ(model.Run(), QStringLiteral("3. Сульфат аммония"));
  EXPECT_EQ(model.Run(), QStringLiteral("3. Сульфат аммония"));
  EXPECT_EQ(model.Run(), QStringLiteral("2. Натриевая селитра"));
  EXPECT_EQ(model.Lines(), (QStringList{"3. Сульфат аммония", "3. Сульфат аммония", "2. Натриевая селитра"}));
}

TEST(RunDialogue, AnythingButYesTakesTheNoBranch) {
  struct OtherAnswer : forms::QuestionBox {
    int Ask(const QString&, const QString&, int) override { return 2; }  // e.g. a cancelled box
  } box;
  // The no branches lead through nodes 0, 2 and 3 to the last leaf.
  EXPECT_EQ(expert::RunDialogue(expert::PlasticsTree(), box), QStringLiteral("4.Полиметилметакрилат"));
}

TEST(RunDialogue, AMalformedTreeEndsWithoutALine) {
  expert::Tree loop{{{QString(), "t", "q", {0, {}}, {1, {}}}}};  // yes loops, no points nowhere
  forms::testing::ScriptedQuestionBox box;
  box.Script("YYYYYYYY");
  EXPECT_EQ(expert::RunDialogue(loop, box), QString());
  // The tree has one node, so one question uses up the limit although the box has more answers
  // ready.
  EXPECT_EQ(box.asked.size(), 1u);
  // Neither branch reaches a leaf, so the line is empty whatever this box answers.
  forms::testing::ScriptedQuestionBox no;
  EXPECT_EQ(expert::RunDialogue(loop, no), QString());
}

}  // namespace
