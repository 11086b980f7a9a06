#pragma once
// The vertex-format word: each bit stands for one vertex element; the element
// table gives each its size, declaration type and usage. A vertex of a format
// holds the elements of its bits in table order, packed without gaps.

#include <cstdint>
#include <string>
#include <vector>

struct SDspVertexElement9;

// The named bits.
enum EDspVertexFormat : uint32_t {
  kDspVfXYZ = 0x1,
  kDspVfXYZWShort = 0x2,
  kDspVfBoneWeight = 0x4,
  kDspVfBoneIndices = 0x8,
  kDspVfXY = 0x10,
  kDspVfNormal = 0x800,
  kDspVfBinormal = 0x1000,
  kDspVfTangent = 0x2000,
  kDspVfPSize = 0x4000,
  kDspVfDiffuse = 0x8000,
  kDspVfSpecular = 0x10000,
  kDspVfTex1 = 0x20000,
  kDspVfTex2 = 0x40000,
  kDspVfTex3 = 0x80000,
  kDspVfTex4 = 0x100000,
  kDspVf1Scalar = 0x200000,
  kDspVf2Scalars = 0x400000,
  kDspVf3Scalars = 0x800000,
  kDspVf4Scalars = 0x1000000,
  kDspVfXYShort = 0x2000000,
  kDspVfXYZW = 0x4000000,
  kDspVfNormalShort = 0x8000000,
  kDspVfNormalByte = 0x10000000,
  kDspVfTex1Short = 0x20000000,
  kDspVfTex1Short4D = 0x40000000,
};

struct SDspVertexElement {
  uint32_t bit;
  uint32_t size;
  uint32_t declType;  // only the low byte is used
  uint8_t usage;
  uint8_t usageIndex;
  char name[22];
};

// 25 elements in table order, then a row whose bit is 0xFFFFFFFF.
extern const SDspVertexElement kDspVertexElements[26];
inline constexpr uint32_t kDspVertexElementCount = 25;
// Declarations take at most four streams of all 25 elements, plus the end element.
inline constexpr uint32_t kDspMaxDeclElements = 4 * kDspVertexElementCount + 1;

// Bytes per vertex of a format word.
uint32_t VertexFormatStride(uint32_t format);
// The offset of an element bit in a vertex of the format, -1 when the format lacks it.
int32_t VertexFormatOffset(uint32_t format, uint32_t bit);
// The bit of the first element with that usage and index, 0 when none.
uint32_t FindVertexFormatBit(uint8_t usage, uint8_t usageIndex);
// The names of the format's elements in table order, joined by "|".
void VertexFormatToString(uint32_t format, std::string& out);

// The declaration rule: per stream the elements of its format in table order,
// offsets over every element of the format, only the wanted ones emitted; the
// end element last. At most 4 streams (else an empty list).
std::vector<SDspVertexElement9> BuildVertexElements(const uint32_t* wanted, const uint32_t* formats,
                                                    uint32_t streamCount);
