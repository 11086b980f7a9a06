// A program over the tests' main that the main's own check runs (see
// TestMainCheck.cmake): a test that leaks, one that passes and one that fails.

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Out of the optimiser's sight, so that the blocks are allocated and lost.
void* volatile g_testMainLastBlock = nullptr;

TEST(TestMainLeaks, LosesBlocks) {
  for (int i = 0; i < 8; ++i) g_testMainLastBlock = std::malloc(48);
  g_testMainLastBlock = nullptr;
}

TEST(TestMainLeaks, Passes) { SUCCEED(); }

TEST(TestMainLeaks, Fails) { ADD_FAILURE() << "on purpose"; }
}  // namespace
