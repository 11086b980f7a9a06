#pragma once
// The layout of the world state in its chunk container: the chunk of each
// entity category, in the order they are written and read. The registry's
// save and load (CGdIdAdministration::Save / Load) and the game root
// (CGdMain) use it.

#include <cstdint>

#include "gd/entity/GdEntityRef.h"

inline constexpr uint16_t kGdChunkTeams = 1014;
inline constexpr uint16_t kGdChunkWorld = 1000;
inline constexpr uint16_t kGdChunkNextId = 1017;
inline constexpr uint16_t kGdChunkListenerIds = 2000;
inline constexpr uint16_t kGdChunkListenerLinks = 2001;

struct SGdEntityChunk {
  uint16_t id;
  uint16_t type;  // the current version; type - 1 is still read where it is at least 1
  uint32_t category;
};

// The world first, then every other category in its fixed order.
inline constexpr SGdEntityChunk kGdEntityChunks[] = {
    {kGdChunkWorld, 2, kGdCategoryWorld},
    {1013, 2, kGdCategoryPlayer},
    {1015, 2, kGdCategoryAiClan},
    {1016, 2, kGdCategoryAiGroup},
    {1001, 2, kGdCategoryObject},
    {1003, 2, kGdCategoryObjectResource},
    {1006, 3, kGdCategoryBuilding},
    {1007, 2, kGdCategoryFigure},
    {1008, 2, kGdCategoryWater},
    {1004, 2, kGdCategoryPlayerKit},
    {1010, 2, kGdCategoryAtmoZone},
    {1011, 2, kGdCategoryMusicZone},
    {1012, 2, kGdCategoryPortalPoint},
    {1002, 1, kGdCategorySpell},
    {1009, 1, kGdCategoryProjectile},
    {1018, 1, kGdCategoryScriptGroup},
    {1020, 1, kGdCategoryAreaDefense},
    {1021, 1, kGdCategoryAreaNoBuild},
    {1022, 1, kGdCategoryScriptZone},
    {1024, 1, kGdCategoryImpostor},
};
