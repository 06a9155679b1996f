// SPDX-License-Identifier: GPL-3.0-or-later
// Twenty million random triples, compiled form against the text stages. It
// takes a while, so it runs only when BUNDLE_LONG_TESTS is set (the "long" label).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "plotter/formula/tests/compiled_differential.h"

namespace plotter {
namespace {

TEST(CompiledFormulaLong, AgreesWithTheStagesOnTwentyMillionTriples) {
  if (std::getenv("BUNDLE_LONG_TESTS") == nullptr) GTEST_SKIP() << "set BUNDLE_LONG_TESTS=1";
  // Another seed than the regular suite's, so the two runs do not overlap.
  const testing::DifferentialRun run = testing::CompareRandomTriples(7151, 20000000);
  ASSERT_FALSE(run.mismatch) << *run.mismatch;
  std::printf("%s\n", testing::Summary(run.stats).c_str());
}

}  // namespace
}  // namespace plotter
