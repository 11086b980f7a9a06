#include "dsp/image/DspImageCodec.h"

#include <png.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool SizeAccepted(const char* kind, uint64_t width, uint64_t height, std::string* error) {
  if (width == 0 || height == 0) return Fail(error, std::string(kind) + ": the image has no pixels");
  if (width > kDspImageMaxExtent || height > kDspImageMaxExtent || width * height > kDspImageMaxPixels) {
    return Fail(error, std::string(kind) + ": an image of " + std::to_string(width) + " x " + std::to_string(height) +
                           " is too large");
  }
  return true;
}

// Data too short for the picture its header claims is refused before the
// picture's buffer exists: a few hundred bytes must not cost a 256 MB
// buffer. Only the bytes that can carry pixels count (a PNG's IDAT chunks, a
// JPEG's coded scan data): comments, other chunks and markers can pad a file
// to any size.
bool TooShort(const char* kind, uint64_t width, uint64_t height, uint64_t bytes, std::string* error) {
  return Fail(error, std::string(kind) + ": " + std::to_string(bytes) + " bytes of pixel data cannot hold an image of " +
                         std::to_string(width) + " x " + std::to_string(height));
}

bool Holds(const char* kind, uint64_t width, uint64_t height, uint64_t bytes, uint64_t least, std::string* error) {
  return bytes >= least || TooShort(kind, width, height, bytes, error);
}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// The rows a PNG's pixel data inflates to, set by set: each row is a filter
// byte and its samples, and an interlaced file has a row set for each of its
// seven passes (an empty pass has none).
struct SPngRows {
  uint64_t count[7] = {};
  uint64_t bytes[7] = {};  // of one row, its filter byte included
  uint64_t Total() const {
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) total += count[p] * bytes[p];
    return total;
  }
};

SPngRows PngRows(const uint8_t* data, uint64_t width, uint64_t height) {
  // IHDR is the first chunk (checked by libpng): bit depth, colour type,
  // interlace method.
  const uint64_t depth = data[24];
  static constexpr uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const uint64_t bits = depth * (data[25] < 7 && kChannels[data[25]] ? kChannels[data[25]] : 1);
  SPngRows rows;
  const auto set = [&rows, bits](int p, uint64_t w, uint64_t h) {
    if (w == 0 || h == 0) return;
    rows.count[p] = h;
    rows.bytes[p] = 1 + (w * bits + 7) / 8;
  };
  if (data[28] == 0) {
    set(0, width, height);
    return rows;
  }
  static constexpr uint8_t kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  static constexpr uint8_t kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  const auto count = [](uint64_t n, uint64_t start, uint64_t step) { return n > start ? (n - start + step - 1) / step : 0; };
  for (int p = 0; p < 7; ++p) {
    set(p, count(width, kStart[p][0], kStep[p][0]), count(height, kStart[p][1], kStep[p][1]));
  }
  return rows;
}

// Whether a chunk is pixel data. libpng reads the pixel data from the first
// run of IDAT chunks only: an IDAT after another chunk carries none.
bool IsIdat(const uint8_t* type) { return std::memcmp(type, "IDAT", 4) == 0; }

// The bytes of a PNG's first run of IDAT chunks, and whether every critical
// chunk (an upper-case first letter) after the header keeps its checksum;
// libpng would find a wrong one only while it fills the picture's buffer.
// The header and the chunks before the pixel data were checked by libpng
// already.
struct SPngChunks {
  uint64_t idatBytes = 0;
  std::string badChecksum;  // the type of the first critical chunk whose checksum is wrong
};

