// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "models/forms/question_box.h"

namespace expert {

// A branch leads to another node of the same tree or ends in an answer.
struct Branch {
  int node = -1;   // index into the tree's nodes, or -1 for a leaf
  QString answer;  // the leaf's line when node is -1
};

struct Node {
  QString name;  // empty for the root, which belongs to the button
  QString title;
  QString question;
  Branch yes;
  Branch no;
};

// A yes/no tree; the root is nodes[0].
struct Tree {
  std::vector<Node> nodes;
};

const Tree& PlasticsTree();
const Tree& FertilizerTree();

// One run of a tree from its root: asks until an answer is reached and gives
// the answer's line. A tree whose branches loop or point nowhere ends the run
// with an empty line instead of hanging.
QString RunDialogue(const Tree& tree, forms::QuestionBox& box);

// An expert system: one tree and the lines of all runs since it started.
class ExpertModel {
 public:
  ExpertModel(const Tree& tree, forms::QuestionBox& box) : tree_(tree), box_(box) {}

  // Runs the tree once and appends its answer; gives the appended line.
  QString Run();
  const QStringList& Lines() const { return lines_; }

 private:
  const Tree& tree_;
  forms::QuestionBox& box_;
  QStringList lines_;
};

}  // namespace expert
