#pragma once
// What the toolkit needs of the display to draw: the shared dynamic mesh that
// draws one batch of vertices with a material, the interface view with its
// scene bracket and camera reset, the frame bracket and the untextured
// material of plain quads. The display installs its implementation at
// start-up; tests install a recording fake. Without one nothing is drawn.

#include <cstdint>

class CDspMaterial;
class CDspView;
struct SDspDrawParams;

// One non-indexed draw of the shared dynamic mesh.
struct SUIDrawBatch {
  const void* vertices = nullptr;
  uint32_t vertexCount = 0;
  uint32_t vertexSize = 0;
  uint32_t vertexFormat = 0;   // EDspVertexFormat bits
  uint32_t primitiveType = 0;  // 1 line list, 3 triangle list
  CDspMaterial* material = nullptr;
  // The batch's vertex-declaration cache: -1 until the display stores its handle.
  int32_t* declarationHandle = nullptr;
};

class IUIDrawSurface {
 public:
  virtual ~IUIDrawSurface() = default;

  // Copies the vertices into the shared dynamic mesh and draws them.
  virtual void DrawBatch(CDspView* view, const SDspDrawParams* params, const SUIDrawBatch& batch) = 0;
  // After the last batch: the shared mesh drops the borrowed declaration cache.
  virtual void EndBatches() = 0;

  // The frame bracket; BeginFrame false when the device cannot draw now.
  virtual bool BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual CDspView* CreateView(const char* name) = 0;
  virtual void ReleaseView(CDspView* view) = 0;
  virtual bool BeginScene(CDspView* view, int32_t pass) = 0;
  virtual void EndScene(CDspView* view) = 0;
  // Identity camera and default projection.
  virtual void ResetCamera(CDspView* view) = 0;
  // The material of untextured quads (vertex colours only).
  virtual CDspMaterial* GetUntexturedMaterial() = 0;
  // Frees the pointer from any confinement.
  virtual void ReleaseCursorClip() = 0;
  // Clears the back buffer to a colour (0xRRGGBB), and its depth, inside a frame.
  virtual void ClearScreen(uint32_t /*rgb*/, float /*alpha*/) {}
  // The view's target size in pixels; the screen's unless the display says otherwise.
  virtual void GetViewSize(CDspView* view, float& width, float& height);
};

// The installed surface, or null.
void UISetDrawSurface(IUIDrawSurface* surface);
IUIDrawSurface* UIGetDrawSurface();
// The view's size through the installed surface, else the screen's.
void UIGetViewSize(CDspView* view, float& width, float& height);
// Half-texel alignment of a quad's texture corners: texel centres land on
// pixel centres at any scale, for a source of the size in texels drawn over
// pixels x0..x1, y0..y1.
void UIAlignHalfTexel(float sourceWidth, float sourceHeight, float x0, float y0, float x1, float y1, float& uLeft,
                      float& uRight, float& vBottom, float& vTop);
