/*
 * Draws one mesh per frame with a stored camera and light and hands back the captured picture.
 * Both `Draw` overloads pass their draw call as a function to `Frame`, which sets the camera,
 * clears, draws and captures in a fixed order. Camera and light settings last until they are
 * changed, so they apply to every later frame. The rest builds small lit meshes as raw vertex
 * bytes, ready for a mesh file.
 */
#include "support/DspTestRenderScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/DspMesh.h"
#include "dsp/DspMeshFile.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"

CTestRenderScene::CTestRenderScene(EDspDeviceKind kind, uint32_t width, uint32_t height, uint32_t shaderVersionLimit)
    : m_display(kind, static_cast<int32_t>(width), static_cast<int32_t>(height), shaderVersionLimit) {
  // Leaving here keeps `m_view` null, so `Started` answers false and `Frame` gives empty images.
  // The draw parameters are then not filled in.
  if (!m_display.CreateDevice(width, height) || !m_display.Started()) return;
  m_view = m_display.Main().CreateView("main", nullptr, 0);
  m_camera.translation = {0, 0, -4};
  m_params.opacity = 1.0f;
  std::fill(std::begin(m_params.scales), std::end(m_params.scales), 1.0f);
  std::fill(std::begin(m_params.tint), std::end(m_params.tint), 1.0f);
  std::fill(std::begin(m_params.secondColor), std::end(m_params.secondColor), 0.0f);
  const float toLight[3] = {-1, 1, -1}, colour[3] = {0.8f, 0.75f, 0.7f}, above[3] = {0.2f, 0.2f, 0.25f},
              below[3] = {0.1f, 0.1f, 0.1f};
  SetDirectionalLight(toLight, colour, above, below);
}

// The view is released in the body, while the display it came from still exists; the members go
// afterwards.
CTestRenderScene::~CTestRenderScene() {
  if (m_view) m_view->Release();
}

std::string CTestRenderScene::Renderer() {
  std::string description;
  if (Started()) m_display.Main().GetAdapterDescription(description, 0);
  return description;
}

void CTestRenderScene::SetCamera(const CGeoTransform& camera, float projectionScale) {
  m_camera = camera;
  m_projectionScale = projectionScale;
  // `Frame` chooses the projection by this value alone, so it must return to 0 or an earlier
  // orthographic camera would stay in force.
  m_orthoHalfWidth = 0.0f;
}

void CTestRenderScene::SetOrthoCamera(const CGeoTransform& camera, float halfWidth) {
  m_camera = camera;
  m_orthoHalfWidth = halfWidth;
}

// Fills twelve floats: direction to the light, its colour, ambient above and ambient below, three
// each. {0, 3, 4} has length 5 and is stored as {0, 0.6, 0.8}; a zero vector stays zero instead of
// being divided by its length.
void CTestRenderScene::SetDirectionalLight(const float toLight[3], const float colour[3], const float above[3],
                                           const float below[3]) {
  const float length = std::sqrt(toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]);
  for (int i = 0; i < 3; ++i) {
    m_params.directional[i] = length > 0 ? toLight[i] / length : 0.0f;
    m_params.directional[3 + i] = colour[i];
    m_params.directional[6 + i] = above[i];
    m_params.directional[9 + i] = below[i];
  }
}

CTestImage CTestRenderScene::Frame(CDspView* view, const float background[3], const std::function<void()>& draw) {
  if (!Started()) return {};
  bool reset = false;
  if (!m_display.Main().BeginFrame(reset)) return {};
  if (m_orthoHalfWidth > 0.0f) {
    view->SetOrthoCamera(m_camera, m_orthoHalfWidth, m_orthoHalfWidth);
  } else {
    view->SetPerspectiveCamera(m_camera, m_projectionScale, m_projectionScale);
  }
  // When the scene is refused, nothing is cleared or drawn, but the frame that was begun is still
  // ended and captured.
  if (view->BeginScene(kDspPassColor)) {
    m_display.Main().ClearColor(background, 1.0f);
    m_display.Main().ClearDepth();
    draw();
    view->EndScene();
  }
  m_display.Main().EndFrame();
  return m_display.Capture();
}

