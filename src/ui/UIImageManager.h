#pragma once
// The interface's texture cache: each image file is loaded once, packed into
// a shared atlas texture of its pixel format and handed out as the atlas's
// material with the image's texture rectangle, so that a screen of widgets
// draws from few textures. Images are counted by file name; a released image
// stays packed for a delay, so that a screen closed and reopened finds it.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/BaseSingleton.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIRect.h"

class CBaseRectPacker;
class CDspMaterial;

struct SUIImageEntry {
  std::string name;
  uint32_t atlasId = 0;
  int32_t refCount = 1;
  SUIRect imageRect;
  SUIRect textureRect;
};

struct SUIImageAtlas {
  uint32_t id = 0;
  float width = 0;
  float height = 0;
  uint32_t format = 0;
  std::unique_ptr<CBaseRectPacker> packer;
  UITextureHandle texture = 0;
  CDspMaterial* material = nullptr;  // owned through the display
  int32_t images = 0;

  SUIImageAtlas();
  ~SUIImageAtlas();
};

class CUIImageManager : public CBaseSingletonT<CUIImageManager> {
 public:
  ~CUIImageManager() override;

  bool GetImage(const std::string& name, CDspMaterial** material, SUIRect& textureRect, SUIRect& atlasRect,
                SUIRect& imageRect);
  bool GetImageTexture(const std::string& name, UITextureHandle* texture, SUIRect& textureRect,
                       SUIRect& atlasRect, SUIRect& imageRect);
  // Counts the name once more; either output may be null.
  bool AcquireImage(const std::string& name, UITextureHandle* texture, CDspMaterial** material,
                    SUIRect& textureRect, SUIRect& atlasRect, SUIRect& imageRect);
  // The image's remaining count; at 0 it is scheduled for removal.
  int32_t ReleaseImage(const std::string& name);
  // Removes the images whose removal time has come, and atlases left empty.
  void PurgeReleased();
  // Writes every atlas as prefix + its position + ".tga" (a debugging aid).
  void DumpAtlases(const std::string& prefix);

  const std::map<std::string, std::unique_ptr<SUIImageEntry>>& GetImages() const { return m_images; }
  const std::map<uint32_t, std::unique_ptr<SUIImageAtlas>>& GetAtlases() const { return m_atlases; }
  const std::multimap<float, std::string>& GetPendingReleases() const { return m_pendingReleases; }

 private:
  friend class CBaseSingletonT<CUIImageManager>;
  CUIImageManager() = default;

  void AddSearchFolder(const std::string& name);
  SUIImageAtlas& CreateAtlas(const SUITextureInfo& image);
  bool InsertIntoAtlas(SUIImageAtlas& atlas, UITextureHandle image, const SUITextureInfo& info,
                       const std::string& name, SUIRect& textureRect);
  void Output(const SUIImageEntry& entry, UITextureHandle* texture, CDspMaterial** material, SUIRect& textureRect,
              SUIRect& atlasRect, SUIRect& imageRect) const;
  void DeleteAtlas(SUIImageAtlas& atlas);

  uint32_t m_nextAtlasId = 0;
  uint32_t m_atlasSize = 1024;
  uint32_t m_smallImageLimit = 512;
  float m_releaseDelay = 30.0f;
  std::map<std::string, std::unique_ptr<SUIImageEntry>> m_images;
  std::map<uint32_t, std::unique_ptr<SUIImageAtlas>> m_atlases;
  std::multimap<float, std::string> m_pendingReleases;
  // Images that could not be loaded, each warned about once.
  std::set<std::string> m_missing;
};
