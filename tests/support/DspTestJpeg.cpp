/*
 * Makes JPEG data that is costly or faulty to decode, and measures what a piece of work costs in
 * time and memory. TestLibJpeg encodes small valid pictures; the other builders edit their bytes
 * or write scans by hand, so that a short file can declare a huge picture. TestHostileJpegShapes
 * collects the combinations. TestMeasureCost runs a callback and takes the peak either from heap
 * hooks or from /proc. The hook counters are global and reset for each measurement, so
 * measurements must not overlap.
 */
#include "support/DspTestJpeg.h"

// jpeglib.h needs size_t and FILE first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>

// Depends on the index alone and stays within 120 to 136, so the noise is repeatable.
uint8_t TestJpegNoise(size_t i) { return static_cast<uint8_t>(120 + (i * 2654435761u >> 13) % 17); }

std::vector<uint8_t> TestLibJpeg(uint32_t side, bool noisy, bool arithmetic, int components, ETestJpegScans scans) {
  jpeg_compress_struct info;
  jpeg_error_mgr jerr;
  // The error manager has to be in place before jpeg_create_compress, which can already report
  // errors. The standard one ends the process on a fatal error.
  info.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long bytes = 0;
  jpeg_mem_dest(&info, &buffer, &bytes);
  info.image_width = info.image_height = side;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // Must follow jpeg_set_defaults, which fills comp_info. Factors of 1 turn off chroma
  // subsampling, so all components have equally many blocks.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  info.arith_code = arithmetic ? TRUE : FALSE;
  if (scans == ETestJpegScans::kProgressive) jpeg_simple_progression(&info);
  // info.scan_info points into this array, so it has to live until compression is finished.
  jpeg_scan_info apart[3];
  for (int c = 0; c < 3; ++c) apart[c] = {1, {c}, 0, 63, 0, 0};
  if (scans == ETestJpegScans::kOneAComponent) {
    info.scan_info = apart;
    info.num_scans = components;
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t{side} * components, 128);
  while (info.next_scanline < info.image_height) {
    for (size_t x = 0; noisy && x < row.size(); ++x) row[x] = TestJpegNoise(size_t{info.next_scanline} * row.size() + x);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  // libjpeg sets buffer and bytes when the compression finishes, so the copy comes after that. The
  // buffer remains the caller's to free.
  std::vector<uint8_t> out(buffer, buffer + bytes);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

void TestClaimJpegSize(std::vector<uint8_t>& jpg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 8 < jpg.size(); ++i) {
    // Looks for the first frame header: baseline, progressive or either arithmetic variant. Height
    // and then width follow the marker, a 2-byte length and a precision byte. The coded data is
    // left alone, so the file then declares more or less than it holds.
    if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2 || jpg[i + 1] == 0xC9 || jpg[i + 1] == 0xCA)) {
      jpg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpg[i + 6] = static_cast<uint8_t>(height);
      jpg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpg[i + 8] = static_cast<uint8_t>(width);
      return;
    }
  }
}

size_t TestJpegSegment(const std::vector<uint8_t>& jpg, uint8_t marker) {
  // Starts after the two-byte start marker and hops by segment length, which counts its own two
  // bytes: a length of 38 moves 40 bytes on. This works only up to the first scan's coded data,
  // which has no length. If the marker is absent, the result is where the walk stopped.
  size_t at = 2;
  while (at + 3 < jpg.size() && jpg[at] == 0xFF && jpg[at + 1] != marker) at += 2 + (size_t{jpg[at + 2]} << 8 | jpg[at + 3]);
  return std::min(at, jpg.size());
}

std::vector<uint8_t> TestJpegWithPaddedScans(std::vector<uint8_t> jpg, int count, size_t bytes, uint8_t value) {
  size_t at = TestJpegSegment(jpg, 0xDA);
  for (int i = 0; i < count && at + 3 < jpg.size(); ++i) {
    at += 2 + (size_t{jpg[at + 2]} << 8 | jpg[at + 3]);
    while (at + 1 < jpg.size() && !(jpg[at] == 0xFF && jpg[at + 1] != 0 && (jpg[at + 1] & 0xF8) != 0xD0)) ++at;
    // The search above ends at the scan's closing marker, passing stuffed FF 00 pairs and restart
    // markers, which belong to the coded data. The padding therefore lies between that data and
    // the next marker.
    jpg.insert(jpg.begin() + static_cast<long>(at), bytes, value);
    at += bytes;
    while (at + 3 < jpg.size() && jpg[at + 1] != 0xDA) at += 2 + (size_t{jpg[at + 2]} << 8 | jpg[at + 3]);
  }
  return jpg;
}