CTestImage CTestRenderScene::Draw(CDspMeshFile& mesh, const CGeoTransform& world, const float background[3]) {
  return Frame(m_view, background, [&] { mesh.Render(m_view, world, nullptr, nullptr, &m_params, 0); });
}

CTestImage CTestRenderScene::Draw(CDspMesh& mesh, CDspMaterial& material, const CGeoTransform& world,
                                  const float background[3], CDspRenderState* stateAfterDraw, CDspView* target) {
  CDspView* view = target ? target : m_view;
  return Frame(view, background, [&] {
    view->SetWorldTransform(world);
    mesh.Render(view, &m_params, &material, nullptr, 0);
    // Copied inside the scene, before `EndScene` and `EndFrame` can change the state. If the draw
    // never runs, the caller's object keeps its old content.
    if (stateAfterDraw && CDspRenderStateDX9::Get()) *stateAfterDraw = *CDspRenderStateDX9::Get();
  });
}

namespace {

// Writes the lowest byte first whatever the host's byte order: 1.0f is 0x3F800000 and becomes 00
// 00 80 3F.
void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace

STestSubMesh TestLitSubMesh(const std::vector<STestLitVertex>& vertices, const std::vector<uint16_t>& indices,
                            bool textured) {
  STestSubMesh mesh;
  mesh.vertexCount = static_cast<uint32_t>(vertices.size());
  mesh.indices = indices;
  STestSubMeshStream& stream = mesh.streams.front();
  stream.format = textured ? 0x20801 : 0x801;
  // Position and normal are six floats, 24 bytes; the texture coordinate adds two floats, making
  // 32. The loop below must write the same fields in this order.
  stream.stride = textured ? 32 : 24;
  for (int i = 0; i < 3; ++i) {
    // The box starts at the first vertex, not at zero, so a mesh away from the origin does not get
    // the origin in its box. Without vertices it is all zeros.
    mesh.box[i] = vertices.empty() ? 0.0f : vertices.front().position[i];
    mesh.box[3 + i] = mesh.box[i];
  }
  for (const STestLitVertex& v : vertices) {
    for (float f : v.position) PutFloat(stream.bytes, f);
    for (float f : v.normal) PutFloat(stream.bytes, f);
    if (textured) {
      for (float f : v.uv) PutFloat(stream.bytes, f);
    }
    for (int i = 0; i < 3; ++i) {
      mesh.box[i] = std::min(mesh.box[i], v.position[i]);
      mesh.box[3 + i] = std::max(mesh.box[3 + i], v.position[i]);
    }
  }
  return mesh;
}

// Each face has four vertices of its own, since the normals differ at a shared corner: 24 vertices
// and 36 indices in all.
STestSubMesh TestLitCube(float half, bool textured) {
  std::vector<STestLitVertex> vertices;
  std::vector<uint16_t> indices;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      // Two axes across the face; the triangles are wound so that
      // (v1 - v0) x (v2 - v0) points along the normal, the side that the
      // handlers' cull mode (counter-clockwise culled) keeps.
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      const auto base = static_cast<uint16_t>(vertices.size());
      const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
      for (const auto& c : corners) {
        STestLitVertex v{};
        v.position[axis] = sign * half;
        // The sign mirrors the negative face, which turns its winding round, so one index order
        // serves both sides. On the +x face with half 1, v0, v2, v1 are (1, -1, 1), (1, -1, -1),
        // (1, 1, 1); their edges (0, 0, -2) and (0, 2, 0) have the cross product (4, 0, 0),
        // outwards.
        v.position[a] = c[0] * half * sign;
        v.position[b] = c[1] * half;
        v.normal[axis] = sign;
        v.uv[0] = (c[0] + 1) * 0.5f;
        // The second coordinate runs against the corner's: corner (-1, 1) gets (0, 0) and (1, -1)
        // gets (1, 1).
        v.uv[1] = (1 - c[1]) * 0.5f;
        vertices.push_back(v);
      }
      for (uint16_t i : {0, 2, 1, 2, 3, 1}) indices.push_back(static_cast<uint16_t>(base + i));
    }
  }
  return TestLitSubMesh(vertices, indices, textured);
}
