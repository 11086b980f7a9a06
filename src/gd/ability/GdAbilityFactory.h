#pragma once
// Maps a game-data ability type to the class that implements it, for new
// abilities and for abilities read back from savegames. A few types are bound
// to their class by number; all others are classified by the ability
// parameter tables of the game data. The ability classes register their
// constructors here under their class.

#include <array>
#include <cstddef>
#include <cstdint>

class CBaseStreamInputSeekable;
class CGdAbilityBase;
class CGdEntity;
class CGdListenerLoadSaveLoad;

#define MB2_GD_ABILITY_CLASSES(X)                                                                               \
  X(WalkSpeed) X(SimpleReusable) X(FightSpeed) X(ProtectionX) X(ResistantX) X(VulnerableX) X(ImmuneX)           \
  X(Catapult) X(ShadowCreature) X(Ghost) X(LifeStealer) X(DamageGain) X(Regeneration)                           \
  X(RegenerationSkillBound) X(OnBuildingCrush) X(OnFigureDie) X(HitBack) X(SalvoSpells) X(AuraSpells)           \
  X(PermaSpells) X(KillResult) X(HateModifier) X(DeathSummoning) X(SalvoProjectiles) X(EffectBonus)             \
  X(EffectBonusSkillBound)

// The ability classes (CGdAbility<Name>).
enum class EGdAbilityClass : uint8_t {
#define MB2_GD_ABILITY_ENUM(name) name,
  MB2_GD_ABILITY_CLASSES(MB2_GD_ABILITY_ENUM)
#undef MB2_GD_ABILITY_ENUM
  Count
};
inline constexpr size_t kGdAbilityClassCount = static_cast<size_t>(EGdAbilityClass::Count);

// A new ability of the type for the owner.
using GdAbilityCreator = CGdAbilityBase* (*)(CGdEntity* owner, uint32_t type);
// An ability read back from a savegame, after its u16 type; classes with
// listener links restore them with `load`.
using GdAbilityLoader = CGdAbilityBase* (*)(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                            CGdListenerLoadSaveLoad* load, uint32_t type);

class CGdAbilityFactory {
 public:
  struct SClass {
    GdAbilityCreator create = nullptr;
    GdAbilityLoader load = nullptr;
  };
  using Table = std::array<SClass, kGdAbilityClassCount>;

  // The class of a type: the fixed numbers first, then the first parameter
  // table of the game data that has an entry for the type. False when none.
  static bool Classify(uint32_t type, EGdAbilityClass& out);

  static void Register(Table& table, EGdAbilityClass cls, const SClass& entry);
  // The ability classes of the simulation core: those that change damage,
  // regeneration, speeds and hate, the markers, and those that cast spells
  // or summon.
  static Table CoreClasses();
  // Whether the installed plug-ins have a class for it.
  static bool IsRegistered(EGdAbilityClass cls);

  // A new ability of the type, entered into the owner by its constructor;
  // null for a null owner or a type without a class.
  static CGdAbilityBase* Create(CGdEntity* owner, uint32_t type);
  // In savegames (mode 2) reads one ability record (u16 type, then the
  // class's record); in any other mode reads nothing and returns null. A type
  // without a class ends the load with std::runtime_error naming it: the rest
  // of the entity's record could not be read.
  static CGdAbilityBase* CreateFromStream(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                          CGdListenerLoadSaveLoad* load);
};
