#pragma once
// A fake of the display services the toolkit uses besides drawing: a texture
// manager over named images that tests declare (size and pixel format), the
// writable atlas textures with their region copies, materials as distinct
// stand-in addresses that remember what they draw, and the resolution. It
// records every setting so that tests can check what reached the display.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/UIDisplayServices.h"

class CUiFakeTextures final : public IUIDisplayServices {
 public:
  struct STexture {
    std::string name;
    SUITextureInfo info;
    bool dynamic = false;
    int32_t references = 0;
    uint32_t option = 0;
    std::map<uint32_t, uint32_t> samplers;
    std::map<uint32_t, float> samplerFloats;
    std::vector<uint8_t> pixels;  // dynamic textures, once locked
  };
  struct SMaterial {
    enum EKind { kFont, kMono, kImage } kind = kFont;
    UITextureHandle texture = 0;
    float color[3] = {};
  };
  struct SCopy {
    UITextureHandle source = 0;
    UITextureHandle target = 0;
    uint32_t column = 0;
    uint32_t row = 0;
  };

  // Installs itself as the toolkit's display services for its lifetime.
  CUiFakeTextures();
  ~CUiFakeTextures() override;

  // An image file the texture manager can load.
  void AddImage(const std::string& name, uint32_t width, uint32_t height, uint32_t format = 21);
  void SetResolution(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
  }

  UITextureHandle LoadTexture(const std::string& name, float cacheTime) override;
  void ReleaseTexture(UITextureHandle texture) override;
  SUITextureInfo GetTextureInfo(UITextureHandle texture) override;
  void SetSearchPath(const std::string& folder, int32_t index) override;
  void SetTextureOption(UITextureHandle texture, uint32_t value) override;
  void SetSamplerState(UITextureHandle texture, uint32_t kind, uint32_t code) override;
  void SetSamplerStateFloat(UITextureHandle texture, uint32_t kind, float value) override;
  UITextureHandle CreateDynamicTexture(uint32_t width, uint32_t height, uint32_t format) override;
  void CopyTexture(UITextureHandle source, UITextureHandle target, uint32_t column, uint32_t row) override;
  // Dynamic textures keep their pixels (4 bytes each, rows from the top).
  bool LockTexture(UITextureHandle texture, uint8_t*& bits, uint32_t& pitch) override;
  void UnlockTexture(UITextureHandle) override { ++m_unlocks; }
  int32_t GetUnlocks() const { return m_unlocks; }
  bool SaveTexture(UITextureHandle texture, CBaseStreamOutput& out, int32_t formatCode) override;
  CDspMaterial* CreateFontMaterial(UITextureHandle page) override;
  CDspMaterial* CreateMonoColorMaterial(float red, float green, float blue, int32_t mode) override;
  CDspMaterial* CreateImageMaterial(UITextureHandle texture) override;
  void DestroyMaterial(CDspMaterial* material) override;
  void GetResolution(int32_t& width, int32_t& height) override {
    width = m_width;
    height = m_height;
  }

  // Frames a video showed on the window: their size and bytes.
  struct SPresented {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;  // rows of width * 4 bytes
  };
  bool PresentVideoFrame(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height) override {
    SPresented p{width, height, {}};
    for (uint32_t y = 0; y < height; ++y) p.bgra.insert(p.bgra.end(), bgra + y * pitch, bgra + y * pitch + width * 4);
    m_presented.push_back(std::move(p));
    return true;
  }
  const std::vector<SPresented>& GetPresented() const { return m_presented; }

  // A 1024 x 768 texture named "<back buffer>" per call.
  UITextureHandle GetBackBuffer() override;
  void SetCursorImage(UITextureHandle texture, int32_t hotSpotX, int32_t hotSpotY) override {
    m_cursorCalls.push_back({texture, hotSpotX, hotSpotY});
  }
  void RestoreCursor() override { ++m_cursorRestores; }
  void ShowCursor(bool visible) override { m_cursorShown = visible; }
  void ClipCursor(int32_t x, int32_t y, int32_t width, int32_t height, bool release) override {
    m_clips.push_back({x, y, width, height, release});
  }
  // The cursor's confinements in order: a rectangle, or a release.
  struct SClip {
    int32_t x, y, width, height;
    bool release;
    bool operator==(const SClip&) const = default;
  };
  const std::vector<SClip>& GetCursorClips() const { return m_clips; }

  struct SCursorCall {
    UITextureHandle texture = 0;
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
  };
  const std::vector<SCursorCall>& GetCursorCalls() const { return m_cursorCalls; }
  int32_t GetCursorRestores() const { return m_cursorRestores; }
  bool IsCursorShown() const override { return m_cursorShown; }

  // Live textures (loaded and not released, or dynamic and not released).
  const std::map<UITextureHandle, STexture>& GetTextures() const { return m_textures; }
  const STexture* FindTexture(UITextureHandle texture) const;
  const SMaterial* FindMaterial(const CDspMaterial* material) const;
  size_t GetLiveMaterials() const { return m_materials.size(); }
  int32_t GetLoads() const { return m_loads; }
  const std::vector<SCopy>& GetCopies() const { return m_copies; }
  const std::string& GetSearchPath(int32_t index) const { return m_searchPaths[index & 1]; }

 private:
  CDspMaterial* NewMaterial(const SMaterial& m);

  std::map<std::string, SUITextureInfo> m_images;
  std::map<UITextureHandle, STexture> m_textures;
  std::map<const CDspMaterial*, SMaterial> m_materials;
  std::vector<SCopy> m_copies;
  std::string m_searchPaths[2];
  UITextureHandle m_nextHandle = 1;
  uintptr_t m_nextMaterial = 0x10000;
  int32_t m_loads = 0;
  int32_t m_unlocks = 0;
  std::vector<SCursorCall> m_cursorCalls;
  std::vector<SClip> m_clips;
  int32_t m_cursorRestores = 0;
  bool m_cursorShown = true;
  int32_t m_width = 1024;
  int32_t m_height = 768;
  std::vector<SPresented> m_presented;
};
