#pragma once
// An entity with a place in the world (metres, y up; the ground plane is x,
// z): the position the simulation uses and the one its visual twin draws at,
// an orientation as Euler angles, a bounding box in its own frame and a
// flags byte for terrain alignment. It keeps its entry in the spatial index
// current from construction to destruction, tells its positioned listeners
// of every move and turn, and runs the damage and kill hooks of its
// abilities and spells.

#include <cstdint>
#include <utility>

#include "base/GeoBox.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityPositionedListener.h"

// Bits of the positioned flags byte; no other bit has a meaning.
enum EGdPositionedFlag : uint8_t {
  kGdPositionedFlagAlignHeading = 1,  // tilts along its heading with the terrain
  kGdPositionedFlagAlignNormal = 2,   // stands on the terrain normal
};

class CGdEntityPositioned : public CGdEntity {
 public:
  static constexpr uint8_t kMapVersion = 9;
  static constexpr uint8_t kSaveVersion = 7;

  // A new entity at the position, turned by the yaw; box (-1, 0, -1) ..
  // (1, 10, 1) until the class sets its own.
  CGdEntityPositioned(uint32_t category, uint32_t subCategory, const CGeoVector3& position, float yaw);
  // Reads the entity block, then the positioned block: map versions 1-9
  // (box and flags left to the class), savegame versions 2-7. Another
  // version throws std::runtime_error.
  CGdEntityPositioned(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                      CGdListenerLoadSaveLoad* load);
  ~CGdEntityPositioned() override;

 protected:
  // The same with the class's own box, filed once under it.
  CGdEntityPositioned(uint32_t category, uint32_t subCategory, const CGeoVector3& position, float yaw,
                      const CGeoBox& box);

 public:

  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  // The id with category and sub-category 0, at the ground position.
  CGdTarget GetTarget() const override;

  virtual float GetSpellPower(uint32_t /*spellLine*/) const { return 0.0f; }
  // The hook chain: the attacker's damage-dealt hooks, then this entity's
  // abilities and then its spells while it lives. An attacker id that names
  // no positioned entity counts as none. Returns 0 here; classes that apply
  // damage do so and call this chain.
  virtual float TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage);
  // Called on the attacker: its abilities and then its spells while the victim lives.
  virtual void OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage);
  // Called on the killer: its abilities, then its spells while it lives.
  virtual void OnKill(CGdEntityPositioned* victim);
  virtual uint16_t GetLevel() const { return 0; }
  virtual bool IsCorpse() const { return false; }
  // Faces the ground point; nothing when it is the entity's own.
  virtual void TurnTo(float x, float z);
  virtual void LookAt(const CGeoVector3& point);
  // The orientation of the angles, then the world position.
  virtual CGeoTransform GetTransform() const;
  // The world position, then the visual position.
  virtual void SetPosition(const CGeoVector3& position);
  // Moves the spatial entry, stores the position, tells the listeners.
  virtual void SetWorldPosition(const CGeoVector3& position);
  // Stores the position and tells the listeners; with a terrain alignment
  // bit the angles follow the terrain under it (never negative).
  virtual void SetVisPosition(const CGeoVector3& position);

  const CGeoVector3& GetWorldPosition() const { return m_worldPosition; }
  const CGeoVector3& GetPosition() const { return m_worldPosition; }
  const CGeoVector3& GetVisPosition() const { return m_visPosition; }
  const SGeoEulerAngles& GetAngle() const { return m_angle; }
  float GetYaw() const { return m_angle.a1; }
  // Each stores one angle and, unless quiet, tells the listeners.
  void SetAngleX(float value, bool quiet);
  void SetAngle(float yaw, bool quiet);
  void SetAngleZ(float value, bool quiet);

  const CGeoBox& GetBoundingBox() const { return m_box; }
  // The box the spatial index files, in the entity's frame.
  const CGeoBox& GetLocalBox() const { return m_box; }
  float GetBoundingBoxTop() const { return m_box.max.y; }
  // Re-files the entity in the spatial index under the new box.
  void SetBoundingBox(const CGeoBox& box);

  uint8_t GetPositionedFlags() const { return m_flags; }
  void SetPositionedFlags(uint8_t flags) { m_flags = flags; }

  // The path-grid sector under the world position; 0 without a grid.
  uint32_t GetSector() const;
  // Non-zero when the attack cannot hurt the entity at all: kind 2 against
  // ability 86, else the first entry of a damage type it is immune to.
  uint32_t IsImmune(uint32_t attackKind, const SGdDamageList& damage) const;

  using CGdEntity::AddListener;
  using CGdEntity::RemoveListener;
  // Enters the listener in the entity's list and the positioned list.
  void AddListener(CGdEntityPositionedListener* listener, const char* tag);
  void RemoveListener(CGdEntityPositionedListener* listener);
  bool HasListener(const CGdEntityPositionedListener* listener) const { return m_listeners.Contains(listener); }
  // Over a copy of the positioned list.
  template <class Fn>
  void NotifyPositioned(Fn&& fn) const {
    m_listeners.Notify(std::forward<Fn>(fn));
  }

 private:
  void ReadBlock(CBaseStreamInputSeekable& in, uint32_t mode);
  void ReadAngles(CBaseStreamInputSeekable& in, uint32_t order);
  // Positions and angles, then box and flags when asked.
  void WriteState(CBaseStreamOutput& out, bool boxAndFlags) const;
  // The transform at the point with the orientation tilted onto the terrain.
  CGeoTransform TerrainAlignedTransform(const CGeoVector3& point) const;
  void TellAngle();
  // Tells the spatial index that the entity turned, for the answers it stamps.
  void NoteTurned();
  // The rotation of the angles (x, then y, then z) and the box turned by it,
  // for the angles and box it was made for: figures move every step but
  // seldom turn, and the sines and the eight corners cost more than the move.
  struct STurned {
    uint32_t key[9] = {};  // the bits of the three angles and the box
    bool known = false;
    bool finite = false;  // the turned box's bounds are finite
    CGeoMatrix33 rotation;
    CGeoBox box;
    // The rotation about each axis, for the bits of its angle: most
    // entities only ever turn about the vertical.
    uint32_t axisKey[3] = {};
    bool axisKnown[3] = {};
    CGeoMatrix33 axis[3];
  };
  const STurned& Turned();

  CGeoVector3 m_worldPosition;
  CGeoVector3 m_visPosition;
  SGeoEulerAngles m_angle;
  CGeoBox m_box;
  uint8_t m_flags = 0;
  CGdListenerList<CGdEntityPositionedListener> m_listeners;
  STurned m_turned;  // a cache, never saved
};

// The registered entity of the id (or reference) when it is a positioned
// one, else null.
CGdEntityPositioned* GetEntityPositioned(uint32_t id);
CGdEntityPositioned* GetEntityPositionedByRef(const SGdEntityRef& ref);

// Tells the positioned listeners of an entity, when it is a positioned one.
template <class Fn>
void GdNotifyPositionedListeners(const CGdEntity& entity, Fn&& fn) {
  if (const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&entity)) {
    positioned->NotifyPositioned(std::forward<Fn>(fn));
  }
}
