/*
 * Turns a vertex-format word into strides, offsets, names and Direct3D 9 stream declarations by
 * walking one constant table. The row order is the memory layout of a vertex, so moving a row
 * moves the data of every format that combines it with its neighbours. The loops stop after 25
 * rows because the closing row has all bits set and would match any non-zero format.
 */
#include "dsp/DspVertexFormat.h"

#include "platform/display/DspDevice9Types.h"

// clang-format off
const SDspVertexElement kDspVertexElements[26] = {
    {0x10, 8, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_POSITION, 0, "XY"},
    {0x2000000, 4, D3DDECLTYPE_SHORT2, D3DDECLUSAGE_POSITION, 0, "XYShort"},
    {0x1, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, "XYZ"},
    {0x4000000, 16, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, "XYZW"},
    {0x2, 8, D3DDECLTYPE_SHORT4, D3DDECLUSAGE_POSITION, 0, "XYZWShort"},
    {0x4, 4, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDWEIGHT, 0, "BoneWeight"},
    {0x8, 4, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0, "BoneIndices"},
    {0x800, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, "Normal"},
    {0x8000000, 8, D3DDECLTYPE_SHORT4, D3DDECLUSAGE_NORMAL, 0, "NormalShort"},
    {0x10000000, 4, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL, 0, "NormalByte"},
    {0x4000, 4, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, "PSize"},
    {0x8000, 4, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, "Diffuse"},
    {0x10000, 4, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, "Specular"},
    {0x20000, 8, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0, "Tex1"},
    {0x20000000, 4, D3DDECLTYPE_SHORT2, D3DDECLUSAGE_TEXCOORD, 0, "Tex1Short"},
    // Stored with 4 bytes although its type is 8 wide: no buffer carries it,
    // handlers only name it as an acceptable alternative.
    {0x40000000, 4, D3DDECLTYPE_SHORT4, D3DDECLUSAGE_TEXCOORD, 0, "Tex1Short 4D"},
    {0x40000, 8, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1, "Tex2"},
    {0x80000, 8, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 2, "Tex3"},
    {0x100000, 8, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 3, "Tex4"},
    {0x2000, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0, "Tangent"},
    {0x1000, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0, "Binormal"},
    {0x200000, 4, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 4, "1Scalar"},
    {0x400000, 8, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 5, "2Scalars"},
    {0x800000, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 6, "3Scalars"},
    {0x1000000, 16, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 7, "4Scalars"},
    {0xFFFFFFFF, 0, D3DDECLTYPE_UNUSED, 0, 0, ""},
};
// clang-format on

uint32_t VertexFormatStride(uint32_t format) {
  // Format 0x20801 has XYZ (12), Normal (12) and Tex1 (8), so its stride is 32. Bits without a row
  // add nothing, and format 0 gives 0.
  uint32_t stride = 0;
  for (uint32_t i = 0; i < kDspVertexElementCount; ++i) {
    if (format & kDspVertexElements[i].bit) stride += kDspVertexElements[i].size;
  }
  return stride;
}

// Sums the sizes of the format's elements that come before the one asked for: in 0x20801, Tex1
// (0x20000) lies at 12 + 12 = 24. `bit` must be a single element bit because it is compared for
// equality; a combined mask gives -1.
int32_t VertexFormatOffset(uint32_t format, uint32_t bit) {
  uint32_t offset = 0;
  for (uint32_t i = 0; i < kDspVertexElementCount; ++i) {
    const SDspVertexElement& e = kDspVertexElements[i];
    if (!(format & e.bit)) continue;
    if (e.bit == bit) return static_cast<int32_t>(offset);
    offset += e.size;
  }
  return -1;
}

// Several rows share a usage and index, and the first in table order wins: position 0 gives XY
// (0x10), not XYZ, and texture coordinate 0 gives Tex1, not Tex1Short.
uint32_t FindVertexFormatBit(uint8_t usage, uint8_t usageIndex) {
  for (uint32_t i = 0; i < kDspVertexElementCount; ++i) {
    if (kDspVertexElements[i].usage == usage && kDspVertexElements[i].usageIndex == usageIndex) {
      return kDspVertexElements[i].bit;
    }
  }
  return 0;
}

void VertexFormatToString(uint32_t format, std::string& out) {
  out.clear();
  for (uint32_t i = 0; i < kDspVertexElementCount; ++i) {
    if (!(format & kDspVertexElements[i].bit)) continue;
    // An empty `out` marks the first name, so 0x20801 becomes "XYZ|Normal|Tex1" without a leading
    // separator.
    if (!out.empty()) out += '|';
    out += kDspVertexElements[i].name;
  }
}

std::vector<SDspVertexElement9> BuildVertexElements(const uint32_t* wanted, const uint32_t* formats,
                                                    uint32_t streamCount) {
  std::vector<SDspVertexElement9> list;
  // This list lacks even the end element, whereas zero streams give a list that holds just the end
  // element.
  if (streamCount > 4) return list;
  list.reserve(kDspMaxDeclElements);
  for (uint32_t s = 0; s < streamCount; ++s) {
    uint32_t offset = 0;
    for (uint32_t i = 0; i < kDspVertexElementCount; ++i) {
      const SDspVertexElement& e = kDspVertexElements[i];
      if (!(formats[s] & e.bit)) continue;
      if (wanted[s] & e.bit) {
        list.push_back(SDspVertexElement9{static_cast<uint16_t>(s), static_cast<uint16_t>(offset),
                                          static_cast<uint8_t>(e.declType & 0xFF), D3DDECLMETHOD_DEFAULT, e.usage,
                                          e.usageIndex});
      }
      // The offset also advances past unwanted elements, since their bytes are still in the
      // buffer: format 0x20801 with wanted 0x20001 emits XYZ at 0 and Tex1 at 24.
      offset += e.size;
    }
  }
  list.push_back(kDspDeclEnd);
  return list;
}
