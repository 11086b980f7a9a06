/*
 * Draws meshes on a recording display and checks the draw calls it collected: the operation, the
 * primitive count, the bound streams and the vertex declaration. Each draw needs a device, an open
 * frame and a view inside a scene, in that order; SMeshFixture sets this up, and the last test
 * does it by hand because it replaces the device between rounds. Static meshes are read from
 * records made by TestWriteSubMesh, while stream meshes copy their staged vertices into the rings
 * of the shared dynamic mesh. The ring cursor carries over from draw to draw, so those tests
 * compare offsets with a position read beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseDriverTable.h"
#include "base/BaseMemoryStream.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspDynamicMesh.h"
#include "dsp/DspMesh.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "content/DspTestMeshes.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// A display in a frame with one active back-buffer view.
struct SMeshFixture {
  // Declared first and so destroyed last; device and view are plain pointers obtained from it and
  // must not be used after it is gone.
  CTestRecordDisplay display;
  CDspRecordDevice* device = nullptr;
  CDspView* view = nullptr;
  SDspDrawParams params;
  explicit SMeshFixture(uint32_t pass = kDspPassColor) {
    display.CreateDevice(800, 600);
    device = display.Device();
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    // The pass code is set for the whole scene, so a test that needs another pass has to build
    // another fixture.
    view->BeginScene(pass);
  }
  ~SMeshFixture() {
    // The destructor body runs before the members are destroyed, so scene and frame are closed in
    // reverse order while the display still exists.
    view->EndScene();
    display.Main().EndFrame();
  }
  // Gives null before the first draw. The pointer refers into the recorder's own list, so it is
  // fetched again after every Render.
  const SDspRecordDraw* LastDraw() const { return device->GetDraws().empty() ? nullptr : &device->GetDraws().back(); }
};

// The byte string and the stream die on return, so the mesh must have finished reading inside its
// constructor. A damaged record throws from here.
std::unique_ptr<CDspStaticMesh> ReadSubMesh(const STestSubMesh& record) {
  const std::string bytes = TestWriteSubMesh(record);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  return std::make_unique<CDspStaticMesh>(in);
}

}  // namespace

TEST(DspMesh, PrimitiveCountsFollowTheTypeAndDynamicDataOverrides) {
  SMeshFixture f;
  CTestMaterial material(0x20801);
  CDspStdMesh mesh(7, 0, false);
  ASSERT_TRUE(mesh.Render(f.view, &f.params, &material, nullptr, 0));
  ASSERT_NE(f.LastDraw(), nullptr);
  EXPECT_EQ(f.LastDraw()->op, EDspRecordOp::DrawPrimitive);
  // Seven vertices as a triangle list give 7 / 3 = 2 triangles, and the spare vertex is dropped.
  EXPECT_EQ(f.LastDraw()->primitiveCount, 2u);

  CDspMaterialDynamicData data;
  // A count in the dynamic data is used as it stands, even though seven vertices make only two
  // triangles.
  data.primitiveCount = 5;
  ASSERT_TRUE(mesh.Render(f.view, &f.params, &material, &data, 0));
  EXPECT_EQ(f.LastDraw()->primitiveCount, 5u);

  struct Case {
    uint32_t type, elements, primitives;
  };
  // Lists divide and round down, so 5 line elements give 2 lines. Strips subtract instead: 5
  // elements of a triangle strip give 3 triangles. Too short a strip must give 0 and not wrap
  // below zero, and so must the unknown type 9.
  for (const Case& c : {Case{kDspPointList, 5, 5}, Case{kDspLineList, 5, 2}, Case{kDspLineStrip, 1, 0},
                        Case{kDspTriangleList, 7, 2}, Case{kDspTriangleStrip, 2, 0}, Case{kDspTriangleStrip, 5, 3},
                        Case{9, 9, 0}}) {
    EXPECT_EQ(CDspMesh::PrimitiveCount(c.type, c.elements), c.primitives) << c.type << "/" << c.elements;
  }
  // Remembered so that the two refused renders can be shown to have recorded nothing: a strip of
  // one vertex has no primitives, and a material with mask 0 asks for no vertex data.
  const size_t draws = f.device->GetDraws().size();
  CDspStdMesh strip(1, 0, false);
  strip.primitiveType = kDspLineStrip;
  EXPECT_FALSE(strip.Render(f.view, &f.params, &material, nullptr, 0));
  material.SetMask(0);
  EXPECT_FALSE(mesh.Render(f.view, &f.params, &material, nullptr, 0));
  EXPECT_EQ(f.device->GetDraws().size(), draws);

  // Indexed: the view's start index and the mesh's counts.
  CDspStdMesh indexed(4, 6, false);
  material.SetMask(0x20801);
  ASSERT_TRUE(indexed.Render(f.view, &f.params, &material, nullptr, 0));
  EXPECT_EQ(f.LastDraw()->op, EDspRecordOp::DrawIndexedPrimitive);
  EXPECT_EQ(f.LastDraw()->vertexCount, 4u);
  // Counted from the six indices, 6 / 3 = 2; the four vertices would have given 1.
  EXPECT_EQ(f.LastDraw()->primitiveCount, 2u);
}

TEST(DspMesh, PassCodesPickTheMaterialOperationAndMasksPickTheStreams) {
  STestSubMesh record;
  record.vertexCount = 3;
  // The second stream adds the bits 0xC to the 0x20801 of the first, and together they make the
  // mask 0x2080D used below. A mask that the first stream covers alone must not bind the second.
  record.streams = {STestSubMeshStream{0x20801, 32, {}}, STestSubMeshStream{0xC, 8, {}}};
  for (uint32_t pass : {1u, 96u}) {
    SMeshFixture f(pass);
    auto mesh = ReadSubMesh(record);
    CTestMaterial material(0x20801);
    ASSERT_TRUE(mesh->Render(f.view, &f.params, &material, nullptr, 7));
    // The 7 is the last argument of Render, handed on to the material. Pass 96 leads to the
    // normals operation instead.
    EXPECT_EQ(material.calls.back(), pass == 96 ? "RenderNormals" : "Render 7");
    EXPECT_EQ(f.LastDraw()->state.streams.size(), 1u);
    material.SetMask(0x2080D);
    ASSERT_TRUE(mesh->Render(f.view, &f.params, &material, nullptr, 7));
    EXPECT_EQ(f.LastDraw()->state.streams.size(), 2u);
    CDspMesh::SDeclaration d;
    // Asked for after the two-stream draw, so the answer has to depend on the mask passed in and
    // not on the last one drawn.
    ASSERT_TRUE(mesh->GetDeclaration(0x20801, d));
    EXPECT_EQ(d.streamsUsed, 1u);
  }
}

TEST(DspStaticMesh, RecordsFillTheBuffersAndDamagedOnesAreRefused) {
  SMeshFixture f;
  STestSubMesh unindexed;
  unindexed.vertexCount = 6;
  unindexed.indices.clear();
  auto mesh = ReadSubMesh(unindexed);
  EXPECT_EQ(mesh->indexCount, 0u);
  EXPECT_EQ(mesh->box[5], 3.0f);
  CTestMaterial material(0x20801);
  ASSERT_TRUE(mesh->Render(f.view, &f.params, &material, nullptr, 0));
  EXPECT_EQ(f.LastDraw()->op, EDspRecordOp::DrawPrimitive);
  EXPECT_EQ(f.LastDraw()->primitiveCount, 2u);

  STestSubMesh good;
  auto read = ReadSubMesh(good);
  EXPECT_EQ(read->indexCount, 3u);
  EXPECT_EQ(read->GetVertices(0)->GetFormat(), 0x20801u);

  struct Case {
    const char* name;
    STestSubMesh record;
  };
  // Each case copies the good record and spoils one aspect of it, so a refusal points to the check
  // under that name.
  std::vector<Case> cases;
  cases.push_back({"stride", good});
  cases.back().record.streams[0].stride = 24;
  cases.push_back({"format", good});
  cases.back().record.streams[0].format = 0x2;
  cases.push_back({"streams", good});
  cases.back().record.streamCount = 5;
  cases.push_back({"no streams", good});
  cases.back().record.streamCount = 0;
  cases.push_back({"index", good});
  cases.back().record.indices = {0, 1, 3};
  cases.push_back({"vertices", good});
  // At 32 bytes a vertex this count needs 0x200000000 bytes, which is 0 in 32-bit arithmetic. A
  // size check done in 32 bits would let it pass with the three bytes supplied. The indices are
  // cleared so that they cannot be the cause of the refusal.
  cases.back().record.vertexCount = 0x10000000;
  cases.back().record.indices.clear();
  cases.back().record.streams[0].bytes = {1, 2, 3};
  cases.push_back({"triangles", good});
  // Three indices for each triangle make 0x17FFFFFFD, which 32 bits would cut down to 0x7FFFFFFD.
  cases.back().record.triangleCount = 0x7FFFFFFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = TestWriteSubMesh(c.record);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    try {
      CDspStaticMesh refused(in);
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      // A search with rfind from position 0 can only match at the start, so this tests the prefix.
      // It tells the mesh's own refusal from an error raised by the stream.
      EXPECT_EQ(std::string(e.what()).rfind("CDspStaticMesh: ", 0), 0u) << e.what();
    }
  }
  // A record cut short ends in the stream's own error.
  std::string cut = TestWriteSubMesh(good);
  cut.resize(cut.size() - 4);
  CBaseMemoryStreamInput in(cut.data(), static_cast<uint32_t>(cut.size()), false);
  EXPECT_ANY_THROW(CDspStaticMesh refused(in));
}

TEST(DspStreamMesh, StagedGeometryGoesThroughTheSharedRings) {
  SMeshFixture f;
  CDspDynamicMesh* shared = CDspDynamicMesh::GetShared();
  ASSERT_NE(shared, nullptr);
  CTestMaterial material(0x20001);
  CDspStreamMesh<SDspVertex_XYZ_Tex1> a, b;
  for (auto* m : {&a, &b}) {
    for (int i = 0; i < 6; ++i) m->vertices.Add(SDspVertex_XYZ_Tex1{});
  }
  CDspVertices* ring = shared->GetVertices(0);
  // Read before the first draw, because the ring is shared and other tests may have moved it.
  const uint32_t start = ring->GetCursor();
  ASSERT_TRUE(a.Render(f.view, &f.params, &material, nullptr, 0));
  EXPECT_EQ(f.LastDraw()->op, EDspRecordOp::DrawPrimitive);
  EXPECT_EQ(f.LastDraw()->primitiveCount, 2u);
  EXPECT_EQ(f.LastDraw()->state.streams.at(0).offset, start);
  EXPECT_EQ(f.LastDraw()->state.streams.at(0).stride, 32u);
  ASSERT_TRUE(b.Render(f.view, &f.params, &material, nullptr, 0));
  // Six vertices of 32 bytes take 192 bytes, so the second mesh lands directly behind the first.
  EXPECT_EQ(f.LastDraw()->state.streams.at(0).offset, start + 192);

  // Indexed staging draws from the index chunk.
  b.indices.Add(0);
  b.indices.Add(1);
  b.indices.Add(2);
  ASSERT_TRUE(b.Render(f.view, &f.params, &material, nullptr, 0));
  EXPECT_EQ(f.LastDraw()->op, EDspRecordOp::DrawIndexedPrimitive);
  EXPECT_EQ(f.LastDraw()->primitiveCount, 1u);

  // Nothing staged: no draw, the rings stay.
  CDspStreamMesh<SDspVertex_XYZ> empty;
  const uint32_t cursor = ring->GetCursor();
  const size_t draws = f.device->GetDraws().size();
  EXPECT_FALSE(empty.Render(f.view, &f.params, &material, nullptr, 0));
  EXPECT_EQ(ring->GetCursor(), cursor);
  EXPECT_EQ(f.device->GetDraws().size(), draws);

  // Past the end of the 1 MiB ring the next chunk starts at 0.
  CDspStreamMesh<SDspVertex_XYZ_Diffuse_Tex1> big;
  // A 1 MiB ring holds 1,048,576 bytes. One chunk of 20000 vertices fits and 40000 do not, so the
  // vertex size must stay between 27 and 52 bytes for this and the oversized case below to work.
  for (int i = 0; i < 20000; ++i) big.vertices.Add(SDspVertex_XYZ_Diffuse_Tex1{});
  material.SetMask(0x28001);
  bool wrapped = false;
  for (int i = 0; i < 60 && !wrapped; ++i) {
    ASSERT_TRUE(big.Render(f.view, &f.params, &material, nullptr, 0));
    // The earlier meshes already moved the cursor past 0, so a chunk at offset 0 can only come
    // from wrapping. The limit of 60 rounds ends the loop if that never happens.
    wrapped = ring->GetChunkOffset() == 0;
  }
  EXPECT_TRUE(wrapped);

  // More than the ring holds: the copy fails and the draw is skipped.
  CDspStreamMesh<SDspVertex_XYZ_Diffuse_Tex1> huge;
  for (int i = 0; i < 40000; ++i) huge.vertices.Add(SDspVertex_XYZ_Diffuse_Tex1{});
  EXPECT_FALSE(huge.Render(f.view, &f.params, &material, nullptr, 0));

  // Indices dropped: the mesh draws unindexed with no index count left over.
  EXPECT_TRUE(shared->SetIndices(nullptr, 0));
  EXPECT_EQ(shared->indexCount, 0u);
  EXPECT_EQ(shared->GetIndices(), nullptr);
}

TEST(DspStreamMesh, StagedBytesArriveWholeAtEveryCopyLevel) {
  // Nine 32-byte vertices: two 128-byte blocks and a 32-byte tail of the
  // streaming copy, at a 16-byte aligned ring position.
  SMeshFixture f;
  CTestMaterial material(0x20001);
  CDspVertices* ring = CDspDynamicMesh::GetShared()->GetVertices(0);
  for (uint32_t level : {kDriverLevelSse, kDriverLevelGeneric}) {
    SCOPED_TRACE(level);
    // Selected before the draw, since the copy into the ring takes place inside Render.
    SelectDriverLevel(level);
    CDspStreamMesh<SDspVertex_XYZ_Tex1> mesh;
    for (int i = 0; i < 9; ++i) {
      SDspVertex_XYZ_Tex1 v;
      // Eight floats fill the 32 bytes of a vertex. The values run from level * 1000 to level *
      // 1000 + 71, so each float is unique within a round and bytes left from the other level
      // cannot match.
      for (int k = 0; k < 8; ++k) (&v.position[0])[k] = static_cast<float>(level * 1000 + i * 8 + k);
      mesh.vertices.Add(v);
    }
    ASSERT_TRUE(mesh.Render(f.view, &f.params, &material, nullptr, 0));
    void* landed = nullptr;
    // Locks the very range the draw read from, taken from its recorded stream offset, so the
    // comparison looks at what the device would have used.
    ASSERT_TRUE(ring->Lock(landed, f.LastDraw()->state.streams.at(0).offset, 9 * 32, false));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(landed) % 16, 0u);
    EXPECT_EQ(std::memcmp(landed, mesh.vertices.GetData(), 9 * 32), 0);
    ring->Unlock();
  }
}

// A mesh that outlives its display, or its device, draws on the next one
// with its own layout, although another layout took the handle it had.
TEST(DspMesh, DrawsWithItsOwnLayoutOnALaterDevice) {
  CDspStreamMesh<SDspVertex_XYZ_Tex1> mesh;
  for (int i = 0; i < 3; ++i) mesh.vertices.Add(SDspVertex_XYZ_Tex1{});
  CTestMaterial material(0x20001);
  CTestRecordDisplay display;
  std::vector<SDspVertexElement9> own;
  for (const char* round : {"first device", "a new display", "a new device of that display"}) {
    SCOPED_TRACE(round);
    // An empty own marks the first round, which has no earlier layout to compare with.
    if (own.empty()) {
      ASSERT_TRUE(display.CreateDevice(640, 480));
    } else {
      if (std::string(round) == "a new display") display.RestartDisplay();
      ASSERT_TRUE(display.CreateDevice(640, 480));
      const uint32_t other = 0x20801;
      int32_t handle = -1;
      // Must come before the mesh is drawn: the other layout then takes the first handle on the
      // new device. A mesh that kept its old handle would draw with 0x20801 instead of its own
      // 0x20001.
      ASSERT_TRUE(display.Main().GetVertexDeclaration(&other, &other, 1, handle));
    }
    bool reset = false;
    display.Main().BeginFrame(reset);
    CDspView* view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    SDspDrawParams params;
    ASSERT_TRUE(mesh.Render(view, &params, &material, nullptr, 0));
    const SDspRecordDraw& draw = display.Device()->GetDraws().back();
    // Also protects the loop, since an empty declaration saved as own would make the next round
    // look like the first.
    ASSERT_FALSE(draw.state.declaration.empty());
    if (own.empty()) own = draw.state.declaration;
    EXPECT_TRUE(draw.state.declaration == own);
    view->EndScene();
    display.Main().EndFrame();
  }
}
