#pragma once
// A named arrival point (category 19): portals without a target map send the
// party to the point of their target's name, and a party arriving on a map
// starts at the point its arrival text names.

#include <cstdint>
#include <string>

#include "gd/entity/GdEntityPositioned.h"

class CGdPortalPoint : public CGdEntityPositioned {
 public:
  static constexpr uint8_t kVersion = 1;

  // Empty name.
  explicit CGdPortalPoint(const CGeoVector3& position);
  // Version 1 in both modes; another throws std::runtime_error.
  CGdPortalPoint(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;
  // On the terrain under the point.
  void SetPosition(const CGeoVector3& position) override;

  std::string GetName() const { return m_name; }
  // Unless forced, a name in use gets "Z" appended until it is free.
  void SetName(const std::string& name, bool force);

  // The first point in registry order whose name matches, letter case
  // aside; null when none does or no game runs.
  static CGdPortalPoint* FindByName(const std::string& name);

 private:
  std::string m_name;
};

// The ground position of a named start location: the portal point of the
// name, else the travel stone; false when neither exists.
bool GdFindStartLocation(const char* name, float& x, float& y);