SPngChunks PngChunks(const uint8_t* data, size_t size) {
  SPngChunks chunks;
  size_t at = 8;
  bool inRun = false, runEnded = false;
  while (size - at >= 12) {
    const uint32_t length = BigEndian32(data + at);
    if (length > size - at - 12) break;
    const uint8_t* type = data + at + 4;
    if (IsIdat(type) && !runEnded) {
      chunks.idatBytes += length;
      inRun = true;
    } else if (inRun) {
      runEnded = true;
    }
    const bool critical = (type[0] & 0x20) == 0;
    if (critical && chunks.badChecksum.empty() &&
        crc32(crc32(0, nullptr, 0), type, length + 4) != BigEndian32(data + at + 8 + length)) {
      chunks.badChecksum.assign(reinterpret_cast<const char*>(type), 4);
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += size_t{length} + 12;
  }
  return chunks;
}

// Whether the file's pixel data (its first run of IDAT chunks) inflates to
// the rows' bytes, each row with a filter libpng knows (0 to 4), and then
// ends with its checksum right, without keeping them: deflate packs at most
// 1032 bytes into one, so a few kilobytes may claim a 256 MB picture, and a
// stream that breaks, ends early or fails its checksum, or a row libpng
// would refuse, is refused before that picture's buffer exists. Data past
// the rows libpng drops with a warning; the picture reads then as it does.
enum class EPngData { kHolds, kShort, kBadFilter };

EPngData PngDataHolds(const uint8_t* data, size_t size, const SPngRows& rows) {
  const uint64_t need = rows.Total();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return EPngData::kShort;
  uint8_t scratch[32768];
  uint64_t out = 0;
  // The offset of the next row's filter byte in the inflated data, and
  // the rows left in the current set.
  int pass = 0;
  while (pass < 7 && rows.count[pass] == 0) ++pass;
  uint64_t nextFilter = 0;
  uint64_t rowsLeft = pass < 7 ? rows.count[pass] : 0;
  bool filtersGood = true;
  int status = Z_OK;
  size_t at = 8;
  bool inRun = false;
  while (status == Z_OK && filtersGood && out <= need && size - at >= 12) {
    const uint32_t length = BigEndian32(data + at);
    if (length > size - at - 12) break;
    const uint8_t* type = data + at + 4;
    if (!IsIdat(type) && inRun) break;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (IsIdat(type)) {
      inRun = true;
      z.next_in = const_cast<uint8_t*>(data + at + 8);
      z.avail_in = length;
      while (status == Z_OK && filtersGood && out <= need && (z.avail_in > 0 || z.avail_out == 0)) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        status = inflate(&z, Z_NO_FLUSH);
        const uint64_t made = sizeof scratch - z.avail_out;
        while (pass < 7 && nextFilter < out + made) {
          if (scratch[nextFilter - out] > 4) {
            filtersGood = false;
            break;
          }
          nextFilter += rows.bytes[pass];
          if (--rowsLeft == 0) {
            do ++pass; while (pass < 7 && rows.count[pass] == 0);
            rowsLeft = pass < 7 ? rows.count[pass] : 0;
          }
        }
        out += made;
        // No progress: the stream wants the next chunk's bytes.
        if (status == Z_BUF_ERROR) {
          status = Z_OK;
          break;
        }
      }
    }
    at += size_t{length} + 12;
  }
  inflateEnd(&z);
  if (!filtersGood) return EPngData::kBadFilter;
  return out > need || (out == need && status == Z_STREAM_END) ? EPngData::kHolds : EPngData::kShort;
}

// A JPEG's scans as the file lays them out: the components each names and
// its coded data, what follows its header up to the next marker, a stuffed
// 0xFF 0x00 counted as one byte, and restart markers and fill bytes not at
// all. A structure that breaks ends the list (the decoder reports it itself).
struct SJpegScan {
  std::vector<uint8_t> components;  // ids, as the frame header names them
  uint64_t coded = 0;
};

