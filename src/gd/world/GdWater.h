#pragma once
// A body of water (category 13): one point inside it and a level. It covers,
// by a flood fill over the world's 1.4 m cells, every cell connected to the
// point whose ground lies at or below the level; cells more than 0.5 m deep
// block walking. Questions of where water stands go to the world's cells,
// not to this entity. Legacy waters (versions below 3, or bit 7 of the
// version) test one corner of a cell, modern waters the lowest of four.

#include <cstdint>
#include <string>

#include "gd/entity/GdEntityPositioned.h"

struct SGdWaterDescription {
  float WaterLevel = 0.0f;
  uint32_t Kind = 0;
  std::string ColorParameterSet;
  std::string WaveParameterSet;
  std::string LavaParameterSet;
};

class CGdWater : public CGdEntityPositioned {
 public:
  static constexpr uint8_t kVersion = 5;
  static constexpr uint8_t kLegacyBit = 0x80;
  // Shallower water than this is walkable.
  static constexpr float kShallowDepth = 0.5f;

  // A new body for the editor: a fresh id from the world's water map, then
  // the cover fill.
  CGdWater(const CGeoVector3& position, const SGdWaterDescription& description, uint32_t formatVersion);
  // Versions 1 to 5 in both modes; another throws std::runtime_error
  // "CGdWater::CGdWater: mapfile: wrong version!". Enters the water map
  // under its id (if any) and covers its cells; the position stays.
  CGdWater(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Clears every water cell connected to its point and leaves the water map.
  ~CGdWater() override;

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  // On the terrain under the point.
  void SetPosition(const CGeoVector3& position) override;

  bool IsLegacy() const { return IsLegacyVersion(m_formatVersion); }
  float GetWaterLevel() const { return m_description.WaterLevel; }
  uint32_t GetKind() const { return m_description.Kind; }
  const SGdWaterDescription& GetDescription() const { return m_description; }
  uint16_t GetWaterId() const { return m_waterId; }

  static bool IsLegacyVersion(uint32_t formatVersion) {
    return (formatVersion & kLegacyBit) != 0 || (formatVersion & 0x7F) < 3;
  }
  // The entity of the id, of any category.
  static CGdEntity* GetWaterById(uint32_t entityId);
  // The editor's test before it adds a body at the ground point: it must
  // neither reach the map's edge nor run into another body, and a legacy
  // body may not flood a figure or a building. Each refusal writes a warning.
  static bool IsPlacable(float x, float z, float level, uint32_t formatVersion);

 private:
  void CoverFill();
  void ClearFill();

  uint32_t m_formatVersion = kVersion;
  SGdWaterDescription m_description;
  uint16_t m_waterId = 0;
};
