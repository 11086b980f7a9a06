// CVisMain's tiled screenshots.

#include "vis/main/VisScreenshot.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/DbgLogger.h"
#include "base/GeoMatrix.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/image/DspImageCodec.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisRenderPasses.h"
#include "vis/render/VisRenderState.h"
#include "vis/view/VisOcean.h"

namespace {
// Edge of a full tile in pixels. A longer picture side is cut down to a multiple of it, so
// changing it also changes which picture sizes can come out.
constexpr uint32_t kTile = 1024;
// The comparison is strict: a side of exactly 4096 is still assembled into one picture, while 5120
// gives one file per tile.
constexpr uint32_t kSeparateAbove = 4096;
constexpr uint32_t kFormatColor = 1;  // A8R8G8B8: the same layout for the target and its copy
constexpr uint32_t kLockForRead = 3077;
constexpr uint32_t kSamplerFilters = 0xA01, kSamplerAddress = 0xA05;
constexpr uint32_t kFiltersLinear = 0x602, kAddressClamp = 0x502;

// One tile's pixels (B, G, R, A in memory) into the RGBA picture at (x, y).
bool CopyTile(CDspTexture& copy, SDspRgbaImage& picture, uint32_t x, uint32_t y) {
  SDspLockedRect rect;
  if (!copy.Lock(rect, kLockForRead)) return false;
  const bool ok = rect.data && rect.pitch >= rect.width * 4;
  if (ok) {
    // Clips the tile to the picture's right and bottom edge. x and y must not lie beyond the
    // picture, because the unsigned subtraction would wrap.
    const uint32_t w = std::min(rect.width, picture.width - x), h = std::min(rect.height, picture.height - y);
    for (uint32_t r = 0; r < h; ++r) {
      // Source rows are stepped by pitch, which may be larger than width * 4; the picture's rows
      // are tightly packed.
      const uint8_t* src = rect.data + size_t(r) * rect.pitch;
      uint8_t* dst = picture.rgba.data() + (size_t(y + r) * picture.width + x) * 4;
      for (uint32_t c = 0; c < w; ++c, src += 4, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 255;  // the scene's alpha is the glow amount, not coverage
      }
    }
  }
  // A successful lock is released even when the layout test failed and nothing was copied.
  copy.Unlock();
  return ok;
}

void WritePicture(const std::string& path, const SDspRgbaImage& picture) {
  std::string error;
  if (!DspWritePngFile(path, picture, &error))
    CDbgLogger::Instance()->Log(kLogError, "VIS", "Screenshot \"" + path + "\" not written: " + error);
}
}  // namespace

// Rounds down, so 5000 x 3000 becomes 4096 x 2048 with 4 x 2 tiles. A side of 1024 or less is kept
// and counts as one tile: 800 x 600 is a single tile of that size.
SVisScreenshotTiles SVisScreenshotTiles::For(uint32_t width, uint32_t height) {
  SVisScreenshotTiles t;
  t.width = width > kTile ? width / kTile * kTile : width;
  t.height = height > kTile ? height / kTile * kTile : height;
  t.columns = std::max(t.width / kTile, 1u);
  t.rows = std::max(t.height / kTile, 1u);
  t.separateFiles = t.width > kSeparateAbove || t.height > kSeparateAbove;
  t.tileWidth = std::min(t.width, kTile);
  t.tileHeight = std::min(t.height, kTile);
  return t;
}

// Cuts the last four characters whatever they are; a shorter name is dropped entirely. Numbers
// above 99 simply get more digits, and the largest uint32_t still fits the 16-byte buffer with its
// terminator.
std::string SVisScreenshotTiles::TileFileName(const std::string& fileName, uint32_t tile) {
  char number[16];
  std::snprintf(number, sizeof number, "_%02u.png", tile);
  return fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0) + number;
}

void CVisMain::TakeScreenshotSized(CVisCameraController* camera, const std::string& fileName, uint32_t width,
                                   uint32_t height) {
  SVisScreenshotRequest request;
  request.camera = camera;
  request.fileName = fileName;
  request.width = width;
  request.height = height;
  TakeScreenshot(request);
}

// Codes 1 and 2 give squares of 2048 and 4096, code 3 counts in tiles (5 columns and 2 rows make
// 5120 x 2048), and other codes give one 1024 tile. A zero count with code 3 gives a zero side,
// for which TakeScreenshot returns at once.
void CVisMain::TakeScreenshotBySizeCode(CVisCameraController* camera, const std::string& fileName, uint32_t sizeCode,
                                        uint32_t columns, uint32_t rows) {
  uint32_t width = kTile, height = kTile;
  if (sizeCode == 1) width = height = 2048;
  else if (sizeCode == 2) width = height = 4096;
  else if (sizeCode == 3) width = columns * kTile, height = rows * kTile;
  TakeScreenshotSized(camera, fileName, width, height);
}

