#pragma once
// Views on our device: the target surface (back buffer or a render-target
// texture's face), activation and the active-view stack of the display main,
// redundancy-filtered bindings shared by all views, draws with statistics,
// and the camera's vertex constants.

#include <string>

#include "dsp/DspView.h"

class IDspDevice9;
class IDspSurface9;

class CDspViewDX9 final : public CDspView {
 public:
  enum ETargetKind : uint32_t { kBackBuffer = 0, kBackBufferRect = 1, kTexture = 2, kTextureRect = 3 };

  // Viewport (view coordinates) given; the target from the texture or the back buffer.
  CDspViewDX9(const std::string& name, CDspTexture* target, uint32_t face, bool rect);

  void Release() override;
  void SetStreamSource(uint32_t stream, int32_t handle, uint32_t offset, uint32_t stride) override;
  void ResetStreams() override;
  bool SetVertexDeclaration(int32_t handle) override;
  void SetIndices(int32_t handle, uint32_t offset) override;
  uint32_t SetWorldTransform(const CGeoTransform& world) override;
  void SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
  void SetScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
  void EnableScissorTest(bool on) override;
  bool BeginScene(uint32_t pass) override;
  void EndScene() override;
  void DrawIndexed(uint32_t vertexCount, uint32_t primitiveCount, int32_t baseVertex, uint32_t type) override;
  void Draw(uint32_t primitiveCount, uint32_t startVertex, uint32_t type) override;
  void SetTarget(CDspTexture* texture, uint32_t face) override;
  void SetTargetRect(uint32_t x, uint32_t yFromTop, uint32_t width, uint32_t height, CDspTexture* texture,
                     uint32_t face) override;
  void SetTargetRectBottomUp(uint32_t x, uint32_t y, uint32_t width, uint32_t height, CDspTexture* texture,
                             uint32_t face) override;
  ~CDspViewDX9() override;
  void UploadCamera() override;

  // The device was reset: a back-buffer view follows the new size.
  void OnDeviceReset();
  // The surface drawn into (a reference added), null when none.
  IDspSurface9* GetTargetSurface() const;

  const std::string& GetName() const { return m_name; }
  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }

  // Forgets the bindings every view shares (each activation and deactivation).
  static void ForgetBindings();

 private:
  bool Activate(uint32_t pass);
  void Retarget(CDspTexture* texture, uint32_t face, bool rect);
  void ApplyViewport();
  void DepthRangeChanged() override { ApplyViewport(); }
  IDspDevice9* Device() const;

  std::string m_name;
  int32_t m_index = -1;
  uint32_t m_kind = kBackBuffer;
  CDspTexture* m_target = nullptr;
  uint32_t m_face = 0;
  bool m_cleared = false;
};

// Display-core primitive type to device primitive type.
uint32_t DspPrimitiveToDevice(uint32_t type);
