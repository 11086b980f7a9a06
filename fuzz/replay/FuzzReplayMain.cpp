// mb2_fuzz_seeds <Target> [folder or file...]: one fuzz target over its
// seeds, as libFuzzer runs a corpus once. The target's LLVMFuzzerInitialize
// gets the program's name, a fresh corpus folder and the given paths (targets
// that write their seeds at start write them into that folder); then the
// empty input and every file below the arguments it leaves (flags, "-x",
// passed over), in name order, each in a buffer of exactly its size so that
// the address sanitizer sees a read past its end. A crash, a failed check or
// a sanitizer report ends the program with the input's path as the last
// line printed; all passed: exit code 0.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "FuzzReplay.h"
#include "FuzzScratch.h"
#include "main/TestProcessorTime.h"

namespace {

struct SInput {
  std::string path;
  std::string bytes;
};

bool ReadInput(const std::filesystem::path& path, std::vector<SInput>& into) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  into.push_back({path.string(), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  return true;
}

// The files below a folder (any depth) in name order, or the file itself.
bool Collect(const std::filesystem::path& path, std::vector<SInput>& into) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return ReadInput(path, into);
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) return false;
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (!ReadInput(file, into)) return false;
  }
  return true;
}

int Run(const SFuzzReplayTarget& target, const std::vector<std::string>& given, const char* program) {
  // Absolute before the target starts: several change the working folder.
  std::vector<std::string> args = {program};
  const CFuzzScratch corpus(std::string(target.name) + "-seeds");
  args.push_back(corpus.Path().string());
  for (const std::string& path : given) args.push_back(std::filesystem::absolute(path).string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  char** argvp = argv.data();
  if (target.initialize) target.initialize(&argc, &argvp);
  std::vector<SInput> inputs;
  inputs.push_back({"(empty input)", {}});
  for (int i = 1; i < argc; ++i) {
    if (argvp[i][0] == '-') continue;
    if (!Collect(argvp[i], inputs)) {
      std::fprintf(stderr, "mb2_fuzz_seeds: cannot read %s\n", argvp[i]);
      return 2;
    }
  }
  for (const SInput& input : inputs) {
    std::printf("%s\n", input.path.c_str());
    std::fflush(stdout);
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[input.bytes.size()]);
    std::memcpy(copy.get(), input.bytes.data(), input.bytes.size());
    target.testOneInput(copy.get(), input.bytes.size());
  }
  std::printf("%s: %zu inputs passed\n", target.name, inputs.size());
  TestPrintProcessorTime();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mb2_fuzz_seeds <Target> [folder or file...]\n");
    return 2;
  }
  const SFuzzReplayTarget* end = kFuzzReplayTargets + kFuzzReplayTargetCount;
  const SFuzzReplayTarget* target = std::find_if(
      kFuzzReplayTargets, end, [&](const SFuzzReplayTarget& t) { return std::strcmp(t.name, argv[1]) == 0; });
  if (target == end) {
    std::fprintf(stderr, "mb2_fuzz_seeds: no fuzz target %s\n", argv[1]);
    return 2;
  }
  return Run(*target, std::vector<std::string>(argv + 2, argv + argc), argv[0]);
}
