#pragma once
// Invisible regions the map editor places: music zones (category 18) for the
// location music, atmosphere zones (17) for the ambient sound, script zones
// (22) for mission scripts. They share one shape: a circle of Sphere's radius
// around the zone's position, or Box in the zone's own frame. None acts by
// itself; the sound layer and the scripts read them.

#include <cstdint>
#include <string>

#include "base/GeoBox.h"
#include "gd/entity/GdEntityPositioned.h"

// Only the radius counts; the centre is stored and never used.
struct SGdZoneSphere {
  float radius = 1.0f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The shape and everything the three zone classes do alike.
class CGdEntityZone : public CGdEntityPositioned {
 public:
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override;
  // On the terrain under the point, without offset or clamp.
  void SetPosition(const CGeoVector3& position) override;

  const CGeoBox& GetBox() const { return m_box; }
  const SGdZoneSphere& GetSphere() const { return m_sphere; }
  uint32_t GetUseSphere() const { return m_useSphere; }
  // Each also becomes the bounding box; UseSphere stays.
  void SetBox(const CGeoVector3& min, const CGeoVector3& max);
  void SetRadius(float radius);
  // Whether the ground point lies in the zone, widened by the margin.
  bool Contains(float x, float z, float margin) const;

 protected:
  CGdEntityZone(uint32_t category, const CGeoVector3& position, const CGeoBox& box);
  CGdEntityZone(uint32_t category, const CGeoVector3& position, const SGdZoneSphere& sphere);
  CGdEntityZone(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // u32 UseSphere, six floats of Box, four of Sphere; then the editor's
  // absolute boxes are centred and the bounding box is set.
  void ReadShape(CBaseStreamInputSeekable& in);
  void WriteShape(CBaseStreamOutput& out) const;

 private:
  void ApplyShape();

  uint32_t m_useSphere = 0;
  CGeoBox m_box{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  SGdZoneSphere m_sphere;
};

// An opening played on entering and a loop: the default pair inside the
// day window, the alternative pair outside it.
struct SGdMusicSet {
  std::string DefaultOpening;
  std::string AlternativeOpening;
  std::string DefaultLoop;
  std::string AlternativeLoop;

  bool Equals(const SGdMusicSet& other) const;
  bool Differs(const SGdMusicSet& other) const { return !Equals(other); }
};

class CGdEntityMusicZone : public CGdEntityZone {
 public:
  static constexpr uint8_t kVersion = 3;

  CGdEntityMusicZone(const CGeoVector3& position, const SGdZoneSphere& sphere, const std::string& opening,
                     const std::string& loop);
  CGdEntityMusicZone(const CGeoVector3& position, const CGeoBox& box, const std::string& opening,
                     const std::string& loop);
  // Versions 1 to 3 in both modes; another throws std::runtime_error naming
  // the class, the mode and the version.
  CGdEntityMusicZone(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;

  float GetDayTimeStart() const { return m_dayTimeStart; }
  float GetDayTimeEnd() const { return m_dayTimeEnd; }
  void SetDayTimeWindow(float start, float end) {
    m_dayTimeStart = start;
    m_dayTimeEnd = end;
  }
  float GetSecondSetChance() const { return m_secondSetChance; }
  void SetSecondSetChance(float chance) { m_secondSetChance = chance; }
  // Only the low 8 bits of the index count: 1 the second set, else the first.
  const SGdMusicSet& GetMusicSet(uint32_t index) const;
  void SetMusicSet(uint32_t index, const SGdMusicSet& set);

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  SGdMusicSet m_sets[2];
  float m_dayTimeStart = 0.0f;
  float m_dayTimeEnd = 1.0f;
  float m_secondSetChance = 1.0f;
};

class CGdEntityAtmoZone : public CGdEntityZone {
 public:
  static constexpr uint8_t kVersion = 2;

  CGdEntityAtmoZone(const CGeoVector3& position, const CGeoBox& box, const std::string& type);
  CGdEntityAtmoZone(const CGeoVector3& position, const SGdZoneSphere& sphere, const std::string& type);
  // Versions 1 and 2 in both modes; another throws std::runtime_error.
  CGdEntityAtmoZone(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;

  float GetHourStart() const { return m_hourStart; }
  float GetHourEnd() const { return m_hourEnd; }
  void SetHourWindow(float start, float end) {
    m_hourStart = start;
    m_hourEnd = end;
  }
  std::string GetAtmoType() const { return m_atmoType; }
  std::string GetAtmoTypeAlternative() const { return m_atmoTypeAlternative; }
  // The script action that changes a zone's atmosphere.
  void SetAtmoTypes(const std::string& type, const std::string& alternative) {
    m_atmoType = type;
    m_atmoTypeAlternative = alternative;
  }

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_atmoType;
  std::string m_atmoTypeAlternative;
  float m_hourStart = 0.0f;
  float m_hourEnd = 1.0f;
};

class CGdEntityScriptZone : public CGdEntityZone {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdEntityScriptZone(const CGeoVector3& position, const CGeoBox& box);
  CGdEntityScriptZone(const CGeoVector3& position, const SGdZoneSphere& sphere);
  // Version 1 in both modes; another throws std::runtime_error.
  CGdEntityScriptZone(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
};
