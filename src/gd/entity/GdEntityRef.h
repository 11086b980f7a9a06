#pragma once
// Entity categories and the reference to an entity used in targets, aspects
// and saved records: category, sub-category, id (12 bytes when stored).

#include <cstdint>

class CBaseStreamInput;
class CBaseStreamOutput;

enum EGdEntityCategory : uint32_t {
  kGdCategoryFigure = 1,
  kGdCategoryBuilding = 2,
  kGdCategoryObject = 3,
  kGdCategoryScriptGroup = 4,
  kGdCategoryObjectResource = 5,
  kGdCategoryImpostor = 6,
  kGdCategoryPlayer = 7,
  kGdCategoryWorld = 8,
  kGdCategoryPlayerKit = 10,
  kGdCategoryAiClan = 11,
  kGdCategoryWater = 13,
  kGdCategoryAiGroup = 14,
  kGdCategoryProjectile = 15,
  kGdCategorySpell = 16,
  kGdCategoryAtmoZone = 17,
  kGdCategoryMusicZone = 18,
  kGdCategoryPortalPoint = 19,
  kGdCategoryAreaDefense = 20,
  kGdCategoryAreaNoBuild = 21,
  kGdCategoryScriptZone = 22,
};

// Categories 0..22 can be indexed and selected by a category mask.
inline constexpr uint32_t kGdCategoryCount = 23;

struct SGdEntityRef {
  uint32_t category = 0;
  uint32_t subCategory = 0;
  uint32_t id = 0;

  void Set(uint32_t c, uint32_t s, uint32_t i) {
    category = c;
    subCategory = s;
    id = i;
  }
  void Write(CBaseStreamOutput& out) const;
  void Read(CBaseStreamInput& in);

  bool operator==(const SGdEntityRef&) const = default;
};
