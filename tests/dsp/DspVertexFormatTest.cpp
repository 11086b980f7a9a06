/*
 * Checks how a vertex format, a mask with one bit per element, turns into strides, offsets, text
 * and Direct3D 9 declarations, and how vertex and index buffers behave when created, locked and
 * resized. The format tests compare results with tables written out by hand and create no device.
 * The DspVertices tests get a recording device from their fixture. A buffer that is still locked
 * refuses another lock, and several steps rest on that. The last test reorders an index list for
 * the vertex cache and measures the gain with its own small cache simulation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "dsp/DspVertexCache.h"
#include "dsp/DspVertexFormat.h"
#include "dsp/DspVertices.h"
#include "dsp/dx9/DspBufferDX9.h"
#include "platform/display/DspDevice9Types.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

TEST(DspVertexFormat, LayoutsPackTheElementsInTableOrder) {
  struct Case {
    uint32_t format;
    std::vector<std::pair<uint32_t, int32_t>> offsets;  // bit, offset
    uint32_t stride;
  };
  // Offsets follow the element table, not the value of the bits: XYZW is 0x4000000 and still lies
  // before Diffuse, 0x8000. For 0x20801 the sizes 12 + 12 + 8 give offsets 0, 12 and 24 and stride
  // 32. An element the format lacks has offset -1, like XYZ in 0x20810.
  const Case cases[] = {
      {0x20801, {{kDspVfXYZ, 0}, {kDspVfNormal, 12}, {kDspVfTex1, 24}}, 32},
      {0x2800C001,
       {{kDspVfXYZ, 0}, {kDspVfNormalShort, 12}, {kDspVfPSize, 20}, {kDspVfDiffuse, 24}, {kDspVfTex1Short, 28}},
       32},
      {0x4028000, {{kDspVfXYZW, 0}, {kDspVfDiffuse, 16}, {kDspVfTex1, 20}}, 28},
      {0x20810, {{kDspVfXY, 0}, {kDspVfNormal, 8}, {kDspVfTex1, 20}, {kDspVfXYZ, -1}}, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(VertexFormatStride(c.format), c.stride);
    for (const auto& [bit, offset] : c.offsets) EXPECT_EQ(VertexFormatOffset(c.format, bit), offset) << bit;
  }
  // Text already in the string must be replaced, not appended to.
  std::string text = "stale";
  VertexFormatToString(0x20001, text);
  EXPECT_EQ(text, "XYZ|Tex1");
  VertexFormatToString(0x20801, text);
  EXPECT_EQ(text, "XYZ|Normal|Tex1");
  VertexFormatToString(0, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(FindVertexFormatBit(D3DDECLUSAGE_COLOR, 1), 0x10000u);
  EXPECT_EQ(FindVertexFormatBit(D3DDECLUSAGE_TEXCOORD, 7), 0x1000000u);
  EXPECT_EQ(FindVertexFormatBit(D3DDECLUSAGE_POSITION, 0), 0x10u);  // the first in table order
  // A usage and index pair that matches no element yields 0.
  EXPECT_EQ(FindVertexFormatBit(D3DDECLUSAGE_TANGENT, 1), 0u);
  // The entry behind the counted elements closes the table with all bits set.
  EXPECT_EQ(kDspVertexElements[kDspVertexElementCount].bit, 0xFFFFFFFFu);
}

TEST(DspVertexFormat, DeclarationsEmitOnlyWantedElementsAtTheirStreamOffsets) {
  using E = SDspVertexElement9;
  struct Case {
    const char* name;
    // One mask and one format per stream, paired by index; an element is emitted when both contain
    // its bit.
    std::vector<uint32_t> wanted, formats;
    std::vector<E> elements;  // without the end element
  };
  // In 0x28001 the unwanted position (12 bytes) and colour (4) still count, so the texture
  // coordinate sits at 16. With two streams both masks are equal, yet stream 1 yields only the
  // elements of its own format, and its offsets start at 0 again.
  const Case cases[] = {
      {"XYZ or XYZW over XYZ", {0x4000001}, {0x1}, {E{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}}},
      {"two streams",
       {0x20801 | 0xC, 0x20801 | 0xC},
       {0x20801, 0xC},
       {E{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, E{0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        E{0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        E{1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
        E{1, 4, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BLENDINDICES, 0}}},
      {"offsets count unwanted elements",
       {kDspVfTex1},
       {0x28001},
       {E{0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}}},
      {"any position, normal and texture coordinate",
       {0x6E020813},
       {0x2800C001},
       {E{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, E{0, 12, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_NORMAL, 0},
        E{0, 28, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<E> expected = c.elements;
    expected.push_back(kDspDeclEnd);
    EXPECT_EQ(BuildVertexElements(c.wanted.data(), c.formats.data(), static_cast<uint32_t>(c.formats.size())),
              expected);
  }
  // Four streams of every element fit the largest list.
  const uint32_t all[4] = {0x7FFFF81F, 0x7FFFF81F, 0x7FFFF81F, 0x7FFFF81F};
  // The returned list includes the end element, so the limit has to leave room for it.
  EXPECT_EQ(BuildVertexElements(all, all, 4).size(), kDspMaxDeclElements);
}

namespace {

struct SPlantVertex {
  // Must describe the fields below in their order: XYZ 12 bytes, Diffuse 4, Tex1 8, together the
  // stride of 24.
  static constexpr uint32_t kFormat = 0x28001;
  float position[3];
  uint32_t color;
  float uv[2];
};

class DspVertices : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without a device.
  void SetUp() override { ASSERT_TRUE(display.CreateDevice(1024, 768)); }
  CTestRecordDisplay display;
};

}  // namespace

TEST_F(DspVertices, FixedClassesCreateTheirLayoutAndSizeZeroKeepsNoBuffer) {
  CDspStdVertices std(10, 0);
  EXPECT_EQ(std.GetStride(), 32u);
  EXPECT_EQ(std.GetByteSize(), 320u);
  EXPECT_EQ(std.GetFormat(), 0x20801u);
  EXPECT_GE(std.GetHandle(), 0);
  CDspP4sCT2sVertices small(4, 2);
  EXPECT_EQ(small.GetByteSize(), 64u);
  CDspTemplateVertices<SPlantVertex> plants(3, 0);
  EXPECT_EQ(plants.GetStride(), 24u);
  EXPECT_EQ(plants.GetFormat(), 0x28001u);

  CDspScreenVertices empty(0, 0);
  EXPECT_EQ(empty.GetHandle(), -1);
  EXPECT_EQ(empty.GetFormat(), 0x4028000u);
  // Starts as a non-null pointer, so the null below proves that the refused lock cleared it.
  void* data = &empty;
  EXPECT_FALSE(empty.Lock(data, 0, 0, false));
  EXPECT_EQ(data, nullptr);

  SPlantVertex* v = nullptr;
  ASSERT_TRUE(plants.LockAll(v));
  EXPECT_TRUE(plants.IsLocked());
  EXPECT_FALSE(plants.LockAll(v));  // locked already
  plants.Unlock();
  std.Create(0, 32, 0x20801, 0);  // resize to nothing
  EXPECT_EQ(std.GetHandle(), -1);
  EXPECT_EQ(std.GetByteSize(), 0u);
  EXPECT_EQ(std.GetFormat(), 0x20801u);

  CDspDynamicIndices16 ring(1000);
  // The ring is sized in bytes, 1000 / 2 = 500 indices; the fixed class below is sized by count, 6
  // x 4 = 24 bytes.
  EXPECT_EQ(ring.GetIndexCount(), 500u);
  EXPECT_EQ(ring.GetUsage(), 27u);
  CDspBigIndices big(6, 0);
  EXPECT_EQ(big.GetByteSize(), 24u);
}

TEST_F(DspVertices, AppendsTakeSixteenByteChunksAndWrapWithDiscard) {
  // Baseline taken before the ring exists: however often it wraps, it may add only one creation.
  const uint64_t creations = display.Device()->CountCalls(EDspRecordOp::CreateVertexBuffer);
  CDspDynamicVertices ring(64);
  struct Step {
    uint32_t bytes;
    bool discard;
    // Start of the chunk handed out and the position behind it: 20 bytes round up to 32, so from
    // cursor 16 the chunk ends at 48.
    uint32_t offset, cursor;
  };
  // 48 + 16 would end exactly at the end: it wraps; so does 16 + 48 (40 rounded up).
  const Step steps[] = {{1, false, 0, 16}, {20, false, 16, 48}, {16, false, 0, 16}, {8, true, 0, 16},
                        {40, false, 0, 48}};
  std::vector<void*> chunks;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.bytes);
    void* p = ring.AppendLock(s.bytes, s.discard);
    ASSERT_NE(p, nullptr);
    chunks.push_back(p);
    ring.Unlock();
    EXPECT_EQ(ring.GetChunkOffset(), s.offset);
    EXPECT_EQ(ring.GetCursor(), s.cursor);
  }
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::CreateVertexBuffer), creations + 1);
  // Appends write behind the last chunk; a wrap discards (fresh memory).
  EXPECT_EQ(static_cast<char*>(chunks[1]), static_cast<char*>(chunks[0]) + 16);
  EXPECT_NE(chunks[2], chunks[0]);

  // A failed lock moves neither the chunk nor the cursor.
  void* held = ring.AppendLock(1, false);
  ASSERT_NE(held, nullptr);
  // The steps left the cursor at 48, so the held 16-byte chunk wrapped: offset 0, cursor 16.
  const uint32_t offset = ring.GetChunkOffset(), cursor = ring.GetCursor();
  EXPECT_EQ(ring.AppendLock(1, false), nullptr);
  EXPECT_EQ(ring.GetChunkOffset(), offset);
  EXPECT_EQ(ring.GetCursor(), cursor);
  ring.Unlock();

  CDspDynamicIndices16 indices(64);
  ASSERT_NE(indices.AppendLock(6, false), nullptr);
  EXPECT_EQ(indices.AppendLock(6, false), nullptr);
  EXPECT_EQ(indices.GetCursor(), 16u);
}

TEST_F(DspVertices, OptimisingKeepsTheTrianglesAndReusesCachedVertices) {
  // A 16 x 16 grid of quads, listed column by column: poor for the cache.
  constexpr uint32_t kSide = 17;
  std::vector<uint16_t> list;
  for (uint32_t x = 0; x + 1 < kSide; ++x) {
    for (uint32_t y = 0; y + 1 < kSide; ++y) {
      // Upper left corner of the quad. For v = 0 the two triangles are 0, 1, 17 and 1, 18, 17.
      const auto v = static_cast<uint16_t>(y * kSide + x);
      for (uint16_t i : {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + kSide),
                         static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + kSide + 1),
                         static_cast<uint16_t>(v + kSide)}) {
        list.push_back(i);
      }
    }
  }
  // Vertices transformed by a 24-entry FIFO cache.
  auto misses = [](const std::vector<uint16_t>& l) {
    std::vector<uint16_t> fifo;
    size_t n = 0;
    for (uint16_t i : l) {
      // A hit does not move the entry to the back, which is what makes this FIFO and not least
      // recently used.
      if (std::find(fifo.begin(), fifo.end(), i) != fifo.end()) continue;
      ++n;
      fifo.push_back(i);
      if (fifo.size() > 24) fifo.erase(fifo.begin());
    }
    return n;
  };
  auto triangles = [](const std::vector<uint16_t>& l) {
    std::vector<std::array<uint16_t, 3>> t;
    for (size_t i = 0; i < l.size(); i += 3) {
      std::array<uint16_t, 3> tri{l[i], l[i + 1], l[i + 2]};
      std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());  // keeps the winding
      t.push_back(tri);
    }
    // Sorting makes the order of the triangles irrelevant, so only a lost, changed or flipped
    // triangle makes two lists differ.
    std::sort(t.begin(), t.end());
    return t;
  };
  CDspStdIndices indices(static_cast<uint32_t>(list.size()), 0);
  uint16_t* data = nullptr;
  ASSERT_TRUE(indices.LockAll(data));
  std::copy(list.begin(), list.end(), data);
  indices.Unlock();
  indices.OptimizeForVertexCache(kSide * kSide);
  EXPECT_TRUE(indices.GetState() & CDspIndices::kReordered);
  ASSERT_TRUE(indices.LockAll(data));
  // Copied while the lock is held, since the pointer is not to be used after Unlock.
  const std::vector<uint16_t> optimised(data, data + list.size());
  indices.Unlock();
  EXPECT_EQ(triangles(optimised), triangles(list));
  // A column of quads touches 34 vertices, more than the cache holds, so nothing survives to the
  // next column: 16 x 34 = 544 misses. The result must stay below 408; 289, one per vertex, is the
  // lowest possible.
  EXPECT_LT(misses(optimised), misses(list) * 3 / 4) << misses(list);

  // An index past the vertex count leaves the list as it is.
  std::vector<uint16_t> bad = {0, 1, 2, 2, 1, 9};
  // Four vertices allow indices 0 to 3, so the 9 makes the call give up without a partial reorder.
  DspOptimizeVertexCache(bad.data(), false, 2, 4);
  EXPECT_EQ(bad, (std::vector<uint16_t>{0, 1, 2, 2, 1, 9}));
}
