/*
 * Checks how vertex batches are collected, limited, ordered, drawn, emptied and copied. Vertices
 * go in through AddVertices, Render hands the batches to a fake display, and the tests read back
 * either the display's list of draws or the batches themselves. Most additions pass through the
 * fixture's helper, which fills the bytes from the order number. Batches outlive a clear, so
 * several tests hold a reference to one across Clear or Render and look at it again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/UiFakeDisplay.h"
#include "ui/UIBatchRenderer.h"

namespace {

constexpr uint32_t kQuadFormat = 0x28001, kGlyphFormat = 0x78014;
constexpr uint32_t kLines = 1, kTriangles = 3;

class UIBatchRenderer : public ::testing::Test {
 protected:
  // Each byte holds the order number, so the bytes of a draw tell which order they came from. A
  // negative material number stands for a null material.
  void Add(int32_t order, int material, uint32_t count, uint32_t size = 32, uint32_t format = kQuadFormat,
           uint32_t primitive = kTriangles) {
    std::vector<uint8_t> bytes(size_t{count} * size, static_cast<uint8_t>(order));
    batches.AddVertices(order, material < 0 ? nullptr : CUiFakeDisplay::Material(material), format, size, count,
                        bytes.data(), primitive);
  }
  void Render(bool clearAfter = true) { batches.Render(nullptr, nullptr, clearAfter); }

  // Declared before the renderer, so it is destroyed after it.
  CUiFakeDisplay display;
  CUIBatchRenderer batches;
};

}  // namespace

TEST_F(UIBatchRenderer, AnAddReachingTheLimitIsDroppedWholeAndASmallerOneStillFits) {
  // 16,383 vertices of 32 bytes fill 524,256 bytes; one more reaches 524,288.
  Add(0, 1, 16383);
  Add(0, 1, 1);
  ASSERT_EQ(batches.GetBatches().size(), 1u);
  EXPECT_EQ(batches.GetBatches().begin()->second.vertices.GetSize(), 524256u);
  batches.Clear();
  // The dropped add must still leave a batch behind, since the next line dereferences begin().
  Add(0, 1, 16384);  // exactly the limit: dropped
  EXPECT_EQ(batches.GetBatches().begin()->second.vertices.GetSize(), 0u);
  Add(0, 1, 2);
  EXPECT_EQ(batches.GetBatches().begin()->second.vertices.GetSize(), 64u);
}

TEST_F(UIBatchRenderer, EmptyAndMateriallessBatchesDrawNothingAndTheLatterKeepItsBytes) {
  Add(0, 1, 0);
  Add(1, -1, 6);
  EXPECT_EQ(batches.GetBatches().size(), 2u);
  // This render clears afterwards, yet the batch without a material keeps its 6 * 32 = 192 bytes;
  // an explicit Clear is needed to empty it.
  Render();
  EXPECT_TRUE(display.GetDrawn().empty());
  // Order 1 sorts after order 0, so the last entry is the one without a material.
  const SUIBatch& unmaterialled = std::prev(batches.GetBatches().end())->second;
  EXPECT_EQ(unmaterialled.vertices.GetSize(), 6u * 32u);
  batches.Clear();
  EXPECT_EQ(unmaterialled.vertices.GetSize(), 0u);
}

// The first add fixes the batch's vertex size at 48. The second add's bytes are appended with its
// own size, giving 144 + 64 = 208 bytes.
TEST_F(UIBatchRenderer, AKeyDifferingOnlyInVertexSizeReachesTheSameBatch) {
  Add(2, 1, 3, 48, kGlyphFormat);
  Add(2, 1, 2, 32, kGlyphFormat);
  ASSERT_EQ(batches.GetBatches().size(), 1u);
  const SUIBatch& batch = batches.GetBatches().begin()->second;
  EXPECT_EQ(batch.vertexSize, 48u);
  EXPECT_EQ(batch.vertices.GetSize(), 3u * 48u + 2u * 32u);
}

// Within one order and primitive type the painter's order is the order the
// primitives came in, whatever addresses the heap gave the materials: a
// widget's picture and a translucent quad beside it at the same depth must
// not swap places from run to run.
TEST_F(UIBatchRenderer, BatchesDrawByOrderThenLinesBeforeTrianglesThenInTheOrderTheyWereFilled) {
  struct SDraw {
    int material;
    uint32_t primitive;
    uint32_t count;
  };
  // A failed ASSERT leaves just this lambda, not the test, so the size check protects the indexing
  // below it.
  auto expectDrawn = [&](const std::vector<SDraw>& expected) {
    const auto& drawn = display.GetDrawn();
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[i].material, CUiFakeDisplay::Material(expected[i].material));
      EXPECT_EQ(drawn[i].primitiveType, expected[i].primitive);
      EXPECT_EQ(drawn[i].vertexCount, expected[i].count);
      EXPECT_EQ(drawn[i].vertexFormat, kQuadFormat);
    }
  };
  // Added first but drawn last, because order 5 comes after order 4.
  Add(5, 1, 6);
  Add(4, 9, 6);
  Add(4, 2, 6, 32, kQuadFormat, kTriangles);
  Add(4, 3, 8, 32, kQuadFormat, kLines);
  Add(4, 9, 6);  // joins its batch, which keeps its place
  Render();
  expectDrawn({{3, kLines, 8}, {9, kTriangles, 12}, {2, kTriangles, 6}, {1, kTriangles, 6}});
  EXPECT_EQ(display.GetDrawn()[3].bytes.front(), 5);  // the order-5 batch's own bytes

  // The next frame fills them the other way round, and draws them so.
  display.Clear();
  // The batches of the first frame still exist, so their place must be taken from this frame's
  // filling and not from their creation.
  Add(4, 2, 6);
  Add(4, 9, 6);
  Render();
  expectDrawn({{2, kTriangles, 6}, {9, kTriangles, 6}});

  // A copy of the batches keeps their order.
  display.Clear();
  CUIBatchRenderer cache;
  // The temporary vector lives until the end of the statement, so the bytes must be copied during
  // the call. 192 is 6 vertices of 32 bytes.
  cache.AddVertices(4, CUiFakeDisplay::Material(9), kQuadFormat, 32, 6, std::vector<uint8_t>(192).data(), kTriangles);
  cache.AddVertices(4, CUiFakeDisplay::Material(2), kQuadFormat, 32, 6, std::vector<uint8_t>(192).data(), kTriangles);
  // The cache was filled 9 then 2, the reverse of the frame before, so the expected order can come
  // only from the cache.
  batches.AppendBatches(cache);
  Render();
  expectDrawn({{9, kTriangles, 6}, {2, kTriangles, 6}});
}

TEST_F(UIBatchRenderer, RenderWithClearAfterEmptiesButKeepsCapacityAndTheDeclaration) {
  Add(0, 1, 6);
  Render();
  const SUIBatch& batch = batches.GetBatches().begin()->second;
  const size_t capacity = batch.vertices.GetCapacity();
  const int32_t handle = batch.declarationHandle;
  // A handle of -1 means that no declaration has been made yet; the first Render with vertices
  // replaces it.
  EXPECT_NE(handle, -1);
  display.Clear();
  Render();
  EXPECT_TRUE(display.GetDrawn().empty());
  EXPECT_EQ(batch.vertices.GetCapacity(), capacity);
  Add(0, 1, 6);
  Render();
  EXPECT_EQ(batch.declarationHandle, handle);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(batch.vertices.GetData()) % 64, 0u);
}

TEST_F(UIBatchRenderer, GrowthCountsFromTheSizeAndAppendCopiesBatchesWithoutTheLimit) {
  Add(0, 1, 1, 8);  // 8 bytes: capacity 0 * 3 / 2 + 16
  EXPECT_EQ(batches.GetBatches().begin()->second.vertices.GetCapacity(), 16u);
  // 24 bytes no longer fit in 16. Growing from the capacity instead of the size would give 16 * 3
  // / 2 + 16 = 40.
  Add(0, 1, 2, 8);  // 24 bytes: 8 * 3 / 2 + 16 = 28
  EXPECT_EQ(batches.GetBatches().begin()->second.vertices.GetCapacity(), 28u);

  CUIBatchRenderer big;
  std::vector<uint8_t> bytes(32 * 16383);
  big.AddVertices(0, CUiFakeDisplay::Material(1), kQuadFormat, 32, 16383, bytes.data(), kTriangles);
  CUIBatchRenderer target;
  target.AppendBatches(big);
  // The second append brings the batch to 1,048,512 bytes, twice what AddVertices accepts for this
  // vertex size.
  target.AppendBatches(big);
  EXPECT_EQ(target.GetBatches().begin()->second.vertices.GetSize(), 2u * 32u * 16383u);
}
