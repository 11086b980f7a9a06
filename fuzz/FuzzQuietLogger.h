#pragma once
// The logger kept quiet for a fuzz target: it keeps its lines in a history
// (and, without a user folder, a pending list) that fills over the first
// thousands of lines; while it grows, inputs allocate more than they free,
// and libFuzzer then runs a leak check after each, most of an input's time.
// A rules file passing only errors of a module no one logs under keeps both
// empty; the lines are still formatted. Call at the top of the target,
// before anything logs:
//   FuzzQuietLogger("MyTarget");
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "base/DbgLogger.h"

inline constexpr const char* kFuzzQuietRules =
    "<config><log><rules><rule module=\"FUZZ\" warnlevel=\"ERROR\" output=\"CONSOLE\"/></rules></log></config>";

inline void FuzzQuietLogger(const std::string& target) {
  static const bool done = [&] {
    const CFuzzScratch scratch(target);
    std::ofstream(scratch.Path() / "logconfig.xml") << kFuzzQuietRules;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    CDbgLogger::Instance();
    std::filesystem::current_path(before);
    return true;
  }();
  (void)done;
}