std::vector<SJpegScan> JpegScans(const uint8_t* data, size_t size) {
  std::vector<SJpegScan> scans;
  size_t at = 2;  // after the start-of-image marker
  while (at + 1 < size) {
    if (data[at] != 0xFF) break;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0xD9) break;                                 // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (at + 2 > size) break;
    const size_t length = size_t{data[at]} << 8 | data[at + 1];
    if (length < 2 || length > size - at) break;
    if (marker == 0xDA) {
      SJpegScan& scan = scans.emplace_back();
      const size_t count = length >= 3 ? data[at + 2] : 0;
      for (size_t c = 0; c < count && 3 + 2 * c < length; ++c) scan.components.push_back(data[at + 3 + 2 * c]);
    }
    at += length;
    if (marker != 0xDA) continue;
    // Coded data up to the next marker that is not a restart.
    uint64_t& coded = scans.back().coded;
    while (at < size) {
      if (data[at] != 0xFF) {
        ++coded;
        ++at;
      } else if (at + 1 >= size) {
        ++at;
      } else if (data[at + 1] == 0x00) {
        ++coded;
        at += 2;
      } else if (data[at + 1] == 0xFF) {
        ++at;
      } else if (data[at + 1] >= 0xD0 && data[at + 1] <= 0xD7) {
        at += 2;
      } else {
        break;
      }
    }
  }
  return scans;
}

uint64_t JpegBlocks(const jpeg_component_info& c) { return uint64_t{c.width_in_blocks} * c.height_in_blocks; }

// Whether the scans the decoder reads carry coded data enough for the blocks
// of the picture (the bytes of the error: those it reads). A Huffman block
// of a sequential file costs two bits at least, a DC code and an end of
// block; the first DC scan of a progressive file a bit a block. Arithmetic
// coding can go below a bit on a flat picture, so for it a bit a block is
// the reader's own limit: a few hundred bytes of it would otherwise decode
// as a 256 MB picture of zeros, which it supplies after the end of its data
// without a warning. A sequential file codes each component in one scan,
// and the decoder reads no scan after the one that covers the last of them
// (nor one that names a component again): each scan it reads holds its own
// components' blocks.
bool JpegScansHold(const std::vector<SJpegScan>& scans, const jpeg_decompress_struct& info, std::string* error) {
  const uint64_t bits = !info.progressive_mode && !info.arith_code ? 2 : 1;
  uint64_t read = 0;
  if (info.progressive_mode) {
    uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) blocks += JpegBlocks(info.comp_info[c]);
    for (const SJpegScan& scan : scans) read += scan.coded;
    if (read >= blocks * bits / 8) return true;
  } else {
    std::vector<uint8_t> covered;
    bool holds = true;
    for (const SJpegScan& scan : scans) {
      if (static_cast<int>(covered.size()) >= info.num_components) break;
      uint64_t blocks = 0;
      bool again = false;
      for (const uint8_t id : scan.components) {
        if (std::find(covered.begin(), covered.end(), id) != covered.end()) again = true;
        covered.push_back(id);
        for (int c = 0; c < info.num_components; ++c)
          if (info.comp_info[c].component_id == id) blocks += JpegBlocks(info.comp_info[c]);
      }
      if (again) break;
      read += scan.coded;
      if (scan.coded < blocks * bits / 8) holds = false;
    }
    if (holds && static_cast<int>(covered.size()) >= info.num_components) return true;
  }
  return TooShort("JPG", info.image_width, info.image_height, read, error);
}

bool ImageValid(const SDspRgbaImage& image, std::string* error) {
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return Fail(error, "the image's size and its pixels disagree");
  }
  return true;
}

// libjpeg reports through callbacks: errors and warnings (a truncated stream
// is only a warning to it) both end the read here.
struct SJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
  auto* e = reinterpret_cast<SJpegError*>(info->err);
  info->err->format_message(info, e->message);
  std::longjmp(e->jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level) {
  if (level < 0) JpegErrorExit(info);
}

}  // namespace

