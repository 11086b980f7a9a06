#pragma once
// A scratch folder of one fuzz target, removed with everything in it when
// the object goes. It goes below $MB2_FUZZ_SCRATCH_DIR when that is set
// (tools/fuzz.sh points it at a folder in memory where the machine has one:
// on a busy disk a file written costs milliseconds, most of a small input's
// time), else below MB2_FUZZ_SCRATCH_DIR ("fuzz/scratch" of the build
// folder). Kept as a function-local static: the folder goes when the static
// is destroyed at exit, so nothing reads it after its own destruction (an
// exit handler registered while the static was still being built would run
// after it was destroyed).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class CFuzzScratch {
 public:
  explicit CFuzzScratch(const std::string& name) {
    const char* set = std::getenv("MB2_FUZZ_SCRATCH_DIR");
    const std::string base = set && *set ? set : MB2_FUZZ_SCRATCH_DIR;
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = base + "/" + name + ".XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "cannot create a scratch folder below %s\n", base.c_str());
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

// The input as a whole file, for readers that take a path.
inline void FuzzWriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
