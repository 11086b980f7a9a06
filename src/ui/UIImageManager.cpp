/*
 * Serves image requests from shared atlas textures. AcquireImage first looks for an entry under
 * the file name; failing that, it loads the file, copies it into an atlas of the same format and
 * records where it landed. ReleaseImage lowers the count and queues a removal time, and
 * PurgeReleased carries the due removals out, so it has to be called regularly for space to come
 * back. Entries point to their atlas by id and pending removals point to entries by name, so code
 * that changes one of these maps must keep the others in step.
 */
#include "ui/UIImageManager.h"

#include "base/BaseRectPacker.h"
#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"

namespace {

constexpr float kTemporaryCacheTime = 0.0f;
constexpr int32_t kTgaFormat = 2;

float Now() { return CBaseTimer::Instance()->GetTime(); }

}  // namespace

// Constructor and destructor are defined here because the header merely declares CBaseRectPacker,
// and unique_ptr needs the complete type to destroy it.
SUIImageAtlas::SUIImageAtlas() = default;
SUIImageAtlas::~SUIImageAtlas() = default;

// The atlas structs hold plain display handles, so destroying the map alone would leave the
// textures and materials allocated.
CUIImageManager::~CUIImageManager() {
  for (auto& [id, atlas] : m_atlases) DeleteAtlas(*atlas);
}

// The material goes first because it was created from the texture. Clearing both fields makes a
// second call do nothing. Without a display the atlas is left as it is.
void CUIImageManager::DeleteAtlas(SUIImageAtlas& atlas) {
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display) return;
  if (atlas.material) display->DestroyMaterial(atlas.material);
  if (atlas.texture) display->ReleaseTexture(atlas.texture);
  atlas.material = nullptr;
  atlas.texture = 0;
}

void CUIImageManager::AddSearchFolder(const std::string& name) {
  const size_t cut = name.find_last_of("\\/");
  if (cut == std::string::npos) return;
  std::string folder = name.substr(0, cut);
  if (folder.size() >= 2 && folder[1] == ':') folder.erase(0, 2);  // no drive letter
  if (folder.empty()) return;
  if (IUIDisplayServices* display = UIGetDisplayServices()) display->SetSearchPath(folder, 1);
}

bool CUIImageManager::GetImage(const std::string& name, CDspMaterial** material, SUIRect& textureRect,
                               SUIRect& atlasRect, SUIRect& imageRect) {
  return AcquireImage(name, nullptr, material, textureRect, atlasRect, imageRect);
}

bool CUIImageManager::GetImageTexture(const std::string& name, UITextureHandle* texture, SUIRect& textureRect,
                                      SUIRect& atlasRect, SUIRect& imageRect) {
  return AcquireImage(name, texture, nullptr, textureRect, atlasRect, imageRect);
}

// The texture rectangle is in fractions of the atlas, the other two are in pixels. The at() relies
// on an entry never outliving its atlas, which PurgeReleased ensures by erasing the entry first.
void CUIImageManager::Output(const SUIImageEntry& entry, UITextureHandle* texture, CDspMaterial** material,
                             SUIRect& textureRect, SUIRect& atlasRect, SUIRect& imageRect) const {
  const SUIImageAtlas& atlas = *m_atlases.at(entry.atlasId);
  if (texture) *texture = atlas.texture;
  if (material) *material = atlas.material;
  textureRect = entry.textureRect;
  atlasRect = {0, 0, atlas.width, atlas.height};
  imageRect = entry.imageRect;
}

bool CUIImageManager::AcquireImage(const std::string& name, UITextureHandle* texture, CDspMaterial** material,
                                   SUIRect& textureRect, SUIRect& atlasRect, SUIRect& imageRect) {
  if (name.empty()) return false;
  AddSearchFolder(name);
  // Cancels a removal still waiting for this name. PurgeReleased does not look at the count, so a
  // leftover item would remove an image that is in use again. One match is enough: ReleaseImage
  // queues a name when its count drops to 0, and the next request takes it out here.
  for (auto it = m_pendingReleases.begin(); it != m_pendingReleases.end(); ++it) {
    if (it->second == name) {
      m_pendingReleases.erase(it);
      break;
    }
  }
  if (auto it = m_images.find(name); it != m_images.end()) {
    ++it->second->refCount;
    Output(*it->second, texture, material, textureRect, atlasRect, imageRect);
    return true;
  }
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display) return false;
  const UITextureHandle image = display->LoadTexture(name, kTemporaryCacheTime);
  if (!image) {
    // The set limits the warning, not the loading: a later request for the same name tries the
    // file again.
    if (m_missing.insert(name).second) {
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "UI", "The image \"%s\" cannot be loaded: it draws nothing.",
                                           name.c_str());
    }
    return false;
  }
  const SUITextureInfo info = display->GetTextureInfo(image);
  bool placed = false;
  SUIRect rect;
  SUIImageAtlas* home = nullptr;
  // The first atlas of the right format with room wins, in order of id. An image above the
  // small-image limit may land in a shared atlas too if the packer finds space.
  for (auto& [id, atlas] : m_atlases) {
    if (atlas->format == info.format && InsertIntoAtlas(*atlas, image, info, name, rect)) {
      home = atlas.get();
      placed = true;
      break;
    }
  }
  if (!placed && info.width > 0 && info.height > 0) {
    home = &CreateAtlas(info);
    placed = InsertIntoAtlas(*home, image, info, name, rect);
    // A new atlas that refuses its first image is dropped at once. After the erase home points to
    // nothing, so the failure return below must come before its next use.
    if (!placed) {
      DeleteAtlas(*home);
      m_atlases.erase(home->id);
    }
  }
  // The loaded texture is just the source of the copy and is given back whether or not the image
  // was placed.
  display->ReleaseTexture(image);
  if (!placed) return false;
  // A new entry starts with a count of 1, which stands for this request.
  auto entry = std::make_unique<SUIImageEntry>();
  entry->name = name;
  entry->atlasId = home->id;
  entry->imageRect = {0, 0, static_cast<float>(info.width), static_cast<float>(info.height)};
  entry->textureRect = rect;
  ++home->images;
  // Has to run before the entry is moved into the map, which leaves the local pointer null.
  Output(*entry, texture, material, textureRect, atlasRect, imageRect);
  m_images.emplace(name, std::move(entry));
  return true;
}

