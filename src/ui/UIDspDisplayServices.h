#pragma once
// The toolkit's display services over the display core: textures through the
// texture manager, the resolution, back buffer and cursor through the display
// main. Materials are the display core's font, mono-colour and textured
// materials over shared references to the toolkit's textures (textures
// through the published texture manager), unless a second provider is given
// (tests).

#include "ui/UIDisplayServices.h"

class CDspBaseMain;
class CDspBaseTextures;

class CUIDspDisplayServices final : public IUIDisplayServices {
 public:
  // `textures` null: the texture manager the display core publishes.
  // `materials` null: the display core's own materials.
  CUIDspDisplayServices(CDspBaseMain& main, IUIDisplayServices* materials, CDspBaseTextures* textures = nullptr);

  UITextureHandle LoadTexture(const std::string& name, float cacheTime) override;
  void ReleaseTexture(UITextureHandle texture) override;
  SUITextureInfo GetTextureInfo(UITextureHandle texture) override;
  void SetSearchPath(const std::string& folder, int32_t index) override;
  void SetTextureOption(UITextureHandle texture, uint32_t value) override;
  void SetSamplerState(UITextureHandle texture, uint32_t kind, uint32_t code) override;
  void SetSamplerStateFloat(UITextureHandle texture, uint32_t kind, float value) override;
  UITextureHandle CreateDynamicTexture(uint32_t width, uint32_t height, uint32_t format) override;
  void CopyTexture(UITextureHandle source, UITextureHandle target, uint32_t column, uint32_t row) override;
  bool LockTexture(UITextureHandle texture, uint8_t*& bits, uint32_t& pitch) override;
  void UnlockTexture(UITextureHandle texture) override;
  bool SaveTexture(UITextureHandle texture, CBaseStreamOutput& out, int32_t formatCode) override;

  CDspMaterial* CreateFontMaterial(UITextureHandle page) override;
  CDspMaterial* CreateMonoColorMaterial(float red, float green, float blue, int32_t mode) override;
  CDspMaterial* CreateImageMaterial(UITextureHandle texture) override;
  void DestroyMaterial(CDspMaterial* material) override;

  UITextureHandle GetBackBuffer() override;
  void GetResolution(int32_t& width, int32_t& height) override;
  bool PresentVideoFrame(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height) override;

  void SetCursorImage(UITextureHandle texture, int32_t hotSpotX, int32_t hotSpotY) override;
  void RestoreCursor() override;
  void ShowCursor(bool visible) override;
  bool IsCursorShown() const override;
  void ClipCursor(int32_t x, int32_t y, int32_t width, int32_t height, bool release) override;

  // The texture manager's handle of a toolkit texture (-1 for none), and back.
  static int32_t ToDsp(UITextureHandle texture) { return static_cast<int32_t>(texture) - 1; }
  static UITextureHandle FromDsp(int32_t handle) { return handle < 0 ? 0 : static_cast<UITextureHandle>(handle) + 1; }

 private:
  CDspBaseTextures* Textures() const;

  CDspBaseMain& m_main;
  IUIDisplayServices* m_materials;
  CDspBaseTextures* m_textures;
};
