// PNG and JPG files as texture images: the image library's RGBA rows become
// A8R8G8B8 surfaces (bytes B, G, R, A), and level 0 of such a surface is written back.

#include <cstring>
#include <utility>

#include "dsp/DspImage.h"
#include "dsp/DspTexture.h"
#include "platform/display/DspPixelFormat.h"
#include "dsp/image/DspImageCodec.h"

namespace {

using ReadFn = bool (*)(const uint8_t*, size_t, SDspRgbaImage&, std::string*);
using IsFn = bool (*)(const uint8_t*, size_t);

class CRgbaFileCodec : public IDspImageCodec {
 public:
  CRgbaFileCodec(const char* name, uint32_t fileFormat, uint32_t pixelFormat, IsFn is, ReadFn read)
      : m_name(name), m_fileFormat(fileFormat), m_pixelFormat(pixelFormat), m_is(is), m_read(read) {}

  const char* GetName() const override { return m_name; }
  bool Recognises(const uint8_t* data, size_t size) const override { return m_is(data, size); }

  bool Load(const uint8_t* data, size_t size, SDspImageData& out, std::string& error) const override {
    SDspRgbaImage rgba;
    if (!m_read(data, size, rgba, &error)) return false;
    out = SDspImageData{};
    out.kind = 2;
    out.format = D3DFMT_A8R8G8B8;
    out.fileFormat = m_pixelFormat;
    out.width = rgba.width;
    out.height = rgba.height;
    out.levels = 1;
    // The rows become the surface where they are: a copy would hold the
    // picture twice, which for a large background is hundreds of megabytes.
    std::vector<uint8_t> pixels = std::move(rgba.rgba);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    out.surfaces.clear();
    out.surfaces.push_back(std::move(pixels));
    return true;
  }

  bool Save(const SDspImageData& image, uint32_t fileFormat, std::vector<uint8_t>& out) const override {
    if (fileFormat != m_fileFormat || image.surfaces.empty()) return false;
    const bool opaque = image.format == D3DFMT_X8R8G8B8;
    if (image.format != D3DFMT_A8R8G8B8 && !opaque) return false;
    const std::vector<uint8_t>& src = image.Surface(0, 0);
    SDspRgbaImage rgba;
    rgba.width = image.width;
    rgba.height = image.height;
    rgba.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    if (src.size() < rgba.rgba.size()) return false;
    for (size_t i = 0; i < rgba.rgba.size(); i += 4) {
      rgba.rgba[i + 0] = src[i + 2];
      rgba.rgba[i + 1] = src[i + 1];
      rgba.rgba[i + 2] = src[i + 0];
      rgba.rgba[i + 3] = opaque ? 255 : src[i + 3];
    }
    std::string error;
    return m_fileFormat == kDspImagePng ? DspWritePng(rgba, out, &error) : DspWriteJpeg(rgba, 90, out, &error);
  }

 private:
  const char* m_name;
  uint32_t m_fileFormat;
  uint32_t m_pixelFormat;  // what the file asked for: JPG has no alpha
  IsFn m_is;
  ReadFn m_read;
};

}  // namespace

std::unique_ptr<IDspImageCodec> DspCreatePngCodec() {
  return std::make_unique<CRgbaFileCodec>("PNG", kDspImagePng, kDspPfA8R8G8B8, &DspIsPng, &DspReadPng);
}
std::unique_ptr<IDspImageCodec> DspCreateJpgCodec() {
  return std::make_unique<CRgbaFileCodec>("JPG", kDspImageJpg, kDspPfR8G8B8, &DspIsJpeg, &DspReadJpeg);
}
