// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/expert/dialogue.h"

namespace expert {

namespace {

// The answer stays empty; RunDialogue reads it only when node is negative.
Branch To(int node) { return {node, {}}; }
Branch Leaf(const char* answer) { return {-1, QString::fromUtf8(answer)}; }

}  // namespace

// The numbers given to To() are positions in this list, so inserting or moving a node means
// renumbering the branches. No, No, Yes walks nodes 0, 2 and 3 and ends in "3.Полистирол".
const Tree& PlasticsTree() {
  // Built on the first call and kept until the program ends, so the reference that ExpertModel
  // stores stays valid.
  static const Tree tree{{
      {QString(), QStringLiteral("Первый вопрос"), QStringLiteral("Вне пламени не горит?"), To(1), To(2)},
      {QStringLiteral("Нити1"), QStringLiteral("Второй вопрос"), QStringLiteral("Из расплава можно вытянуть нити?"),
       Leaf("2.Поливинилхлорид"), Leaf("5.Фенолформальдегидная пластмасса")},
      {QStringLiteral("Нити2"), QStringLiteral("Второй вопрос"), QStringLiteral("Из расплава можно вытянуть нити?"),
       Leaf("1.Полиэтилен"), To(3)},
      {QStringLiteral("Запах"), QStringLiteral("Третий вопрос"), QStringLiteral("При горении ощущается запах стирола?"),
       Leaf("3.Полистирол"), Leaf("4.Полиметилметакрилат")},
  }};
  return tree;
}

// Nodes 1 and 3 put the same question but stay separate, because their leaves differ: Yes, Yes
// gives line "1." and No, Yes, Yes gives line "3.".
const Tree& FertilizerTree() {
  static const Tree tree{{
      {QString(), QStringLiteral("Первый вопрос"),
       QStringLiteral("При взаимодействии с серной кислотой выделяется бурый газ?"), To(1), To(2)},
      {QStringLiteral("Щелочь"), QStringLiteral("Второй вопрос"),
       QStringLiteral("При взаимодействии со щелочью ощущается запах аммиака?"), Leaf("1. Аммиачная селитра"),
       Leaf("2. Натриевая селитра")},
      {QStringLiteral("Соль"), QStringLiteral("Второй вопрос"),
       QStringLiteral("При взаимодействии с солью выпадает белый осадок?"), To(3), To(4)},
      {QStringLiteral("Щелочь1"), QStringLiteral("Третий вопрос"),
       QStringLiteral("При взаимодействии со щелочью ощущается запах аммиака?"), Leaf("3. Сульфат аммония"),
       Leaf("4. Суперфосфат")},
      {QStringLiteral("Внешний_вид"), QStringLiteral("Третий вопрос"), QStringLiteral("Розовые кристаллы?"),
       Leaf("5. Сильвинит"), Leaf("6. Калийная соль")},
  }};
  return tree;
}

QString RunDialogue(const Tree& tree, forms::QuestionBox& box) {
  int current = 0;
  // Each question moves one node on; more questions than nodes means a loop.
  for (size_t asked = 0; asked < tree.nodes.size(); ++asked) {
    if (current < 0 || static_cast<size_t>(current) >= tree.nodes.size()) return {};
    const Node& node = tree.nodes[static_cast<size_t>(current)];
    const int answer = box.Ask(node.question, node.title, forms::QuestionBox::kYesNoQuestion);
    // Only kYes takes the yes branch; any other value counts as no.
    const Branch& next = answer == forms::QuestionBox::kYes ? node.yes : node.no;
    if (next.node < 0) return next.answer;
    current = next.node;
  }
  // Also reached at once for an empty tree, which asks nothing.
  return {};
}

QString ExpertModel::Run() {
  QString line = RunDialogue(tree_, box_);
  // An empty line means no leaf was reached, so it is not stored; repeated answers are kept.
  if (!line.isEmpty()) lines_.append(line);
  return line;
}

}  // namespace expert
