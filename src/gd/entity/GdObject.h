#pragma once
// A static object of a map (category 3): rocks, ruins, fences, gates,
// switches, portals, travel stones. Its look, shape and roles come from its
// object record: a lever for switches and gates, a portal, a travel stone;
// its collision mesh blocks the path grid (a gate's only while closed). It
// stands on the terrain, raised by its HeightDelta and never below height 0.
// Also the base of the resource deposit (category 5).

#include <cstdint>
#include <string>
#include <utility>

#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdObjectListener.h"

class CGeoMesh;
class CResObject;

class CGdObject : public CGdEntityPositioned {
 public:
  static constexpr uint8_t kMapVersion = 4;
  static constexpr uint8_t kSaveVersion = 2;
  // Bits of the object record's flags.
  static constexpr uint8_t kRecordSwitch = 0x01;
  static constexpr uint8_t kRecordGate = 0x02;
  static constexpr uint8_t kRecordPortal = 0x04;
  static constexpr uint8_t kRecordTravelStone = 0x20;

  // A new object of category 3 on the ground with its roles; not yet
  // registered.
  CGdObject(uint32_t type, const CGeoVector3& position, float yaw);
  // An object record after its category and sub-category: map versions 1 to
  // 4, savegame version 2. Another version, or a type the game data lacks,
  // throws std::runtime_error.
  CGdObject(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdObject() override;

 protected:
  // The base of a deposit (category 5): neither put on the ground nor given
  // the roles of an object.
  CGdObject(uint32_t category, uint32_t type, const CGeoVector3& position, float yaw);
  CGdObject(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

 public:
  int Trigger(uint32_t /*reason*/) override { return 1; }
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;
  // The orientation scaled by Scale, at the world position.
  CGeoTransform GetTransform() const override;
  // At terrain height plus HeightDelta, never below 0; the path grid entry moves along.
  void SetPosition(const CGeoVector3& position) override;
  // The good of a deposit; 0 for objects.
  virtual uint32_t GetGood() const { return 0; }
  CGeoTransform GetUnscaledTransform() const { return CGdEntityPositioned::GetTransform(); }

  uint32_t GetType() const { return m_type; }
  // Only the field; roles and shape stay.
  void SetType(uint32_t type) { m_type = type; }
  float GetHeightDelta() const { return m_heightDelta; }
  // Moves the object to its new height at once.
  void SetHeightDelta(float delta);
  float GetScale() const { return m_scale; }
  // Tells the listeners; a blocking shape is entered again at the new scale.
  void SetScale(float scale);
  uint32_t GetPathBlocked() const { return m_pathBlocked; }
  // Only the field: the lever enters and removes the shape itself.
  void SetPathBlocked(uint32_t blocked) { m_pathBlocked = blocked; }
  const CGeoMesh* GetCollisionMesh() const { return m_collisionMesh; }
  // The object record of the type, or null.
  const CResObject* GetRecord() const;

  using CGdEntityPositioned::AddListener;
  using CGdEntityPositioned::RemoveListener;
  void AddListener(CGdObjectListener* listener, const char* tag);
  void RemoveListener(CGdObjectListener* listener);
  void NotifyLeverEnabled();
  void NotifyLeverDisabled();
  void NotifyLeverSwitched();
  void NotifyPortalEnabled();
  void NotifyPortalDisabled();

  // The first object in registry order with a travel stone of the name,
  // letter case aside; null when none has or no game runs.
  static CGdObject* FindTravelStoneByName(const std::string& name);

 protected:
  void SetCollisionMesh(const CGeoMesh* mesh) { m_collisionMesh = mesh; }
  // This class's own forms, which constructors call by name.
  void PlaceOnGround(const CGeoVector3& position);
  // Roles, shape and path blocking from the object record.
  void SetupObject();
  void WriteObjectFields(CBaseStreamOutput& out) const;

 private:
  void ReadBlock(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  const CGeoMesh* m_collisionMesh = nullptr;
  uint32_t m_pathBlocked = 0;
  uint32_t m_type = 0;
  float m_heightDelta = 0.0f;
  CGdListenerList<CGdObjectListener> m_listeners;
  float m_scale = 1.0f;
};
