// Spoken lines come with maps and their MP3 files are outside data: the
// header reader finds a header and tag or refuses the file with the file
// stream's error, and the length it gives is a number, whatever the bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"
#include "base/FsException.h"
#include "base/Mp3Info.h"
#include "support/BaseTestMp3.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"plain", TestWriteMp3(600, "", kTestMp3Header)},
                  {"tagged", TestWriteMp3(600, "", kTestMp3Header, 40)},
                  {"tag-without-count", TestWriteMp3(600, "", kTestMp3Header, -1)},
                  {"after-junk", TestWriteMp3(700, std::string(100, '\x11'), kTestMp3Header, 7)},
                  {"mpeg2-mono", TestWriteMp3(400, "", 0xFFF380C0, 50)}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int file = ::memfd_create("mb2fuzzmp3", 0);
  if (file < 0 || ::ftruncate(file, 0) != 0 || ::pwrite(file, data, size, 0) != ssize_t(size)) return 0;
  SMp3Info info;
  try {
    if (Mp3ReadInfo("/proc/self/fd/" + std::to_string(file), info) == kMp3Ok) {
      volatile float seconds = Mp3GetDuration(info);
      volatile uint32_t rate = info.GetSampleRate() + info.GetBitrateFromHeader();
      (void)seconds;
      (void)rate;
    }
  } catch (const CFsException&) {
  }
  return 0;
}