bool DspIsPng(const uint8_t* data, size_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool DspIsJpeg(const uint8_t* data, size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DspReadPng(const uint8_t* data, size_t size, SDspRgbaImage& out, std::string* error) {
  out = SDspRgbaImage{};
  if (!DspIsPng(data, size)) return Fail(error, "PNG: not a PNG file");
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    return Fail(error, std::string("PNG: ") + image.message);
  }
  const SPngRows rows = PngRows(data, image.width, image.height);
  const SPngChunks chunks = PngChunks(data, size);
  const auto refuse = [&image, error](const std::string& text) {
    png_image_free(&image);
    return Fail(error, text);
  };
  const std::string picture = std::to_string(image.width) + " x " + std::to_string(image.height);
  if (!SizeAccepted("PNG", image.width, image.height, error) ||
      !Holds("PNG", image.width, image.height, chunks.idatBytes, rows.Total() / 1032, error)) {
    png_image_free(&image);
    return false;
  }
  if (!chunks.badChecksum.empty()) return refuse("PNG: the checksum of chunk " + chunks.badChecksum + " is wrong");
  switch (PngDataHolds(data, size, rows)) {
    case EPngData::kHolds: break;
    case EPngData::kShort:
      return refuse("PNG: the pixel data of an image of " + picture + " is damaged or ends early");
    case EPngData::kBadFilter:
      return refuse("PNG: a row of the pixel data of an image of " + picture + " names an unknown filter");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, "PNG: " + message);
  }
  out.width = image.width;
  out.height = image.height;
  out.rgba = std::move(pixels);
  return true;
}

bool DspWritePng(const SDspRgbaImage& source, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  if (!ImageValid(source, error)) return false;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = source.width;
  image.height = source.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, source.rgba.data(), 0, nullptr)) {
    return Fail(error, std::string("PNG: ") + image.message);
  }
  out.resize(bytes);
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, source.rgba.data(), 0, nullptr)) {
    out.clear();
    return Fail(error, std::string("PNG: ") + image.message);
  }
  out.resize(bytes);
  return true;
}

