#pragma once
// What the toolkit needs of the display core besides drawing batches: the
// texture manager (textures by name with the two search folders, sampler and
// option words, writable textures with a region copy, saving), the materials
// of glyphs, placeholder boxes and interface images, the screen resolution
// and the hardware cursor. The display installs its implementation at
// start-up; tests install a recording fake. Without one, fonts still measure
// and images stay empty.

#include <cstdint>
#include <string>

class CBaseStreamOutput;
class CDspMaterial;

// A texture of the texture manager; 0 is none.
using UITextureHandle = uint32_t;

struct SUITextureInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;  // the display core's pixel-format code
};

// Sampler kinds and codes the interface passes through unchanged.
inline constexpr uint32_t kUISamplerFilter = 2561;
inline constexpr uint32_t kUISamplerAddress = 2565;
inline constexpr uint32_t kUISamplerMipBias = 2570;
inline constexpr uint32_t kUIFilterCode = 0x603;
inline constexpr uint32_t kUIAddressCode = 0x502;

class IUIDisplayServices {
 public:
  virtual ~IUIDisplayServices() = default;

  // Texture manager. LoadTexture tries the name, then the two search folders;
  // 0 when the file is not there. Each load is released once.
  virtual UITextureHandle LoadTexture(const std::string& name, float cacheTime) = 0;
  virtual void ReleaseTexture(UITextureHandle texture) = 0;
  virtual SUITextureInfo GetTextureInfo(UITextureHandle texture) = 0;
  virtual void SetSearchPath(const std::string& folder, int32_t index) = 0;
  virtual void SetTextureOption(UITextureHandle texture, uint32_t value) = 0;
  virtual void SetSamplerState(UITextureHandle texture, uint32_t kind, uint32_t code) = 0;
  virtual void SetSamplerStateFloat(UITextureHandle texture, uint32_t kind, float value) = 0;
  // A texture the program writes into (the image cache's atlases).
  virtual UITextureHandle CreateDynamicTexture(uint32_t width, uint32_t height, uint32_t format) = 0;
  // Copies the whole image of `source` into `target` at a column and a row
  // counted from the target's bottom row, so that it lands upright.
  virtual void CopyTexture(UITextureHandle source, UITextureHandle target, uint32_t column, uint32_t row) = 0;
  // The top level of a writable texture for the program's pixels (the video
  // widgets), rows from the top; false when it cannot be locked.
  virtual bool LockTexture(UITextureHandle texture, uint8_t*& bits, uint32_t& pitch) = 0;
  virtual void UnlockTexture(UITextureHandle texture) = 0;
  // Writes the texture as an image file (format code 2: TGA); false on failure.
  virtual bool SaveTexture(UITextureHandle texture, CBaseStreamOutput& out, int32_t formatCode) = 0;

  // Materials, owned by the caller and given back through DestroyMaterial.
  // The font material reads coverage from the channel the vertex's channel
  // word selects and draws the outline from the second texture pair.
  virtual CDspMaterial* CreateFontMaterial(UITextureHandle page) = 0;
  virtual CDspMaterial* CreateMonoColorMaterial(float red, float green, float blue, int32_t mode) = 0;
  // A textured material set up for interface images: alpha-blended and
  // modulated by the vertex colour.
  virtual CDspMaterial* CreateImageMaterial(UITextureHandle texture) = 0;
  virtual void DestroyMaterial(CDspMaterial* material) = 0;

  // The current back buffer as a texture the caller releases.
  virtual UITextureHandle GetBackBuffer() = 0;
  // The screen size in pixels.
  virtual void GetResolution(int32_t& width, int32_t& height) = 0;
  // A video that owns the window shows its frame (BGRA rows, top first)
  // letter-boxed on black and presents it; false when nothing was shown.
  virtual bool PresentVideoFrame(const uint8_t* /*bgra*/, uint32_t /*pitch*/, uint32_t /*width*/, uint32_t /*height*/) {
    return false;
  }

  // The hardware cursor: the texture's top level with its hot spot, shown or
  // hidden again by the stored visibility, the visibility and whether it is
  // shown now, and confinement to a window rectangle (lifted with release).
  virtual void SetCursorImage(UITextureHandle texture, int32_t hotSpotX, int32_t hotSpotY) = 0;
  virtual void RestoreCursor() = 0;
  virtual void ShowCursor(bool visible) = 0;
  virtual bool IsCursorShown() const = 0;
  virtual void ClipCursor(int32_t x, int32_t y, int32_t width, int32_t height, bool release) = 0;
};

void UISetDisplayServices(IUIDisplayServices* services);
IUIDisplayServices* UIGetDisplayServices();
