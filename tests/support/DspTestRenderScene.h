#pragma once
// A scene for display probes and golden images: the display main on a
// device, one view "main" with a perspective camera, the draw parameters of
// one directional light, and a working folder where materials find their
// textures by name. Each Draw is one frame:
//   CTestRenderScene scene(EDspDeviceKind::Gl, 256, 256);
//   MB2_SKIP_WITHOUT_GL(scene);
//   scene.Folder().WriteFile("checker.dds", ...);
//   CDrwResource model(scene.Folder() / "model.drs", 1);
//   CTestImage image = scene.Draw(*model.GetMeshFile(), world);

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsp/DspDrawParams.h"
#include "support/DspTestDisplay.h"
#include "content/DspTestMeshes.h"
#include "content/TempFolder.h"
#include "base/GeoTransform.h"

class CDspMaterial;
class CDspMesh;
class CDspMeshFile;
class CDspRenderState;
class CDspView;
enum class EDspDeviceKind : uint32_t;

class CTestRenderScene {
 public:
  // The camera at (0, 0, -4) looking along +z with projection scales 2 (about
  // 53 degrees), the light from the upper left front, opacity and tint 1.
  CTestRenderScene(EDspDeviceKind kind, uint32_t width, uint32_t height, uint32_t shaderVersionLimit = 0);
  ~CTestRenderScene();
  CTestRenderScene(const CTestRenderScene&) = delete;
  CTestRenderScene& operator=(const CTestRenderScene&) = delete;

  bool Started() const { return m_display.Started() && m_view; }
  const std::string& Reason() const { return m_display.Reason(); }
  CTestDisplay& Display() { return m_display; }
  const CTestTempFolder& Folder() const { return m_folder; }
  CDspView* View() const { return m_view; }
  SDspDrawParams& Params() { return m_params; }
  // The adapter's description, for the golden comparison.
  std::string Renderer();

  void SetCamera(const CGeoTransform& camera, float projectionScale);
  // An orthographic camera instead: `halfWidth` world units either side.
  void SetOrthoCamera(const CGeoTransform& camera, float halfWidth);
  // `toLight` need not be unit length; ambient above and below as the
  // lighting constants take them.
  void SetDirectionalLight(const float toLight[3], const float colour[3], const float above[3], const float below[3]);
  // Clears to `background` and the depth, draws the mesh file at `world` in
  // one frame and answers the back buffer.
  CTestImage Draw(CDspMeshFile& mesh, const CGeoTransform& world, const float background[3]);
  // The same with one mesh and its material; `stateAfterDraw` (when given)
  // receives the render state as the draw left it. `target` (a view of the
  // display main, with the scene's camera) draws into its render target
  // instead of the back buffer.
  CTestImage Draw(CDspMesh& mesh, CDspMaterial& material, const CGeoTransform& world, const float background[3],
                  CDspRenderState* stateAfterDraw = nullptr, CDspView* target = nullptr);

 private:
  CTestImage Frame(CDspView* view, const float background[3], const std::function<void()>& draw);

  CTestDisplay m_display;
  CTestTempFolder m_folder;
  CTestWorkingFolder m_cwd{m_folder.Path()};
  CDspView* m_view = nullptr;
  SDspDrawParams m_params;
  CGeoTransform m_camera;
  float m_projectionScale = 2.0f;
  float m_orthoHalfWidth = 0.0f;  // > 0: orthographic
};

// A vertex of the lit sub-meshes: position, normal, texture coordinate.
struct STestLitVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// One stream of position and normal (format 0x801), and the texture
// coordinate (0x20801) when `textured`; the box from the positions.
STestSubMesh TestLitSubMesh(const std::vector<STestLitVertex>& vertices, const std::vector<uint16_t>& indices,
                            bool textured);
// The six faces of a cube of the given half size round the origin, outward
// normals, each face's texture coordinates 0-1; (v1 - v0) x (v2 - v0) of
// each triangle points outwards (the front side under the handlers' cull mode).
STestSubMesh TestLitCube(float half, bool textured);