std::vector<uint8_t> TestHandMadeProgressiveJpeg(const STestHandMadeJpeg& spec) {
  const std::vector<uint8_t> model = TestLibJpeg(16, false, false, spec.components, ETestJpegScans::kProgressive);
  std::vector<uint8_t> out(model.begin(), model.begin() + static_cast<long>(TestJpegSegment(model, 0xC4)));
  TestClaimJpegSize(out, spec.side, spec.side);
  // Two Huffman tables of one 1-bit code each: 2 + 2 * (1 + 16 + 1) = 38 bytes. The DC code means
  // "no difference". The AC code 0xE0, followed by 14 zero bits, ends the band for 16384 blocks.
  // Zero bytes are thus valid data for both.
  out.insert(out.end(), {0xFF, 0xC4, 0x00, 38, 0x00, 1});
  out.insert(out.end(), 15, 0);
  out.insert(out.end(), {0x00, 0x10, 1});
  out.insert(out.end(), 15, 0);
  out.push_back(0xE0);
  const size_t blocks = size_t{spec.side / 8u} * (spec.side / 8u);
  // libjpeg numbers the components from 1.
  const auto scan = [&out](int first, int count, uint8_t tables, uint8_t from, uint8_t to, size_t bytes) {
    out.insert(out.end(), {0xFF, 0xDA, 0x00, static_cast<uint8_t>(6 + 2 * count), static_cast<uint8_t>(count)});
    for (int c = first; c < first + count; ++c) out.insert(out.end(), {static_cast<uint8_t>(c), tables});
    out.insert(out.end(), {from, to, 0x00});
    out.insert(out.end(), bytes, 0);
  };
  // One bit per block and component: a grey picture of side 8192 has 1048576 blocks and takes
  // 131072 bytes.
  scan(1, spec.components, 0x00, 0, 0, blocks * spec.components / 8);
  // AC scans take the components in turn. At side 8192 each needs 64 codes of 15 bits, which is
  // 120 bytes. Table byte 0x03 names AC table 3, which the file does not define.
  for (int i = 1; i <= spec.acScans; ++i) {
    const bool lastOne = i == spec.acScans;
    scan(1 + (i - 1) % spec.components, 1, spec.badLast && lastOne ? 0x03 : 0x00, 1, 63,
         spec.shortLast && lastOne ? 8 : (blocks / 16384 * 15 + 7) / 8);
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

std::vector<STestJpegShape> TestHostileJpegShapes() {
  std::vector<uint8_t> arithGrey = TestLibJpeg(16, false, true, 1, ETestJpegScans::kProgressive);
  TestClaimJpegSize(arithGrey, 8192, 8192);
  std::vector<uint8_t> arithColour = TestLibJpeg(16, false, true, 3, ETestJpegScans::kProgressive);
  TestClaimJpegSize(arithColour, 8192, 8192);
  // Shared by both files with 2,000 AC scans: the limit is passed long before the last scan's
  // undefined table is reached.
  const std::string scans = "JPG: the picture has more than 100 scans";
  return {
      {"arithmetic grey with a padded first scan", TestJpegWithPaddedScans(arithGrey, 1, 131100, 0),
       "extraneous bytes"},
      {"arithmetic colour with a padded first scan", TestJpegWithPaddedScans(arithColour, 1, 393300, 0),
       "extraneous bytes"},
      {"Huffman grey: a whole DC scan, then an undefined table",
       TestHandMadeProgressiveJpeg({8192, 1, 1, true, false}), "Huffman table 0x03 was not defined"},
      {"Huffman colour: a whole DC scan, then an undefined table",
       TestHandMadeProgressiveJpeg({8192, 3, 1, true, false}), "Huffman table 0x03 was not defined"},
      {"2,000 scans", TestHandMadeProgressiveJpeg({8192, 1, 2000, false, false}), scans},
      {"2,000 scans, the last naming an undefined table", TestHandMadeProgressiveJpeg({8192, 1, 2000, true, false}),
       scans},
  };
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define MB2_COUNT_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MB2_COUNT_HEAP 1
#endif
#endif

#ifdef MB2_COUNT_HEAP
}  // namespace
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t), void (*)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void*);
}
namespace {
// Signed, because freeing blocks allocated before the reset takes it below zero. Atomic, because
// the hooks run on whichever thread allocates.
std::atomic<int64_t> g_heapNow{0};
std::atomic<int64_t> g_heapPeak{0};
void OnMalloc(const volatile void*, size_t size) {
  const int64_t now = g_heapNow += static_cast<int64_t>(size);
  int64_t peak = g_heapPeak.load();
  // A failed exchange reloads peak, so the loop ends once this or another thread has stored a
  // value at least as high.
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
}
void OnFree(const volatile void* p) { g_heapNow -= static_cast<int64_t>(__sanitizer_get_allocated_size(p)); }
#endif

// The process's resident memory (or its peak since the peak was last reset:
// "VmHWM:"), in bytes.
uint64_t ResidentBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    // Words are split at white space, so the key must include its colon. The result is 0 when the
    // file or the key is missing.
    if (word == key) {
      uint64_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
}

}  // namespace

STestCost TestMeasureCost(const std::function<void()>& run) {
  STestCost cost;
#ifdef MB2_COUNT_HEAP
  // Static so that the hooks are installed once per process; a second installation would count
  // each allocation twice. If it fails, the resident-memory figures are used instead.
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  cost.heap = hooked;
  g_heapNow = 0;
  g_heapPeak = 0;
#endif
  uint64_t before = 0;
  if (!cost.heap) {
    // The temporary stream closes at the end of this statement, so the reset takes effect before
    // the starting value is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak becomes what is resident now
    before = ResidentBytes("VmRSS:");
  }
  const auto start = std::chrono::steady_clock::now();
  run();
  cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (cost.heap) {
#ifdef MB2_COUNT_HEAP
    cost.peakBytes = static_cast<uint64_t>(std::max<int64_t>(g_heapPeak.load(), 0));
#endif
  } else {
    const uint64_t peak = ResidentBytes("VmHWM:");
    // Only growth beyond the starting value counts; the comparison keeps the unsigned difference
    // from wrapping when the peak is lower or unreadable.
    cost.peakBytes = peak > before ? peak - before : 0;
  }
  return cost;
}