namespace {

// Above this, a JPG's picture is decoded once without its buffers before
// they are made: only decoding tells how much of the file the decoder reads
// (arithmetic coding may decode a flat picture from a few bytes of a scan
// padded to any size, and a progressive scan may name a table no segment
// defines), and a file it refuses at its end must not have cost the buffers
// first. The buffers are the picture's rows and, for a file of several
// scans, the coefficients the scans fill in turn. Smaller pictures are
// decoded once.
constexpr uint64_t kJpegTrialBytes = uint64_t{16} << 20;

// The scans a file may have, counted as the file lays them out (which is
// how the decoder meets them). libjpeg writes ten for a colour picture, and
// hand-made progressions rarely pass a few dozen; every scan is a pass of
// the decoder over its components' blocks, and two thousand of them stall
// the game for half a minute.
constexpr size_t kJpegMaxScans = 100;

// The coefficients of a file of several scans, as the trial keeps them: a
// bit a coefficient for whether it is not zero, and the rows the decoder
// works on at the moment as the blocks it expects. A later scan's decoding
// depends on nothing else (a refinement reads which coefficients are set
// already; a first scan reads none), so the trial meets every error and
// warning of the decoder's input at a sixteenth of the coefficients' memory.
struct STrialBlocks {
  STrialBlocks* next = nullptr;
  JDIMENSION blocksPerRow = 0, rows = 0, maxAccess = 0;
  uint64_t* set = nullptr;        // blocksPerRow x rows masks, after realizing
  JBLOCKARRAY window = nullptr;   // maxAccess rows
  JDIMENSION first = 0, loaded = 0;
  bool dirty = false;
};

struct STrialMemory {
  void* (*allocSmall)(j_common_ptr, int, size_t) = nullptr;
  void* (*allocLarge)(j_common_ptr, int, size_t) = nullptr;
  JBLOCKARRAY (*allocBarray)(j_common_ptr, int, JDIMENSION, JDIMENSION) = nullptr;
  void (*realize)(j_common_ptr) = nullptr;
  STrialBlocks* arrays = nullptr;
};

STrialMemory& TrialOf(j_common_ptr info) { return *static_cast<STrialMemory*>(info->client_data); }

jvirt_barray_ptr TrialRequest(j_common_ptr info, int pool, boolean, JDIMENSION blocksPerRow, JDIMENSION rows,
                              JDIMENSION maxAccess) {
  STrialMemory& trial = TrialOf(info);
  auto* blocks = static_cast<STrialBlocks*>(trial.allocSmall(info, pool, sizeof(STrialBlocks)));
  *blocks = STrialBlocks{};
  blocks->blocksPerRow = blocksPerRow;
  blocks->rows = rows;
  blocks->maxAccess = std::min(maxAccess, rows);
  blocks->next = trial.arrays;
  trial.arrays = blocks;
  return reinterpret_cast<jvirt_barray_ptr>(blocks);
}

void TrialRealize(j_common_ptr info) {
  STrialMemory& trial = TrialOf(info);
  trial.realize(info);
  for (STrialBlocks* b = trial.arrays; b; b = b->next) {
    if (b->set) continue;
    const size_t count = size_t{b->blocksPerRow} * b->rows;
    b->set = static_cast<uint64_t*>(trial.allocLarge(info, JPOOL_IMAGE, count * sizeof(uint64_t)));
    std::memset(b->set, 0, count * sizeof(uint64_t));
    b->window = trial.allocBarray(info, JPOOL_IMAGE, b->blocksPerRow, b->maxAccess);
  }
}

JBLOCKARRAY TrialAccess(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION count, boolean writable) {
  auto* b = reinterpret_cast<STrialBlocks*>(array);
  if (!b->set || count > b->maxAccess || start > b->rows || count > b->rows - start) {
    info->err->msg_code = JERR_BAD_VIRTUAL_ACCESS;
    info->err->error_exit(info);
  }
  if (start < b->first || start + count > b->first + b->loaded) {
    // Most blocks of a picture have few coefficients set: whole words of
    // four zeros are passed over.
    for (JDIMENSION r = 0; b->dirty && r < b->loaded; ++r) {
      uint64_t* set = b->set + size_t{b->first + r} * b->blocksPerRow;
      for (JDIMENSION k = 0; k < b->blocksPerRow; ++k) {
        const JCOEF* coef = b->window[r][k];
        uint64_t bits = 0;
        for (int w = 0; w < DCTSIZE2; w += 4) {
          uint64_t four;
          std::memcpy(&four, coef + w, sizeof four);
          for (int i = w; four && i < w + 4; ++i) bits |= uint64_t{coef[i] != 0} << i;
        }
        set[k] = bits;
      }
    }
    b->first = start;
    b->loaded = std::min(b->maxAccess, b->rows - start);
    for (JDIMENSION r = 0; r < b->loaded; ++r) {
      const uint64_t* set = b->set + size_t{start + r} * b->blocksPerRow;
      std::memset(b->window[r], 0, size_t{b->blocksPerRow} * sizeof(JBLOCK));
      for (JDIMENSION k = 0; k < b->blocksPerRow; ++k)
        for (uint64_t bits = set[k]; bits; bits &= bits - 1) b->window[r][k][__builtin_ctzll(bits)] = 1;
    }
    b->dirty = false;
  }
  if (writable) b->dirty = true;
  return b->window + (start - b->first);
}

// The trial's coefficients in place of the decoder's own, from the start of
// its decoding.
void UseTrialMemory(jpeg_decompress_struct& info, STrialMemory& trial) {
  trial.allocSmall = info.mem->alloc_small;
  trial.allocLarge = info.mem->alloc_large;
  trial.allocBarray = info.mem->alloc_barray;
  trial.realize = info.mem->realize_virt_arrays;
  info.client_data = &trial;
  info.mem->request_virt_barray = TrialRequest;
  info.mem->realize_virt_arrays = TrialRealize;
  info.mem->access_virt_barray = TrialAccess;
}

uint64_t JpegCoefficientBytes(const jpeg_decompress_struct& info) {
  uint64_t blocks = 0;
  for (int c = 0; c < info.num_components; ++c) blocks += JpegBlocks(info.comp_info[c]);
  return blocks * sizeof(JBLOCK);
}

// One pass of the decoder over the file into `image`. A trial keeps one row
// at a time, or for a file of several scans reads them into the trial's
// coefficients and no row, and ends after the header of a picture whose
// buffers are at most kJpegTrialBytes (true: nothing was decoded).
bool JpegDecode(const uint8_t* data, size_t size, SDspRgbaImage& image, bool trial, std::string* error) {
  // The scans as the file lays them out (before the jump's target: the jump
  // skips no destructor).
  const std::vector<SJpegScan> scans = JpegScans(data, size);
  jpeg_decompress_struct info;
  SJpegError jerr;
  STrialMemory trialMemory;
  info.err = jpeg_std_error(&jerr.manager);
  jerr.manager.error_exit = JpegErrorExit;
  jerr.manager.emit_message = JpegEmitMessage;
  // Everything the jump may skip lives outside this frame's locals that
  // change after setjmp: the pixels are a member of `image`, cleared on
  // failure, and the trial's coefficients are the decoder's own memory.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&info);
    image = SDspRgbaImage{};
    return Fail(error, std::string("JPG: ") + jerr.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!SizeAccepted("JPG", info.image_width, info.image_height, error) || !JpegScansHold(scans, info, error)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (scans.size() > kJpegMaxScans) {
    jpeg_destroy_decompress(&info);
    return Fail(error, "JPG: the picture has more than " + std::to_string(kJpegMaxScans) + " scans");
  }
  info.out_color_space = JCS_EXT_RGBA;
  const bool severalScans = info.progressive_mode || scans.size() > 1;
  const uint64_t buffers = uint64_t{info.image_width} * info.image_height * 4 +
                           (severalScans ? JpegCoefficientBytes(info) : 0);
  if (trial && buffers <= kJpegTrialBytes) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  if (trial) UseTrialMemory(info, trialMemory);
  // A file of several scans is read whole here, into its coefficients.
  jpeg_start_decompress(&info);
  if (trial && jpeg_input_complete(&info)) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  image.width = info.output_width;
  image.height = info.output_height;
  // The bounds above held: the picture fits the file, and its buffer is
  // made at once.
  const size_t rowBytes = static_cast<size_t>(image.width) * 4;
  image.rgba.resize(trial ? rowBytes : rowBytes * image.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.rgba.data() + (trial ? 0 : size_t{info.output_scanline} * rowBytes);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool DspReadJpeg(const uint8_t* data, size_t size, SDspRgbaImage& out, std::string* error) {
  out = SDspRgbaImage{};
  if (!DspIsJpeg(data, size)) return Fail(error, "JPG: not a JPG file");
  SDspRgbaImage trial;
  if (!JpegDecode(data, size, trial, true, error)) return false;
  trial = SDspRgbaImage{};
  return JpegDecode(data, size, out, false, error);
}

bool DspWriteJpeg(const SDspRgbaImage& image, int quality, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  if (!ImageValid(image, error)) return false;
  jpeg_compress_struct info;
  SJpegError jerr;
  info.err = jpeg_std_error(&jerr.manager);
  jerr.manager.error_exit = JpegErrorExit;
  unsigned char* buffer = nullptr;
  unsigned long bytes = 0;
  if (setjmp(jerr.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return Fail(error, std::string("JPG: ") + jerr.message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &bytes);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPROW>(image.rgba.data() + static_cast<size_t>(info.next_scanline) * image.width * 4);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  out.assign(buffer, buffer + bytes);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return true;
}

bool DspWritePngFile(const std::string& path, const SDspRgbaImage& image, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!DspWritePng(image, bytes, error)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) return Fail(error, "cannot write " + path);
  return true;
}
