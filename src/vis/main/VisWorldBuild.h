#pragma once
// Which visual twin an entity gets, and how twins are made. The twin classes
// (figures, buildings, objects...) come with the visual objects: each plugs
// a creator in for its row; a row without a creator makes no twin.

#include <cstdint>
#include <functional>

#include "vis/base/VisTwin.h"

class CDrwNode;
class CGdEntity;
class IVisWorld;

enum class EVisTwinClass : uint32_t {
  kNone = 0,
  kFigureWorker,
  kAvatar,
  kShadowCreature,
  kFigure,
  kBuilding,
  kLever,
  kTravelStone,
  kPortal,
  kObject,
  kObjectResource,
  kImpostor,
  kWater,
  kProjectile,
  kSoundDebugAtmosphere,
  kSoundDebugMusic,
  kEditorPortalPoint,
  kEditorDefenseArea,
  kEditorNoBuildArea,
  kEditorScriptZone,
  kCount,
};

// The ability and aspect types the table tests.
inline constexpr uint32_t kVisAbilityShadowCreature = 101;
inline constexpr uint16_t kVisAspectLever = 3;
inline constexpr uint16_t kVisAspectPortal = 22;
inline constexpr uint16_t kVisAspectTravelStone = 23;

// The row of the twin table for an entity; editor-only rows only with an
// editor source.
EVisTwinClass VisTwinClassOf(const CGdEntity& entity, bool editor);

// Makes the twin of a row (null: none). The table is the visual manager's;
// without a manager nothing is set and nothing made.
using VisTwinCreator = std::function<CDrwNode*(IVisWorld& world, CGdEntity& entity)>;
void VisSetTwinCreator(EVisTwinClass row, VisTwinCreator creator);
// The same, only for a row without a creator (the game's own twins, which
// tests may have replaced before).
void VisSetTwinCreatorIfNone(EVisTwinClass row, VisTwinCreator creator);
void VisClearTwinCreators();
