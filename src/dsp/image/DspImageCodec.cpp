#include "dsp/image/DspImageCodec.h"

#include <png.h>
#include <zlib.h>
// jpeglib.h needs size_t and FILE first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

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

// A file too short for the picture its header claims is refused before the
// picture's buffer exists: a few hundred bytes must not cost a 256 MB buffer.
bool Holds(const char* kind, uint64_t width, uint64_t height, size_t size, uint64_t least, std::string* error) {
  if (size >= least) return true;
  return Fail(error, std::string(kind) + ": a file of " + std::to_string(size) + " bytes cannot hold an image of " +
                         std::to_string(width) + " x " + std::to_string(height));
}

// The bytes a PNG's rows inflate to: each row is a filter byte and its
// samples, and an interlaced file has a row set for each of its seven passes.
uint64_t PngRawBytes(const uint8_t* data, uint64_t width, uint64_t height) {
  // IHDR is the first chunk (checked by libpng): bit depth, colour type,
  // interlace method.
  const uint64_t depth = data[24];
  static constexpr uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const uint64_t bits = depth * (data[25] < 7 && kChannels[data[25]] ? kChannels[data[25]] : 1);
  const auto rows = [bits](uint64_t w, uint64_t h) { return w == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
  if (data[28] == 0) return rows(width, height);
  static constexpr uint8_t kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  static constexpr uint8_t kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  uint64_t total = 0;
  for (int p = 0; p < 7; ++p) {
    const auto count = [](uint64_t n, uint64_t start, uint64_t step) { return n > start ? (n - start + step - 1) / step : 0; };
    total += rows(count(width, kStart[p][0], kStep[p][0]), count(height, kStart[p][1], kStep[p][1]));
  }
  return total;
}

// Whether the file's pixel data (its IDAT chunks) inflates to `need` bytes,
// without keeping them: deflate packs at most 1032 bytes into one, so a few
// kilobytes may claim a 256 MB picture, and a stream that breaks or ends
// early is refused before that picture's buffer exists.
bool PngDataHolds(const uint8_t* data, size_t size, uint64_t need) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  uint8_t scratch[32768];
  uint64_t out = 0;
  int status = Z_OK;
  size_t at = 8;
  while (status == Z_OK && out < need && size - at >= 12) {
    const uint32_t length = uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
                            uint32_t{data[at + 3]};
    if (length > size - at - 12) break;
    const uint8_t* type = data + at + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      z.next_in = const_cast<uint8_t*>(data + at + 8);
      z.avail_in = length;
      while (status == Z_OK && out < need && (z.avail_in > 0 || z.avail_out == 0)) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        status = inflate(&z, Z_NO_FLUSH);
        out += sizeof scratch - z.avail_out;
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
  return out >= need;
}

// The fewest bytes a JPEG of this header may have: one bit a block of every
// component. A Huffman code costs every block's DC difference a bit or more
// (in the first DC scan of a progressive file, too); arithmetic coding can go
// below a bit on a flat picture, so for it this is the reader's own limit: a
// few hundred bytes of it would otherwise decode as a 256 MB picture of zeros,
// which it supplies after the end of its data without a warning.
uint64_t JpegLeastBytes(const jpeg_decompress_struct& info) {
  uint64_t blocks = 0;
  for (int c = 0; c < info.num_components; ++c) {
    blocks += uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
  }
  return blocks / 8;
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
  const uint64_t raw = PngRawBytes(data, image.width, image.height);
  if (!SizeAccepted("PNG", image.width, image.height, error) ||
      !Holds("PNG", image.width, image.height, size, raw / 1032, error)) {
    png_image_free(&image);
    return false;
  }
  if (!PngDataHolds(data, size, raw)) {
    png_image_free(&image);
    return Fail(error, "PNG: the pixel data of an image of " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " is damaged or ends early");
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

bool DspReadJpeg(const uint8_t* data, size_t size, SDspRgbaImage& out, std::string* error) {
  out = SDspRgbaImage{};
  if (!DspIsJpeg(data, size)) return Fail(error, "JPG: not a JPG file");
  jpeg_decompress_struct info;
  SJpegError jerr;
  info.err = jpeg_std_error(&jerr.manager);
  jerr.manager.error_exit = JpegErrorExit;
  jerr.manager.emit_message = JpegEmitMessage;
  // Everything the jump may skip lives outside this frame's locals that
  // change after setjmp: the pixels are a member of `out`, cleared on failure.
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&info);
    out = SDspRgbaImage{};
    return Fail(error, std::string("JPG: ") + jerr.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!SizeAccepted("JPG", info.image_width, info.image_height, error) ||
      !Holds("JPG", info.image_width, info.image_height, size, JpegLeastBytes(info), error)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.width = info.output_width;
  out.height = info.output_height;
  // The bound above held: the picture fits the file, and its buffer is made
  // at once.
  const size_t rowBytes = static_cast<size_t>(out.width) * 4;
  out.rgba.resize(rowBytes * out.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgba.data() + size_t{info.output_scanline} * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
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