// Needs a display, which AcquireImage has checked. Both sides must be below the limit for a shared
// atlas: with the defaults 256 x 128 gets a 1024 x 1024 one, while 512 x 64 gets an atlas of
// exactly 512 x 64.
SUIImageAtlas& CUIImageManager::CreateAtlas(const SUITextureInfo& image) {
  auto atlas = std::make_unique<SUIImageAtlas>();
  atlas->id = ++m_nextAtlasId;
  const bool small = image.width < m_smallImageLimit && image.height < m_smallImageLimit;
  const uint32_t w = small ? m_atlasSize : image.width, h = small ? m_atlasSize : image.height;
  atlas->width = static_cast<float>(w);
  atlas->height = static_cast<float>(h);
  atlas->format = image.format;
  atlas->packer = std::make_unique<CBaseRectPacker>(SBaseRectF{0, 0, atlas->width, atlas->height});
  IUIDisplayServices* display = UIGetDisplayServices();
  atlas->texture = display->CreateDynamicTexture(w, h, image.format);
  display->SetTextureOption(atlas->texture, 1);
  display->SetSamplerState(atlas->texture, kUISamplerFilter, kUIFilterCode);
  display->SetSamplerState(atlas->texture, kUISamplerAddress, kUIAddressCode);
  atlas->material = display->CreateImageMaterial(atlas->texture);
  // The reference stays valid after the move, since the map takes over the pointer and the atlas
  // itself stays where it is.
  SUIImageAtlas& result = *atlas;
  m_atlases.emplace(atlas->id, std::move(atlas));
  return result;
}

bool CUIImageManager::InsertIntoAtlas(SUIImageAtlas& atlas, UITextureHandle image, const SUITextureInfo& info,
                                      const std::string& name, SUIRect& textureRect) {
  SBaseRectF placed;
  const SBaseRectF request{0, 0, static_cast<float>(info.width), static_cast<float>(info.height)};
  // The packer keeps the area under the image's name, the key PurgeReleased later frees it by.
  if (!atlas.packer->Insert(request, placed, name)) return false;
  // Rows of the region copy count from the atlas's bottom row.
  UIGetDisplayServices()->CopyTexture(image, atlas.texture, static_cast<uint32_t>(placed.x0),
                                      static_cast<uint32_t>(atlas.height - placed.y1));
  // Top and bottom are swapped against the packer's rectangle. A 128 x 64 image placed at 0, 0 in
  // a 1024 atlas is copied to row 960 and gets left 0, top 0.0625, right 0.125, bottom 0.
  textureRect = {placed.x0 / atlas.width, placed.y1 / atlas.height, placed.x1 / atlas.width, placed.y0 / atlas.height};
  return true;
}

// An unknown or empty name also gives 0, so 0 does not prove that a removal was scheduled.
int32_t CUIImageManager::ReleaseImage(const std::string& name) {
  if (name.empty()) return 0;
  auto it = m_images.find(name);
  if (it == m_images.end()) return 0;
  // A release past zero would schedule the removal twice.
  if (it->second->refCount <= 0) return 0;
  const int32_t count = --it->second->refCount;
  // With the default delay of 30, a release at time 100 falls due at 130. The multimap lets
  // several images share one time.
  if (count == 0) m_pendingReleases.emplace(Now() + m_releaseDelay, name);
  return count;
}

void CUIImageManager::PurgeReleased() {
  const float now = Now();
  // The queue is sorted by time, so the loop can stop at the first item that is not yet due.
  while (!m_pendingReleases.empty() && m_pendingReleases.begin()->first <= now) {
    // Copied, because the erase below destroys the string in the queue.
    const std::string name = m_pendingReleases.begin()->second;
    m_pendingReleases.erase(m_pendingReleases.begin());
    auto it = m_images.find(name);
    if (it == m_images.end()) continue;
    auto atlasIt = m_atlases.find(it->second->atlasId);
    m_images.erase(it);
    if (atlasIt == m_atlases.end()) continue;
    SUIImageAtlas& atlas = *atlasIt->second;
    atlas.packer->Remove(name);
    if (--atlas.images <= 0) {
      DeleteAtlas(atlas);
      m_atlases.erase(atlasIt);
    }
  }
}

void CUIImageManager::DumpAtlases(const std::string& prefix) {
  IUIDisplayServices* display = UIGetDisplayServices();
  if (!display) return;
  int32_t position = 0;
  // Files are numbered by position, not by id: atlases 3 and 7 become 0 and 1.
  for (const auto& [id, atlas] : m_atlases) {
    CFsFileOutput out(prefix + std::to_string(position++) + ".tga");
    display->SaveTexture(atlas->texture, out, kTgaFormat);
  }
}
