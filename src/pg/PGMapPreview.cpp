/*
 * Picks what a minimap label shows for a map and owns the texture made for a stored preview.
 * ShowPath splits a path for Show, which tries the picture beside the map when asked, then the
 * preview inside the map, then the placeholder. LoadStoredMapPreview opens the map, decodes the
 * image and copies it pixel by pixel into a new texture. Show keeps that handle in m_texture until
 * Release takes it off the label and gives it back, on the next Show or in the destructor.
 */
#include "pg/PGMapPreview.h"

#include <exception>
#include <vector>

#include "base/CnkFileInput.h"
#include "base/DbgLogger.h"
#include "dsp/DspImage.h"
#include "gui/GUIBusy.h"
#include "log/LogTeamSetup.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "platform/display/DspPixelFormat.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIWidget.h"

namespace {

// The preview stored in the map's description as a texture of its own
// (A8R8G8B8, rows from the top) that the caller releases; 0 when the map
// has none, or when the map or its image cannot be read.
UITextureHandle LoadStoredMapPreview(IUIDisplayServices& display, const std::string& mapPath) {
  SLogMapPreview preview;
  try {
    CCnkFileInput container(mapPath);
    preview = CLogMapDescription(container).GetPreview();
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "No preview read from %s: %s", mapPath.c_str(),
                                         e.what());
    return 0;
  }
  // A description without a picture keeps an image of no size.
  if (preview.Width == 0 || preview.Height == 0 || preview.Image.empty()) return 0;
  SDspImageData image;
  std::string error;
  if (!CDspImageCodecs::Instance().Load(preview.Image.data(), preview.Image.size(), image, error) ||
      image.kind != 2 || image.surfaces.empty() || image.width == 0 || image.height == 0) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The preview of %s is no image: %s", mapPath.c_str(),
                                         error.c_str());
    return 0;
  }
  // The integer division gives 0 for a format of under 8 bits per pixel, and the check below turns
  // such an image away. That check also makes sure the source holds all rows the loop will read.
  const uint32_t pixelBytes = DspFormatBitsPerPixel(image.format) / 8;
  const uint32_t pitch = DspFormatPitch(image.format, image.width);
  const std::vector<uint8_t>& source = image.Surface(0, 0);
  if (pixelBytes == 0 || source.size() < static_cast<size_t>(pitch) * image.height) return 0;
  const UITextureHandle texture = display.CreateDynamicTexture(image.width, image.height, kDspPfA8R8G8B8);
  uint8_t* bits = nullptr;
  uint32_t lockedPitch = 0;
  if (!texture || !display.LockTexture(texture, bits, lockedPitch)) {
    // The lock can fail after the texture was made; it is released here because the caller gets
    // only 0.
    if (texture) display.ReleaseTexture(texture);
    return 0;
  }
  bool converted = true;
  for (uint32_t y = 0; y < image.height && converted; ++y) {
    const uint8_t* from = source.data() + static_cast<size_t>(y) * pitch;
    uint8_t* to = bits + static_cast<size_t>(y) * lockedPitch;
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t argb = 0;
      if (!DspReadPixel(image.format, from + static_cast<size_t>(x) * pixelBytes, argb)) {
        // The break leaves just this row; the flag ends the outer loop, so the texture is still
        // unlocked before it is released.
        converted = false;
        break;
      }
      // Lowest byte first: 0xFF102030 is stored as 30 20 10 FF, that is blue, green, red, alpha.
      for (int i = 0; i < 4; ++i) to[x * 4 + i] = static_cast<uint8_t>(argb >> (8 * i));
    }
  }
  display.UnlockTexture(texture);
  if (!converted) {
    display.ReleaseTexture(texture);
    return 0;
  }
  return texture;
}

}  // namespace

CPGMapPreview::~CPGMapPreview() { Release(); }

void CPGMapPreview::Release() {
  // The label is touched only while a texture is held, so a label showing a stored preview must
  // still exist when this runs.
  if (!m_texture) return;
  // The label's material goes first; the texture it shows is ours.
  if (m_label) m_label->RemoveTexture(0);
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->ReleaseTexture(m_texture);
  m_texture = 0;
}

std::string CPGMapPreview::Show(CUIWidget& label, const std::string& folder, const std::string& mapFile,
                                bool lookForPicture) {
  CGUIBusy busy;
  // Must come before m_label changes: the old texture has to leave the label that shows it, which
  // may be another one.
  Release();
  m_label = &label;
  if (lookForPicture) {
    const std::string picture = PGFindMapPreviewPicture(folder, mapFile);
    if (!picture.empty()) {
      label.SetTexture(picture, 0);
      return picture;
    }
  }
  IUIDisplayServices* display = UIGetDisplayServices();
  const UITextureHandle stored = display ? LoadStoredMapPreview(*display, folder + "\\" + mapFile) : 0;
  if (!stored) {
    label.SetTexture(kPGDummyMinimap, 0);
    return kPGDummyMinimap;
  }
  label.SetTextureDirect(stored, {0, 1, 1, 0}, 0);
  m_texture = stored;
  return std::string();
}

std::string CPGMapPreview::ShowPath(CUIWidget& label, const std::string& mapPath, bool lookForPicture) {
  const size_t slash = mapPath.find_last_of("\\/");
  if (slash == std::string::npos) return Show(label, ".", mapPath, lookForPicture);
  return Show(label, mapPath.substr(0, slash), mapPath.substr(slash + 1), lookForPicture);
}
