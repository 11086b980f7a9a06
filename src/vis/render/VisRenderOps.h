#pragma once
// Everything one frame's passes do to the display, the scene, the terrain
// and the sky, behind one interface: the pass order is the renderer's, the
// drawing is the operations'. The game's operations draw on the display
// main; tests record the calls to check the order, codes, ranges and masks.

#include <cstdint>

class CDrwRenderList;
class CGeoCamera;
class CDspTexture;
class CDspView;
class CGeoTransform;
class CGeoVector3;
struct SVisCullParams;

// Which list a call is about.
enum class EVisList : uint8_t { kMain, kAux, kReflection, kDepth };
// Which depth target the depth and normal passes render into.
enum class EVisDepthTarget : uint8_t { kFirst, kCutScene };

class IVisRenderOps {
 public:
  virtual ~IVisRenderOps() = default;

  // Views.
  virtual bool BeginScene(CDspView* view, uint32_t pass) = 0;
  virtual void EndScene(CDspView* view) = 0;
  virtual void Clear(const float rgb[3], float alpha, bool depth) = 0;
  virtual void ClearDepth() = 0;

  // Lists: collect the scene into a list for a pass, draw ranges of it.
  virtual void Collect(EVisList list, CDrwRenderList& into, uint32_t pass, const SVisCullParams& cull) = 0;
  virtual void RenderRange(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end) = 0;
  virtual void RenderRangeNear(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end,
                               float distance) = 0;
  // The same, only keys that may lie behind a key of `occluderMask` in
  // [occluderFirst, occluderEnd): for passes that draw only behind what is drawn.
  virtual void RenderRangeBehind(EVisList list, CDrwRenderList& from, uint32_t mask, uint32_t first, uint32_t end,
                                 float distance, uint32_t occluderMask, uint32_t occluderFirst,
                                 uint32_t occluderEnd) = 0;
  // Whether items with sort keys in [first, end) were collected.
  virtual bool HasKeys(CDrwRenderList& list, uint32_t first, uint32_t end) = 0;

  // The frame's light record (direction, three colours) to the scene and
  // the terrain.
  virtual void SetLight(const float light[12]) = 0;
  // The depth setup of the depth and normal passes: the main camera and the
  // linear depth d = s · distance + b.
  virtual void SetDepthSetup(const CDspView& main, float scale, float bias) = 0;

  // Terrain (nothing without a terrain main).
  virtual void SetTerrainFarDistance(float distance) = 0;
  // Level of detail and visible sectors for the light; returns the near
  // distance.
  virtual float PrepareTerrain(const CDspView& view, const float light[12], float maxDistance) = 0;
  virtual void HandShadowMap(CDrwRenderList& list) = 0;
  virtual void RenderTerrainShadowMap(CDrwRenderList& list) = 0;
  virtual void CollectTerrainSectors(const CGeoCamera& camera) = 0;
  virtual void CollectReflectedSectors(const CGeoCamera& camera) = 0;
  virtual void DrawTerrain(CDspView* view) = 0;
  virtual void DrawTerrainDepth(CDspView* view) = 0;

  // Sky dome, sky gradient, clouds, the debug list and the ocean.
  virtual void DrawSky(CDspView* view) = 0;
  virtual void DrawSkyGradient(CDspView* view) = 0;
  virtual void DrawClouds(CDspView* view) = 0;
  // The sky cube's face into the same face of the fog cube (the sky drawn
  // there this frame, the same camera); false when it cannot be copied.
  virtual bool CopySkyFace(uint32_t face) = 0;
  virtual void DrawDebugList(CDspView* view) = 0;
  // Whether the debug list holds anything to draw this frame.
  virtual bool HasDebugDraws() const = 0;
  virtual void DrawOcean(CDspView* view, bool reflects) = 0;
  // The visual main's impostors (no scene nodes: drawn apart, every frame).
  virtual void DrawImpostors(CDspView* view) = 0;
  virtual void CopyColorForRefraction() = 0;
  virtual void DrawInterfaceBatch(CDspView* view) = 0;
  virtual void DrawFrustum(CDspView* view, const CGeoCamera& camera) = 0;
  virtual void DrawDebugOverlay(CDspView* view) = 0;
  virtual void WindDirection(const CGeoVector3& direction) = 0;

  // Depth and normal targets, and their hand-over to the post effects.
  virtual void SetDepthTarget(CDspView* view, EVisDepthTarget target) = 0;
  virtual void PublishDepthTexture(const char* parameter, EVisDepthTarget target) = 0;
  virtual void MeasureLuminance() = 0;
};
