#pragma once
// Where a building's finished combat units walk by themselves (aspect type
// 19): a point on the terrain, which its owner's orders move. Savegames only.

#include <cstdint>
#include <utility>

#include "base/GeoVector3.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdListenerList.h"

class CGdAspectRallyPoint;

class CGdAspectRallyPointListener : public virtual CGdListener {
 public:
  ~CGdAspectRallyPointListener() override = default;
  virtual void OnRallyPointChanged(CGdAspectRallyPoint* /*aspect*/, const CGeoVector3& /*position*/) {}
};

class CGdAspectRallyPoint : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr float kSearchRadius = 25.0f;

  // Starts at the rally locator of the building's record.
  explicit CGdAspectRallyPoint(CGdEntity* building);
  // Savegames: u8 version 1 and the point; another version throws
  // std::runtime_error.
  CGdAspectRallyPoint(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                      CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  const CGeoVector3& GetRallyPoint() const { return m_point; }
  // At the terrain height of the ground point; the listeners are told.
  void SetRallyPoint(float x, float z);
  // A point in no sector of the path grid moves to a free spot within 25 m
  // (logged); false then. True while the point is good or the owner is gone.
  bool CheckRallyPoint();

  void AddListener(CGdAspectRallyPointListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdAspectRallyPointListener* listener) { m_listeners.Remove(listener); }

 private:
  void SetToLocator();

  CGeoVector3 m_point;
  CGdListenerList<CGdAspectRallyPointListener> m_listeners;
};
