#pragma once
// JPG files by libjpeg and by hand over its headers, for the image reader's
// tests and benchmark: pictures in one scan or many, arithmetic or Huffman
// coded, and the hostile small files that claim 8192 x 8192 pictures in
// several scans. Also what reading one costs in memory and time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The grey level of sample `i` of a noisy picture: 128 with a noise of up to
// 8 either way.
uint8_t TestJpegNoise(size_t i);

// A JPG by libjpeg, grey or of three components at full resolution each,
// flat 128 or noisy in every sample (TestJpegNoise), in arithmetic coding
// (which the project's writer never makes) or Huffman coding, sequential (in
// one scan or one a component) or progressive (by libjpeg's own
// progression).
enum class ETestJpegScans { kOne, kProgressive, kOneAComponent };
std::vector<uint8_t> TestLibJpeg(uint32_t side, bool noisy, bool arithmetic, int components = 1,
                                 ETestJpegScans scans = ETestJpegScans::kOne);

// Sets the picture size in a JPG's frame header (any start-of-frame marker).
void TestClaimJpegSize(std::vector<uint8_t>& jpg, uint16_t width, uint16_t height);

// The offset of a JPG's first segment of `marker` (its 0xFF), or its size.
size_t TestJpegSegment(const std::vector<uint8_t>& jpg, uint8_t marker);

// The JPG with `bytes` bytes of `value` after the data of each of its first
// `count` scans.
std::vector<uint8_t> TestJpegWithPaddedScans(std::vector<uint8_t> jpg, int count, size_t bytes, uint8_t value);

// A progressive Huffman JPG of `side` x `side` (a multiple of 1024) and
// `components` components (1 or 3, at full resolution each) by hand over
// libjpeg's headers: one table of a one-bit code for a DC difference of
// zero, one of a one-bit code for a run of 2^14 or more empty blocks; a DC
// scan of every component that codes every block, then `acScans` scans of
// the AC band, a component each in turn, that each code every block as
// empty. The last of them names an undefined table with `badLast`, or holds
// only a few bytes with `shortLast`.
struct STestHandMadeJpeg {
  uint16_t side = 8192;
  int components = 1;
  int acScans = 1;
  bool badLast = false;
  bool shortLast = false;
};
std::vector<uint8_t> TestHandMadeProgressiveJpeg(const STestHandMadeJpeg& spec);

// Small files claiming pictures of 8192 x 8192 in several scans, each of
// which the reader refuses (with an error holding `error`) before the
// picture's coefficients or pixels exist: a progressive arithmetic grey
// picture of 131 KB and a three-component one of 393 KB whose first scans
// are padded (the decoder stops early in them); a Huffman grey and a
// three-component one of a whole DC scan, then a scan naming an undefined
// table; 2,000 repeated AC scans (391 KB), and the same with the last
// naming an undefined table.
struct STestJpegShape {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string error;
};
std::vector<STestJpegShape> TestHostileJpegShapes();

// What `run` costs: the heap's growth at its peak (every allocation of the
// process counted by the address sanitizer's hooks where it runs, `heap`
// true) or else the growth of the process's resident memory at its peak,
// and the wall-clock time it takes.
struct STestCost {
  uint64_t peakBytes = 0;
  double seconds = 0;
  bool heap = false;
};
STestCost TestMeasureCost(const std::function<void()>& run);
