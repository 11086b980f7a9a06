#pragma once
// Projectiles (category 15; the sub-category is the kind): arrows, tower
// arrows, rocks and flying spells. Each flies from a point of its shooter to
// its target one step at a time, on a straight or a lobbed path, applies its
// effect on arrival and deletes itself.

#include <cstdint>
#include <string>

#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdTarget.h"
#include "res/GtAttack.h"

struct SGdPlugins;
struct SGdDamageList;

enum EGdProjectileKind : uint32_t {
  kGdProjectileArrow = 1,
  kGdProjectileFireBall = 3,
  kGdProjectileFireBallLobbed = 4,
  kGdProjectileRockBullet = 5,
  kGdProjectileRockBulletLarge = 6,
  kGdProjectileElemental = 7,
  kGdProjectileIceComet = 8,
  kGdProjectileUncoverShadow = 9,
  kGdProjectileTowerArrow = 10,
};

class CGdProjectileBase : public CGdEntityPositioned {
 public:
  static constexpr uint8_t kVersion = 3;
  static constexpr uint32_t kTriggerFly = 17;

  CGdProjectileBase(uint32_t kind, uint32_t source, uint8_t team, const CGdTarget& target, float speed);
  CGdProjectileBase(uint32_t kind, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdProjectileBase() override;

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  uint8_t GetTeam() const override { return m_sourceTeam; }

  virtual bool IsSpellProjectile() const { return false; }
  virtual void GetEffectName(std::string& name) const { name.clear(); }
  virtual void OnImpact() {}

  uint32_t GetSource() const { return m_source; }
  const CGdTarget& GetProjectileTarget() const { return m_target; }
  const CGeoVector3& GetStartPosition() const { return m_start; }
  const CGeoVector3& GetEndPosition() const { return m_end; }

  // Shared steps of the kinds.
  void InitEndPosition();
  void InitStartPosition(uint32_t variant);
  void UpdateEndPosition();
  void FlyStraight();
  // Moves `last` along the straight line and the projectile above it on a
  // parabola of height k x `arc`, k = ground distance / `reference` in
  // 0.1 .. 2.0; with `orientOnly` it only turns.
  void FlyLobbed(CGeoVector3& last, float arc, float reference, bool orientOnly);
  // True when the projectile arrived: it has run its impact and is deleted.
  bool CheckArrival();
  // The launch sequence: face the target, end and start points; `last`
  // (when given) starts at the start point.
  void Launch(uint32_t variant, CGeoVector3* last);

 protected:
  // The shooter's armour piercing: 1 less its bonuses (1 without shooter).
  float PierceFactor() const;
  // The target's armour times that factor.
  float ReducedArmour(const CGdEntity& target) const;
  void DumpBase(CBaseStreamTextOutput& out);
  void ComputeBaseChecksum(CBaseStreamOutput& out);

 private:
  uint32_t m_source = 0;
  uint8_t m_sourceTeam = 255;
  CGdTarget m_target;
  float m_speed = 0.0f;
  CGeoVector3 m_start;
  CGeoVector3 m_end;
  float m_eyeHeight = 0.0f;
};

class CGdProjectileSpellBase : public CGdProjectileBase {
 public:
  static constexpr uint8_t kSpellVersion = 1;

  CGdProjectileSpellBase(uint32_t kind, uint32_t source, uint8_t team, const CGdTarget& target, float speed,
                         uint32_t spell, float power)
      : CGdProjectileBase(kind, source, team, target, speed), m_spell(spell), m_power(power) {}
  CGdProjectileSpellBase(uint32_t kind, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  bool IsSpellProjectile() const override { return true; }
  void GetEffectName(std::string& name) const override;
  float GetSpellPower(uint32_t /*spellLine*/) const override { return m_power; }
  uint32_t GetSpell() const { return m_spell; }

  // Damage unless the victim is immune, dead or resists by level.
  bool ApplySpellDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage,
                        CGdEntity* attacker);

 protected:
  float Param(uint32_t key) const;
  // A spell id from a parameter at power 1.
  uint32_t ParamSpellId(uint32_t key) const;
  void CastAt(uint32_t spellId, const CGdTarget& target);
  void NotifyImpact(const CGeoVector3& point);
  void DumpSpell(CBaseStreamTextOutput& out);

 private:
  uint32_t m_spell = 0;
  float m_power = 0.0f;
};

// Enters the kinds into the entity factory under category 15.
void GdRegisterProjectiles(SGdPlugins& plugins);

// Shoots an arrow of the attack from the shooter at the target (launch-point
// variant `selector` 1, otherwise 2, speed 20) and registers it.
CGdEntity* GdLaunchArrow(uint32_t selector, uint32_t shooter, uint8_t team, const CGdTarget& target,
                         const CGtAttack& attack);
// Creates and registers a spell projectile of the kind. `extra` is the
// flying-target flag of fire balls; `variant` the launch point.
CGdEntity* GdLaunchSpellProjectile(uint32_t kind, uint32_t source, uint8_t team, const CGdTarget& target,
                                   float speed, uint32_t spell, float power, uint32_t variant, uint32_t extra);
