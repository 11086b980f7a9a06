/*
 * Draws box, sphere and debug meshes through a recording device and checks the recorded draw
 * calls, then reads the vertex and index buffers back to check the geometry. The fixture holds a
 * scene open around the draws, and the buffer tests read elements by index and byte offset. Tests
 * that only fill buffers make a device and open no frame. The last test covers the vector and
 * basis helpers, which are plain arithmetic and need no device.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "base/BaseMemoryStream.h"
#include "base/GeoTransform.h"
#include "dsp/DspDebugMesh.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspHelperMeshes.h"
#include "dsp/DspQuadMesh.h"
#include "dsp/DspVectorHelpers.h"
#include "dsp/DspVertices.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "content/DspTestMeshes.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// Device, frame, view and scene are opened in that order and closed in reverse by the destructor,
// so a test can draw at once. LastDraw takes the back of the recorded list, so it needs at least
// one draw before it.
struct SHelperMeshFixture {
  CTestRecordDisplay display;
  CDspView* view = nullptr;
  SDspDrawParams params;
  SHelperMeshFixture() {
    display.CreateDevice(800, 600);
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
  }
  ~SHelperMeshFixture() {
    view->EndScene();
    display.Main().EndFrame();
  }
  const SDspRecordDraw& LastDraw() const { return display.Device()->GetDraws().back(); }
};

// Element `index` of a buffer, `count` floats from byte `offset` of its vertex.
template <size_t N>
std::array<float, N> ReadElement(CDspVertices* buffer, uint32_t index, uint32_t offset = 0) {
  std::array<float, N> out{};
  const uint8_t* data = nullptr;
  EXPECT_TRUE(buffer && buffer->LockAll(data));
  // A failed lock returns zeros after the failed expectation above, so the test goes on instead of
  // copying from a null pointer.
  if (!data) return out;
  std::memcpy(out.data(), data + index * buffer->GetStride() + offset, sizeof(float) * N);
  buffer->Unlock();
  return out;
}

// Packs floats as raw vertex bytes: 18 floats give 72 bytes, which is three vertices at a stride
// of 24.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

}  // namespace

TEST(DspQuadMesh, WireAndSolidBoxesDrawTheirCornersInTheirColour) {
  SHelperMeshFixture f;
  CDspQuadMesh wire(false);
  EXPECT_EQ(wire.primitiveType, kDspLineList);
  // Twelve edges with two indices each.
  EXPECT_EQ(wire.indexCount, 24u);
  const float a[3] = {1, 2, 3}, b[3] = {-1, -2, -3};
  wire.SetBox(a, b);  // any two opposite corners
  EXPECT_EQ(wire.box[0], -1.0f);
  EXPECT_EQ(wire.box[5], 3.0f);
  // Corner 7 has the maximum on all three axes, corner 1 on x only.
  EXPECT_EQ((ReadElement<3>(wire.GetVertices(0), 7)), (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ((ReadElement<3>(wire.GetVertices(0), 1)), (std::array<float, 3>{1, -2, -3}));

  CGeoTransform world;
  world.SetIdentity();
  ASSERT_TRUE(wire.Draw(f.view, world));
  EXPECT_EQ(f.LastDraw().op, EDspRecordOp::DrawIndexedPrimitive);
  EXPECT_EQ(f.LastDraw().type, D3DPT_LINELIST);
  EXPECT_EQ(f.LastDraw().primitiveCount, 12u);
  // Pixel of a line is coloured from vertex constant 10, three colour floats followed by alpha 1.
  EXPECT_EQ(*f.LastDraw().GetVertexConstant(10), (std::array<float, 4>{0, 1, 0, 1}));  // green
  const float red[3] = {1, 0, 0};
  wire.SetColor(red);
  ASSERT_TRUE(wire.Draw(f.view, world));
  EXPECT_EQ(*f.LastDraw().GetVertexConstant(10), (std::array<float, 4>{1, 0, 0, 1}));

  CDspQuadMesh solid(true);
  // The corners go in the other way round than for the wire box; SetBox sorts them per axis.
  solid.SetBox(b, a);
  ASSERT_TRUE(solid.Draw(f.view, world));
  EXPECT_EQ(f.LastDraw().type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(f.LastDraw().primitiveCount, 12u);
  // Every face is wound to face outwards (its normal points away from the centre).
  const uint16_t* indices = nullptr;
  ASSERT_TRUE(solid.GetIndices()->LockAll(indices));
  std::array<std::array<float, 3>, 8> corner;
  for (uint32_t i = 0; i < 8; ++i) corner[i] = ReadElement<3>(solid.GetVertices(0), i);
  for (uint32_t t = 0; t < 12; ++t) {
    const auto& p = corner[indices[t * 3]];
    const auto& q = corner[indices[t * 3 + 1]];
    const auto& r = corner[indices[t * 3 + 2]];
    const float u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const float v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    // Cross product of two edges, so its sign follows the winding order. The box is centred on the
    // origin, hence the sum of the three corners points from the centre towards the face. On the
    // face x = 1 that sum has x = 3, and the dot product is positive only if the normal also
    // points to +x.
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float outward = n[0] * (p[0] + q[0] + r[0]) + n[1] * (p[1] + q[1] + r[1]) + n[2] * (p[2] + q[2] + r[2]);
    EXPECT_GT(outward, 0.0f) << "triangle " << t;
  }
  solid.GetIndices()->Unlock();
}

TEST(DspDebugMesh, TrianglesAndNormalLinesFollowTheMode) {
  SHelperMeshFixture f;
  CDspDebugMesh mesh;
  EXPECT_EQ(mesh.GetMode(), 3u);
  EXPECT_FALSE(mesh.Render(f.view, &f.params, &mesh.GetMaterial(), nullptr, 0)) << "nothing to draw yet";

  SDspDebugVertex v[3];
  for (int i = 0; i < 3; ++i) {
    // Each vertex gets its own x, so a value read back tells which vertex it came from.
    v[i].position[0] = float(i);
    v[i].normal[0] = 0;
    v[i].normal[1] = 0;
    // With a normal length of 0.5 the tip lies 2 * 0.5 = 1 above the vertex. A normal brought to
    // unit length first would give 0.5, so the tip check below also shows that the length is kept.
    v[i].normal[2] = 2;
    v[i].uv[1] = 0.5f;
    v[i].tangent[0] = 1;
    v[i].binormal[1] = 1;
  }
  mesh.SetNormalLength(0.5f);
  ASSERT_TRUE(mesh.AddTriangle(v));
  EXPECT_EQ(mesh.vertexCount, 3u);
  EXPECT_EQ(mesh.primitiveType, kDspTriangleList);
  EXPECT_EQ((ReadElement<3>(mesh.GetVertices(0), 2)), (std::array<float, 3>{2, 0, 0}));
  // Byte 24 skips the position and the normal, three floats each.
  EXPECT_EQ((ReadElement<2>(mesh.GetVertices(0), 2, 24)), (std::array<float, 2>{0, 0.5f}));
  EXPECT_EQ((ReadElement<6>(mesh.GetVertices(2), 1)), (std::array<float, 6>{1, 0, 0, 0, 1, 0}));  // tangent, binormal
  ASSERT_TRUE(mesh.Render(f.view, &f.params, &mesh.GetMaterial(), nullptr, 0));
  EXPECT_EQ(f.LastDraw().type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(f.LastDraw().primitiveCount, 1u);

  mesh.SetMode(0);
  EXPECT_EQ(mesh.GetMaterial().block.mode, 0u);
  // Each of the three vertices becomes a line of two: vertex k starts its line at 2k and the tip
  // is at 2k + 1. Elements 2 and 3 below are therefore the line of vertex 1.
  EXPECT_EQ(mesh.vertexCount, 6u);
  EXPECT_EQ(mesh.indexCount, 6u);
  // A line from each vertex to its normal's tip, coloured from purple to yellow.
  EXPECT_EQ((ReadElement<3>(mesh.GetVertices(0), 3)), (std::array<float, 3>{1, 0, 1}));
  uint32_t* colors = nullptr;
  ASSERT_TRUE(mesh.GetVertices(1)->LockAll(colors));
  EXPECT_EQ(colors[2], 0xFF400064u);
  EXPECT_EQ(colors[3], 0xFFFFFF00u);
  mesh.GetVertices(1)->Unlock();
  ASSERT_TRUE(mesh.Render(f.view, &f.params, &mesh.GetMaterial(), nullptr, 0));
  EXPECT_EQ(f.LastDraw().type, D3DPT_LINELIST);
  EXPECT_EQ(f.LastDraw().primitiveCount, 3u);

  mesh.SetMode(2);  // the type only
  EXPECT_EQ(mesh.primitiveType, kDspTriangleList);
  // The count is still that of the lines; mode 1 is what brings back the three triangle vertices.
  EXPECT_EQ(mesh.vertexCount, 6u);
  mesh.SetMode(1);
  EXPECT_EQ(mesh.vertexCount, 3u);
}

TEST(DspDebugMesh, RefusesTrianglesPastItsStreams) {
  CTestRecordDisplay display;
  display.CreateDevice(800, 600);
  CDspDebugMesh mesh;
  SDspDebugVertex v[3];
  // The loop ends only when AddTriangle refuses, so this also depends on the refusal being
  // reported as false.
  uint32_t added = 0;
  while (mesh.AddTriangle(v)) ++added;
  EXPECT_EQ(added, CDspDebugMesh::kMaxTriangleVertices / 3);
  // Read after the refused call: both counts stand exactly at their limits, so that triangle added
  // nothing to either stream.
  EXPECT_EQ(mesh.GetTriangleVertexCount(), CDspDebugMesh::kMaxTriangleVertices);
  EXPECT_EQ(mesh.GetLineVertexCount(), CDspDebugMesh::kMaxLineVertices);
}

TEST(DspDebugMesh, TakesEveryTriangleOfASubMeshFromItsPositionAndNormalStreams) {
  CTestRecordDisplay display;
  display.CreateDevice(800, 600);
  struct Case {
    uint32_t format, stride;
    std::vector<uint8_t> bytes;
    std::array<float, 3> normal;
  };
  const Case cases[] = {
      {0x801, 24, FloatBytes({0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1, 0}), {0, 0, 1}},
      {0x1, 12, FloatBytes({0, 0, 0, 1, 0, 0, 2, 0, 0}), {0, 1, 0}},  // no normal: up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    STestSubMesh record;
    // The second triangle runs backwards, so output vertex 3 comes from source vertex 2, with x =
    // 2. Three source vertices become six, one for each index, and are not shared.
    record.indices = {0, 1, 2, 2, 1, 0};
    record.streams = {STestSubMeshStream{c.format, c.stride, c.bytes}};
    const std::string bytes = TestWriteSubMesh(record);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    CDspStaticMesh source(in);
    CDspDebugMesh mesh;
    ASSERT_TRUE(mesh.AddStaticMesh(source));
    EXPECT_EQ(mesh.GetTriangleVertexCount(), 6u);
    EXPECT_EQ((ReadElement<3>(mesh.GetVertices(0), 3)), (std::array<float, 3>{2, 0, 0}));  // the second triangle's first
    // Byte 12 of a vertex is its normal, here taken from source vertex 1.
    EXPECT_EQ((ReadElement<3>(mesh.GetVertices(0), 1, 12)), c.normal);
  }
}

TEST(DspSphereMesh, ThreeClosedCirclesInsideItsBox) {
  SHelperMeshFixture f;
  CSphereMesh sphere;
  EXPECT_EQ(sphere.primitiveType, kDspLineList);
  // Three circles of 36 segments, two indices each: 3 * 36 * 2 = 216.
  EXPECT_EQ(sphere.indexCount, 216u);
  sphere.SetRadius(2.0f);
  EXPECT_EQ((std::array<float, 6>{sphere.box[0], sphere.box[1], sphere.box[2], sphere.box[3], sphere.box[4],
                                  sphere.box[5]}),
            (std::array<float, 6>{-2, -2, -2, 2, 2, 2}));
  // Each circle starts at angle 0 in its plane: XZ, XY, YZ.
  EXPECT_EQ((ReadElement<3>(sphere.GetVertices(0), 0)), (std::array<float, 3>{2, 0, 0}));
  EXPECT_EQ((ReadElement<3>(sphere.GetVertices(0), 36)), (std::array<float, 3>{2, 0, 0}));
  EXPECT_EQ((ReadElement<3>(sphere.GetVertices(0), 72)), (std::array<float, 3>{0, 2, 0}));
  // Points are 10 degrees apart, so point 9 is at 90. The cosine is not exactly zero in floats,
  // hence the tolerance.
  const auto quarter = ReadElement<3>(sphere.GetVertices(0), 9);  // 90 degrees in XZ
  EXPECT_NEAR(quarter[0], 0.0f, 1e-5f);
  EXPECT_NEAR(quarter[2], 2.0f, 1e-5f);
  const uint16_t* indices = nullptr;
  ASSERT_TRUE(sphere.GetIndices()->LockAll(indices));
  for (uint32_t circle = 0; circle < 3; ++circle) {
    SCOPED_TRACE(circle);
    // Segment s of a circle has its pair at (circle * 36 + s) * 2. For circle 1 the last pair is
    // at 142 and joins point 71 back to point 36.
    const uint32_t last = (circle * 36 + 35) * 2;  // the 36th segment closes the circle
    EXPECT_EQ(indices[last], circle * 36 + 35);
    EXPECT_EQ(indices[last + 1], circle * 36);
  }
  sphere.GetIndices()->Unlock();

  CGeoTransform world;
  world.SetIdentity();
  ASSERT_TRUE(sphere.Draw(f.view, world));
  EXPECT_EQ(f.LastDraw().primitiveCount, 108u);
  EXPECT_EQ(*f.LastDraw().GetVertexConstant(10), (std::array<float, 4>{1, 0, 1, 1}));  // magenta
}

TEST(DspVectorHelpers, NormaliseRotateAndAdvanceABasis) {
  CGeoVector3 tiny(1e-8f, 0, 0);
  // The measured length is returned even when the vector is left alone, so a caller can tell the
  // two cases apart.
  EXPECT_FLOAT_EQ(VectorNormalizeInPlace(tiny), 1e-8f);
  EXPECT_EQ(tiny, CGeoVector3(1e-8f, 0, 0)) << "too short: unchanged";
  CGeoVector3 v(3, 0, 4);
  EXPECT_EQ(VectorNormalizeInPlace(v), 5.0f);
  EXPECT_FLOAT_EQ(v.Length(), 1.0f);

  // A quarter turn about a non-unit +y axis takes x to -z and z to x.
  CGeoMatrix33 basis;
  // The axis has length 3 and still gives a pure quarter turn, so its length must not affect the
  // result.
  BasisRotate(basis, {0, 3, 0}, 1.5707964f);
  const CGeoVector3 expected[3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((basis.Row(i) - expected[i]).Length(), 0.0f, 1e-6f) << i;
  const CGeoMatrix33 before = basis;
  BasisRotate(basis, {0, 0, 0}, 1.0f);
  EXPECT_EQ(basis, before) << "no axis, no turn";

  // Advancing keeps the rows orthogonal and right-handed; the rebuilt rows are
  // not renormalised, so their length drifts only slightly.
  BasisSet(basis, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  for (int step = 0; step < 10; ++step) BasisAdvance(basis, {0.1f, 0.2f, -0.3f});
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(basis.Row(i).Length(), 1.0f, 1e-3f) << i;
    EXPECT_NEAR(basis.Row(i).Dot(basis.Row((i + 1) % 3)), 0.0f, 1e-5f) << i;
  }
  // The triple product is near +1 for a right-handed basis and near -1 for a mirrored one, which
  // the length and right-angle checks above would let through.
  EXPECT_GT(basis.Row(0).Cross(basis.Row(1)).Dot(basis.Row(2)), 0.99f);
}
