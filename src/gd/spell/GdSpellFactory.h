#pragma once
// The single place that knows which spell class implements which game-data
// spell id. Many ids share one class and differ only in their game-data
// records. The spell classes register their constructors here under their
// class; the id tables are fixed.

#include <array>
#include <cstddef>
#include <cstdint>

class CBaseStreamInputSeekable;
class CGdAbilityLifeStealer;
class CGdEntity;
class CGdListenerLoadSaveLoad;
class CGdTarget;

inline constexpr uint16_t kGdChunkSpells = 1002;
inline constexpr uint32_t kGdSpellIdFirst = 2;
inline constexpr uint32_t kGdSpellIdLast = 453;

#define MB2_GD_SPELL_CLASSES(X)                                                                                     \
  X(AcidBreath) X(AcidBreathDOT) X(Amok) X(AreaDecay) X(AreaHeal) X(AreaHypnotize) X(AreaLifeTap) X(AreaPain)       \
  X(AreaShield) X(AreaShock) X(Awaken) X(Benefaction) X(Berserk) X(BitingWrath) X(Bleed) X(BloodCurse)              \
  X(BloodFreeze) X(BloodOfAncestors) X(ChannelDamage) X(Charm) X(CombatShooting) X(CreatePet) X(Death)              \
  X(Deathblows) X(DegenerationArea) X(DegenerationEffect) X(DemonicAssistance) X(DieTooEffect) X(DivineBolt)        \
  X(Dodge) X(EdgedArmor) X(ElementalProjectileDOT) X(ElementalShield) X(Endure) X(Evade) X(Extinct)                 \
  X(FakeDemonElfSuck) X(FastWalk) X(FireBall) X(FireBallDOT) X(FireBreath) X(FireBreathDOT) X(FireStorm)            \
  X(FireStormDOT) X(Frailty) X(Freeze) X(Frenzy) X(GrandMasterCharm) X(Hallow) X(Heal) X(HolyRevenge)               \
  X(Hypnotize) X(IceBreath) X(IceBreathDOT) X(IceComet) X(IceCometDOT) X(Invisible) X(LifeTap) X(LifeTapPetLeech)   \
  X(ManaFreezeArea) X(ManaFreezeEffect) X(ManaFrost) X(ManaTap) X(MarkOfDraveth) X(Meditate) X(Peace) X(Penetrate)  \
  X(PetDamageContingent) X(PoisonSting) X(PoisonStingDOT) X(Projectile) X(Rage) X(RaiseDead) X(RapidFire)           \
  X(Ravage) X(RedCloud) X(Reserve) X(Resurrect) X(ResurrectionParty) X(Riposte) X(Scythe) X(SelfHeal)               \
  X(ShadowAttack) X(ShakingEarth) X(Shock) X(Silence) X(SimpleDamage) X(SimpleStun) X(SlowWalk) X(SoulExchange)     \
  X(SoulExchangeDOT) X(Steadfast) X(Stun) X(SummonHero) X(Taunt) X(Teleport) X(ThunderFlash) X(Thunderstrike)       \
  X(Trueshot) X(UncoverShadow) X(Voodoo) X(WarCry) X(WarCryEffect) X(WillPower) X(WillPowerArea)                    \
  X(ACEffect) X(AttackThisEffect) X(BleedEffect) X(EvadeEffect) X(LimitLifetimeEffect) X(LimitUnitCountEffect)      \
  X(PeaceEffect) X(RavageEffect) X(SalvoEffect) X(SilenceEffect) X(StunEffect)

// The spell classes (CGdSpell<Name>).
enum class EGdSpellClass : uint8_t {
#define MB2_GD_SPELL_ENUM(name) name,
  MB2_GD_SPELL_CLASSES(MB2_GD_SPELL_ENUM)
#undef MB2_GD_SPELL_ENUM
  Count
};
inline constexpr size_t kGdSpellClassCount = static_cast<size_t>(EGdSpellClass::Count);

// "CGdSpellHeal" for EGdSpellClass::Heal.
const char* GdSpellClassName(EGdSpellClass cls);

// Builds a new spell (not yet registered). `extra` is the projectile kind for
// projectile spells and the attack kind for simple damage, 0 otherwise. The
// classes that carry a fixed id receive that id, whatever id was asked for.
using GdSpellCreator = CGdEntity* (*)(uint32_t sourceId, uint8_t sourceTeam, float power,
                                      const CGdTarget& target, uint32_t spellId, uint32_t extra);
// Rebuilds a saved spell from the rest of its record (not yet registered).
// Fixed-id classes receive their fixed id in place of the stored one.
using GdSpellLoader = CGdEntity* (*)(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                     uint32_t spellId);

class CGdSpellFactory {
 public:
  struct SClass {
    GdSpellCreator create = nullptr;
    GdSpellLoader load = nullptr;  // null for classes without a saved form
  };
  using Table = std::array<SClass, kGdSpellClassCount>;

  // What an id creates.
  struct SCreation {
    EGdSpellClass cls;
    uint32_t classId;      // the id the class is built with
    uint32_t extra;        // projectile or attack kind
    bool groundPosition;   // aims at the ground where the target stands
  };
  // Which class rebuilds a saved id, and with which id.
  struct SLoading {
    EGdSpellClass cls;
    uint32_t classId;
  };

  static bool GetCreation(uint32_t spellId, SCreation& out);
  static bool GetLoading(uint32_t spellId, SLoading& out);

  static void Register(Table& table, EGdSpellClass cls, const SClass& entry);
  // Whether the installed plug-ins have a class for it.
  static bool IsRegistered(EGdSpellClass cls);
};

// Creates, registers and returns the spell of an id; null for an id that
// creates nothing (also when its class is not registered in this build).
CGdEntity* GdCreateSpellById(uint32_t sourceId, uint8_t sourceTeam, float power, uint32_t spellId,
                             const CGdTarget& target);

// Reads one record of the spell chunk (u32 spell id, u32 category, u32
// sub-category, then the class's record) and returns the registered spell. An
// id without a loader ends the load with std::runtime_error naming it: its
// record cannot be skipped.
CGdEntity* GdLoadSpellFromStream(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

// Builds the effect (spell 112) that a life-stealer ability puts on its
// victim, not yet registered; it drains the damage the victim next takes back
// to the ability. Not made by the spell factory: the spell subsystem plugs
// its creator into the plug-in record.
using GdLifeStealerEffectCreator = CGdEntity* (*)(uint32_t casterId, uint32_t casterTeam, float power,
                                                  const CGdTarget& target, uint32_t spellId,
                                                  CGdAbilityLifeStealer* ability);
// Creates, registers and returns the effect; null without a plugged-in creator.
CGdEntity* GdCreateSpellLifeStealerEffect(uint32_t casterId, uint32_t casterTeam, float power,
                                          const CGdTarget& target, uint32_t spellId, CGdAbilityLifeStealer* ability);
