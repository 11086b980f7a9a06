#pragma once
// The fuzz targets linked into one program of the sanitizer build, each
// under its own name (the build renames every target's LLVMFuzzerTestOneInput
// and LLVMFuzzerInitialize), so that the test run takes every target over its
// seeds without clang or libFuzzer.
#include <cstddef>
#include <cstdint>

struct SFuzzReplayTarget {
  const char* name;
  int (*testOneInput)(const uint8_t* data, size_t size);
  int (*initialize)(int* argc, char*** argv);  // null: the target has none
};

// Made by the build: one entry per fuzz/<Name>.cpp.
extern const SFuzzReplayTarget kFuzzReplayTargets[];
extern const size_t kFuzzReplayTargetCount;
