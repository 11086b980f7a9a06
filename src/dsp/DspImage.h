#pragma once
// Images in memory between files and textures, and the codecs that read and
// write them. The texture manager asks each registered codec in turn; DDS,
// BMP, PNG, JPG and TGA are built in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/image/DspImageCodec.h"  // kDspImageMaxExtent, the largest edge any reader accepts
#include "platform/display/DspDevice9Types.h"

struct SDspImageData {
  uint32_t kind = 2;                   // EDspTextureKind 2, 3 or 4
  EDspD3DFormat format = D3DFMT_UNKNOWN;  // the layout of the bytes below
  uint32_t fileFormat = 0;             // EDspPixelFormat the file asked for (R8G8B8 for 24 bits)
  uint32_t width = 0, height = 0, depth = 1;
  uint32_t levels = 1;
  // One entry per face and level (face-major), rows packed at the format's
  // pitch, slices one after the other.
  std::vector<std::vector<uint8_t>> surfaces;

  uint32_t FaceCount() const { return kind == 4 ? 6 : 1; }
  std::vector<uint8_t>& Surface(uint32_t face, uint32_t level) { return surfaces[face * levels + level]; }
  const std::vector<uint8_t>& Surface(uint32_t face, uint32_t level) const { return surfaces[face * levels + level]; }
  // Sizes the surfaces for the kind, format, size and levels (zero filled).
  void Allocate();
};

class IDspImageCodec {
 public:
  virtual ~IDspImageCodec() = default;
  virtual const char* GetName() const = 0;
  // Whether the bytes look like this codec's files.
  virtual bool Recognises(const uint8_t* data, size_t size) const = 0;
  // False with a message for a damaged or unsupported file; `out` is then undefined.
  virtual bool Load(const uint8_t* data, size_t size, SDspImageData& out, std::string& error) const = 0;
  // Writes level 0 (face 0) as a file of the EDspImageFileFormat; false when
  // this codec does not write that format or the image's pixel format.
  virtual bool Save(const SDspImageData& image, uint32_t fileFormat, std::vector<uint8_t>& out) const = 0;
};

// The codecs of the process, the built-in ones first.
class CDspImageCodecs {
 public:
  static CDspImageCodecs& Instance();
  // The first codec that recognises the bytes loads them.
  bool Load(const uint8_t* data, size_t size, SDspImageData& out, std::string& error) const;
  bool Save(const SDspImageData& image, uint32_t fileFormat, std::vector<uint8_t>& out) const;

 private:
  CDspImageCodecs();
  std::vector<std::unique_ptr<IDspImageCodec>> m_codecs;
};

// The built-in codecs.
std::unique_ptr<IDspImageCodec> DspCreatePngCodec();
std::unique_ptr<IDspImageCodec> DspCreateJpgCodec();
std::unique_ptr<IDspImageCodec> DspCreateDdsCodec();
std::unique_ptr<IDspImageCodec> DspCreateBmpCodec();
std::unique_ptr<IDspImageCodec> DspCreateTgaCodec();


// Builds the full mip chain below level 0 on the CPU: 2 x 2 box, or the
// top-left texel with `point`. Only byte-channel formats are filtered (A8R8G8B8,
// X8R8G8B8, L8, A8, A8L8); false for others (they keep their levels).
bool DspBuildMipChain(SDspImageData& image, bool point);
// Drops `count` top levels (keeping at least one).
void DspDropTopLevels(SDspImageData& image, uint32_t count);

// One pixel of an uncompressed format to and from A8R8G8B8; false for formats
// without a CPU conversion.
bool DspReadPixel(EDspD3DFormat format, const uint8_t* at, uint32_t& argb);
bool DspWritePixel(EDspD3DFormat format, uint8_t* at, uint32_t argb);
