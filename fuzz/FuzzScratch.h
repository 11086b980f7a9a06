#pragma once
// A scratch folder of one fuzz target inside the build tree (below
// MB2_FUZZ_SCRATCH_DIR, "fuzz/scratch" of the build folder), removed with
// everything in it when the object goes. Kept as a function-local static:
// the folder goes when the static is destroyed at exit, so nothing reads it
// after its own destruction (an exit handler registered while the static was
// still being built would run after it was destroyed).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class CFuzzScratch {
 public:
  explicit CFuzzScratch(const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(MB2_FUZZ_SCRATCH_DIR, ec);
    std::string pattern = std::string(MB2_FUZZ_SCRATCH_DIR) + "/" + name + ".XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "cannot create a scratch folder below %s\n", MB2_FUZZ_SCRATCH_DIR);
      std::abort();
    }
    m_path = pattern;
  }
  ~CFuzzScratch() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  CFuzzScratch(const CFuzzScratch&) = delete;
  CFuzzScratch& operator=(const CFuzzScratch&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};