// Renders the tiles one after another through a single reused target, reads each back through a
// system memory copy, and restores the changed render state at the end.
void CVisMain::TakeScreenshot(const SVisScreenshotRequest& request) {
  CDspBaseMain* display = GetDisplayDriver();
  CDspView* gameView = request.camera ? request.camera->GetView() : nullptr;
  if (!gameView || !display || request.fileName.empty() || request.width == 0 || request.height == 0) return;
  const SVisScreenshotTiles tiles = SVisScreenshotTiles::For(request.width, request.height);

  SDspRgbaImage picture;
  picture.width = tiles.separateFiles ? kTile : tiles.width;
  picture.height = tiles.separateFiles ? kTile : tiles.height;
  // Zero filled, so in an assembled picture a tile that could not be read back stays black with
  // alpha 0.
  picture.rgba.assign(size_t(picture.width) * picture.height * 4, 0);

  CDspRendertargetTexture target(tiles.tileWidth, tiles.tileHeight, kFormatColor, 0);
  CDspStdSysMemTexture copy(tiles.tileWidth, tiles.tileHeight, kFormatColor);
  // This is the last early return. It comes before any render state is changed; a return added
  // further down would skip the restoring at the end.
  if (!target.IsValid() || !copy.IsValid()) {
    CDbgLogger::Instance()->Log(kLogError, "VIS", "Screenshot \"" + request.fileName + "\": no tile target");
    return;
  }
  if (CDspBaseTextures* textures = CDspBaseTextures::Get()) {
    textures->SetSamplerState(target.GetHandle(), kSamplerFilters, kFiltersLinear);
    textures->SetSamplerState(target.GetHandle(), kSamplerAddress, kAddressClamp);
  }

  // What the flags change, saved for the end of the shot.
  CVisRenderPasses* passes = m_render ? &m_render->GetPasses() : nullptr;
  uint32_t switches[2] = {~0u, ~0u};
  SVisShotOverrides shot;
  if (passes) {
    switches[0] = passes->GetSwitches()[0];
    switches[1] = passes->GetSwitches()[1];
    SVisShotOverrides during;
    if (request.flags & SVisScreenshotRequest::kApplyRenderSwitches)
      passes->SetSwitches(request.renderSwitches[0], request.renderSwitches[1]);
    if (request.flags & SVisScreenshotRequest::kUseLight) {
      passes->SetShotLight(request.light);
      during.lightOverride = 1;
    }
    during.sceneOnly = (request.flags & SVisScreenshotRequest::kSceneOnly) ? 1 : 0;
    // One reflection plane for every tile, or the tiles would not meet.
    static constexpr float kNoPlane[4] = {0, 0, 0, 0};
    passes->FreezePlane(m_ocean ? m_ocean->GetWaterPlane() : kNoPlane);
    during.freezePlane = 1;
    passes->SetShotOverrides(during);
  }
  // Saved whether or not the flag is set, so the end of the shot can write it back
  // unconditionally.
  const float maxDistance = m_cullFilter[0];
  if (request.flags & SVisScreenshotRequest::kApplyMaxDistance) m_cullFilter[0] = request.maxDistance;

  CDspView* view = display->CreateView("Screenshot", &target, 0);
  if (view) {
    const CGeoTransform eye = gameView->GetSetup().camera;
    CVisFreeCameraController camera(view, "ScreenshotCamera", eye.translation);
    // The game view's horizontal scale is kept, so the shot is as wide in angle as the game's
    // picture; the height follows from the shot's own aspect.
    const float j = gameView->GetSetup().GetProjection().m[0][0];
    const float aspect = float(tiles.width) / float(tiles.height);
    uint32_t tile = 0;
    for (uint32_t r = 0; r < tiles.rows; ++r) {
      for (uint32_t c = 0; c < tiles.columns; ++c, ++tile) {
        CGeoMatrix44 p;
        for (auto& row : p.m) std::fill(std::begin(row), std::end(row), 0.0f);
        // Enlarges the whole picture so that one tile fills the target. For 4096 x 2048 the aspect
        // is 2, and both scales come to 4 * j, which keeps pixels square.
        p.m[0][0] = float(tiles.columns) * j;
        p.m[1][1] = float(tiles.rows) * j * aspect;
        // Shifts the wanted tile to the centre: four columns give 3, 1, -1 and -3 from left to
        // right. Rows run from the bottom up, since r = 0 gets the largest upward shift.
        p.m[2][0] = float(tiles.columns - 1) - 2.0f * float(c);
        p.m[2][1] = float(tiles.rows - 1) - 2.0f * float(r);
        // With w equal to z, depth is 1 - 0.1 / z: 0 at distance 0.1 and approaching 1 without a
        // far plane.
        p.m[2][2] = 1.0f;
        p.m[2][3] = 1.0f;
        p.m[3][2] = -0.1f;
        view->SetCamera(eye, p);
        bool reset = false;
        if (display->BeginFrame(reset)) {
          Render(&camera);
          display->EndFrame();
        }
        // A tile whose frame could not begin keeps the target's last picture.
        if (!target.CopyTo(copy, 0, 0, 0)) continue;
        if (tiles.separateFiles) {
          CopyTile(copy, picture, 0, 0);
          WritePicture(SVisScreenshotTiles::TileFileName(request.fileName, tile), picture);
        } else {
          // Picture rows start at the top but tile rows at the bottom, hence the flip: with two
          // rows, r = 0 lands at y = 1024.
          CopyTile(copy, picture, c * kTile, (tiles.rows - 1 - r) * kTile);
        }
      }
    }
    view->Release();
  }
  if (!tiles.separateFiles) {
    if (request.format != SVisScreenshotRequest::kFormatPng)
      CDbgLogger::Instance()->Log(kLogWarn, "VIS", "Screenshot: only PNG is written; \"" + request.fileName + "\"");
    WritePicture(request.fileName, picture);
  }

  // Puts back what the shot changed. The overrides return to a default-constructed set.
  m_cullFilter[0] = maxDistance;
  if (passes) {
    passes->SetSwitches(switches[0], switches[1]);
    passes->SetShotOverrides(shot);
  }
}
