#pragma once
// Circles the map editor places: a defence area (category 20) that a
// computer clan of its name defends, and a no-build area (category 21) in
// which computer players neither build nor take resources. Both stand on
// the terrain and do nothing by themselves.

#include <cstdint>
#include <string>

#include "gd/entity/GdEntityPositioned.h"

class CGdEntityAreaDefense : public CGdEntityPositioned {
 public:
  static constexpr uint8_t kMapVersion = 3;
  static constexpr uint8_t kSaveVersion = 2;

  // Troupsize 0, Tower 1, Priority 1; the box stays the default.
  CGdEntityAreaDefense(const CGeoVector3& position, float radius, const std::string& name);
  // Maps: versions 1 to 3, savegames: 1 and 2; another version throws
  // std::runtime_error. The box is the cube of the radius.
  CGdEntityAreaDefense(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;
  // On the terrain under the point.
  void SetPosition(const CGeoVector3& position) override;

  float GetRadius() const { return m_radius; }
  // The box becomes the cube of the radius.
  void SetRadius(float radius);
  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  uint32_t GetTroupsize() const { return m_troupsize; }
  uint32_t GetTower() const { return m_tower; }
  uint32_t GetPriority() const { return m_priority; }

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  float m_radius = 0.0f;
  uint32_t m_troupsize = 0;
  uint32_t m_tower = 1;
  std::string m_name;
  uint32_t m_priority = 1;
};

class CGdEntityAreaNoBuild : public CGdEntityPositioned {
 public:
  static constexpr uint8_t kVersion = 1;

  // The box is the cube of the radius.
  CGdEntityAreaNoBuild(const CGeoVector3& position, float radius);
  // Version 1 in both modes; another throws std::runtime_error.
  CGdEntityAreaNoBuild(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;
  void SetPosition(const CGeoVector3& position) override;

  float GetRadius() const { return m_radius; }
  void SetRadius(float radius);
  // The circle around the area's position covers the ground point
  // (squared distance below the squared radius).
  bool Contains(float x, float z) const;

 private:
  float m_radius = 0.0f;
};

// The cube (-r, -r, -r) .. (r, r, r).
CGeoBox GdAreaBox(float radius);
