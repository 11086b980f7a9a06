/*
 * Turns a spell id into a spell object, either for a new cast or from a saved record. The fixed
 * lists below are expanded once into two arrays indexed by id, one for creation and one for
 * loading, because an id may load as another class than it creates. An entry names a class, and
 * the class picks the constructor functions from the table in the plug-in record. New and loaded
 * spells are both registered here after construction. An id that cannot be created yields null,
 * while one that cannot be loaded throws.
 */
#include "gd/spell/GdSpellFactory.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"

namespace {
using C = EGdSpellClass;

// The list does not own its ids but refers to an array that lives as long as the row, so rows must
// stay static objects.
struct SRow {
  EGdSpellClass cls;
  std::initializer_list<uint16_t> ids;
};

// Which class each id creates.
const SRow kCreationRows[] = {
    {C::AcidBreath, {431, 439}},
    {C::AcidBreathDOT, {432, 440}},
    {C::Amok, {49, 243, 320}},
    {C::AreaDecay, {97, 143, 171, 240, 312, 420}},
    {C::AreaHeal, {53, 338, 415}},
    {C::AreaHypnotize, {87, 262, 323}},
    {C::AreaLifeTap, {275, 325}},
    {C::AreaPain, {54, 270, 329, 410}},
    {C::AreaShield, {19, 286}},
    {C::AreaShock, {92, 317, 406}},
    {C::Awaken, {392}},
    {C::Benefaction, {23, 287}},
    {C::Berserk, {127, 279}},
    {C::BitingWrath, {358}},
    {C::Bleed, {129, 291}},
    {C::BloodCurse, {346}},
    {C::BloodFreeze, {347}},
    {C::BloodOfAncestors, {359}},
    {C::ChannelDamage, {81, 212, 225, 226, 334}},
    {C::Charm, {168, 319}},
    {C::CombatShooting, {124, 295}},
    {C::CreatePet, {352, 353, 357, 363, 364, 365, 426}},
    {C::Death, {60, 244, 249, 276, 328}},
    {C::Deathblows, {89, 256}},
    {C::DegenerationArea, {354, 416}},
    {C::DegenerationEffect, {379, 417}},
    {C::DemonicAssistance, {131, 163, 331, 441}},
    {C::DieTooEffect, {134}},
    {C::DivineBolt, {21, 152, 340}},
    {C::Dodge, {215, 292}},
    {C::EdgedArmor, {120, 162, 284}},
    {C::ElementalProjectileDOT, {62, 206, 242, 303}},
    {C::ElementalShield, {56, 135, 308, 336}},
    {C::Endure, {126, 282}},
    {C::Evade, {80, 288}},
    {C::Extinct, {55, 119, 165, 196, 330}},
    {C::FakeDemonElfSuck, {65}},
    {C::FastWalk, {450}},
    {C::FireBall, {25, 72, 101, 145, 147, 150, 156, 157, 181, 182, 273, 304, 373, 386, 395, 445, 448}},
    {C::FireBallDOT, {36, 77, 100, 146, 151, 154, 203, 204, 274, 305, 374, 387, 396}},
    {C::FireBreath, {390, 397, 399, 437}},
    {C::FireBreathDOT, {391, 398, 400, 438}},
    {C::FireStorm, {40, 219, 306, 411, 433}},
    {C::FireStormDOT, {41, 220, 307, 414, 434}},
    {C::Frailty, {355}},
    {C::Freeze, {59, 78, 177, 178, 218, 268, 309, 345, 381, 382}},
    {C::Frenzy, {360}},
    {C::GrandMasterCharm, {452}},
    {C::Hallow, {34, 69, 189, 201, 341}},
    {C::Heal, {2, 52, 66, 104, 199, 245, 264, 271, 337, 401}},
    {C::HolyRevenge, {57, 335}},
    {C::Hypnotize, {86, 208, 260, 261, 321}},
    {C::IceBreath, {429}},
    {C::IceBreathDOT, {430}},
    {C::IceComet, {82, 132, 183, 190, 253, 265, 310}},
    {C::IceCometDOT, {83, 133, 184, 191, 254, 311}},
    {C::Invisible, {449}},
    {C::LifeTap, {33, 75, 198, 236, 248, 257, 258, 266, 324}},
    {C::LifeTapPetLeech, {384}},
    {C::ManaFreezeArea, {361, 418}},
    {C::ManaFreezeEffect, {376, 419}},
    {C::ManaFrost, {389}},
    {C::ManaTap, {48, 235, 239, 247, 318, 404}},
    {C::MarkOfDraveth, {356, 362}},
    {C::Meditate, {16}},
    {C::Peace, {84, 342}},
    {C::Penetrate, {91, 301}},
    {C::PetDamageContingent, {409, 422, 428}},
    {C::PoisonSting, {210, 289, 442}},
    {C::PoisonStingDOT, {211, 290}},
    {C::Projectile, {39, 61, 73, 79, 144, 148, 149, 155, 185, 192, 205, 207, 241, 272, 302, 313, 372, 423, 435, 446,
                     447}},
    {C::Rage, {99, 293}},
    {C::RaiseDead, {108, 109, 197, 267, 326}},
    {C::RapidFire, {123, 297}},
    {C::Ravage, {169, 332}},
    {C::RedCloud, {351, 371}},
    {C::Reserve, {121, 285}},
    {C::Resurrect, {106, 107, 200, 202, 339}},
    {C::ResurrectionParty, {38, 424}},
    {C::Riposte, {63, 227, 278}},
    {C::Scythe, {130, 294}},
    {C::SelfHeal, {64, 300}},
    {C::ShadowAttack, {115, 116, 117, 232, 233}},
    {C::ShakingEarth, {138, 314, 425}},
    {C::Shock, {35, 70, 187, 194, 237, 263, 315}},
    {C::Silence, {93, 322, 412}},
    {C::SimpleDamage, {11,  13,  74,  102, 103, 140, 141, 142, 153, 158, 159, 172, 176, 179, 180,
                       186, 188, 193, 195, 216, 217, 234, 238, 246, 269, 327, 385, 427, 444, 453}},
    {C::SimpleStun, {174}},
    {C::SlowWalk, {388}},
    {C::SoulExchange, {393}},
    {C::SoulExchangeDOT, {394, 436}},
    {C::Steadfast, {122, 283}},
    {C::Stun, {67, 71}},
    {C::SummonHero, {76}},
    {C::Taunt, {96, 164, 280, 383}},
    {C::Teleport, {451}},
    {C::ThunderFlash, {50, 405}},
    {C::Thunderstrike, {128, 259, 281}},
    {C::Trueshot, {90, 296}},
    {C::UncoverShadow, {118, 175}},
    {C::Voodoo, {58, 214, 228, 229, 230, 316}},
    {C::WarCry, {46, 255, 402, 407}},
    {C::WarCryEffect, {47, 403, 408}},
    {C::WillPower, {349, 380}},
    {C::WillPowerArea, {350}},
};

// Ids that aim at the ground where their target stands when cast.
const std::initializer_list<uint16_t> kGroundPositionIds = {97,  312, 420, 53,  338, 415, 87,  262, 323, 54,  270,
                                                            329, 410, 19,  286, 92,  317, 406, 145, 373, 144, 372,
                                                            451};

// Projectile kinds of the projectile spells.
const struct {
  // Stored as the entry's extra value. Each id of the Projectile row stands here once; a new one
  // left out would be built with kind 0.
  uint32_t kind;
  std::initializer_list<uint16_t> ids;
} kProjectileKinds[] = {
    {5, {39, 73, 79, 155, 185, 192, 207, 272, 313, 446, 447}},
    {6, {144, 372}},
    {7, {61, 205, 241, 302}},
    {10, {148, 149, 423}},
    {11, {435}},
};

// Attack kind of simple damage: a spell, subject to the resistance roll;
// one id deals plain damage.
constexpr uint32_t kAttackKindSpell = 3;
constexpr uint32_t kAttackKindPlain = 1;
// Has an effect only while the id stands in the SimpleDamage row, since the comparison is made
// while walking that row.
constexpr uint16_t kPlainDamageId = 234;

// Classes built with a fixed id, whatever id asked for them.
const struct {
  // This changes two ids of the tables: 424 is created as 38, and 413 is loaded as 94. For the
  // other classes the fixed id is the only one listed.
  EGdSpellClass cls;
  uint32_t id;
} kFixedIds[] = {
    {C::Meditate, 16},         {C::ResurrectionParty, 38},    {C::SummonHero, 76},
    {C::FakeDemonElfSuck, 65}, {C::DieTooEffect, 134},        {C::PeaceEffect, 85},
    {C::SilenceEffect, 94},    {C::AttackThisEffect, 95},     {C::LimitLifetimeEffect, 110},
    {C::EvadeEffect, 161},     {C::LimitUnitCountEffect, 173},
};

// Classes with a saved form that load exactly the ids they are created with.
const EGdSpellClass kLoadAsCreated[] = {
    C::AcidBreath,     C::AcidBreathDOT,      C::Amok,           C::Berserk,
    C::BitingWrath,    C::Bleed,              C::BloodCurse,     C::BloodFreeze,
    C::BloodOfAncestors, C::ChannelDamage,    C::Charm,          C::CombatShooting,
    C::CreatePet,      C::Deathblows,         C::DegenerationEffect, C::DieTooEffect,
    C::Dodge,          C::EdgedArmor,         C::ElementalProjectileDOT, C::ElementalShield,
    C::Endure,         C::FastWalk,           C::FireBallDOT,    C::FireBreath,
    C::FireBreathDOT,  C::FireStorm,          C::FireStormDOT,   C::Frailty,
    C::Freeze,         C::Frenzy,             C::GrandMasterCharm, C::Hallow,
    C::HolyRevenge,    C::IceBreath,          C::IceBreathDOT,   C::Invisible,
    C::ManaFreezeEffect, C::ManaFrost,        C::MarkOfDraveth,  C::Peace,
    C::Penetrate,      C::PetDamageContingent, C::PoisonSting,   C::PoisonStingDOT,
    C::Rage,           C::RapidFire,          C::RedCloud,       C::Reserve,
    C::Riposte,        C::Scythe,             C::ShadowAttack,   C::SlowWalk,
    C::SoulExchangeDOT, C::Steadfast,         C::Stun,           C::Thunderstrike,
    C::Trueshot,       C::Voodoo,             C::WarCryEffect,   C::WillPower,
};

// Further saved ids: classes that also load ids of another class, and the
// effect classes that other spells and abilities create directly.
const SRow kFurtherLoadRows[] = {
    // The area form saves the effect it puts on each target.
    {C::Hypnotize, {86, 208, 260, 261, 321, 87, 262, 323}},
    {C::IceCometDOT, {83, 133, 184, 191, 254, 311, 265}},
    {C::ACEffect, {98, 105, 277, 421}},
    {C::AttackThisEffect, {95}},
    {C::BleedEffect, {209}},
    {C::EvadeEffect, {161}},
    {C::LimitLifetimeEffect, {110}},
    {C::LimitUnitCountEffect, {173}},
    {C::PeaceEffect, {85}},
    {C::RavageEffect, {170, 333}},
    {C::SalvoEffect, {139, 299}},
    {C::SilenceEffect, {94, 413}},
    {C::StunEffect, {160, 166, 348}},
};

// An entry that no row fills keeps used at false, which is how the lookups recognise an unknown
// id. The loading table leaves extra and groundPosition at their defaults.
struct SEntry {
  bool used = false;
  EGdSpellClass cls = C::Count;
  uint32_t classId = 0;
  uint32_t extra = 0;
  bool groundPosition = false;
};

// A class without a fixed id gets the asked id back unchanged.
uint32_t FixedIdOf(EGdSpellClass cls, uint32_t id) {
  for (const auto& f : kFixedIds) {
    if (f.cls == cls) return f.id;
  }
  return id;
}

struct STables {
  // One slot more than the last id, so that an id is its own index. The rows are written without a
  // bounds check, so a new id above kGdSpellIdLast needs that constant raised first.
  std::array<SEntry, kGdSpellIdLast + 1> creation{};
  std::array<SEntry, kGdSpellIdLast + 1> loading{};

  STables() {
    // Must run before the passes that set groundPosition and extra, because it assigns whole
    // entries and would reset both. An id listed in two rows silently takes the later one.
    for (const SRow& row : kCreationRows) {
      for (uint16_t id : row.ids) creation[id] = {true, row.cls, FixedIdOf(row.cls, id), 0, false};
    }
    for (uint16_t id : kGroundPositionIds) creation[id].groundPosition = true;
    // Adds to the entry instead of replacing it: id 144 ends up as a Projectile of kind 6 that
    // also aims at the ground.
    for (const auto& p : kProjectileKinds) {
      for (uint16_t id : p.ids) creation[id].extra = p.kind;
    }
    // Gives id 234 the attack kind 1 and the other ids of the row 3.
    for (const SRow& row : kCreationRows) {
      if (row.cls != C::SimpleDamage) continue;
      for (uint16_t id : row.ids) creation[id].extra = id == kPlainDamageId ? kAttackKindPlain : kAttackKindSpell;
    }
    // Copies the ids from the creation rows, so an id added there to one of these classes becomes
    // loadable too. A class without a creation row would add nothing.
    for (EGdSpellClass cls : kLoadAsCreated) {
      for (const SRow& row : kCreationRows) {
        if (row.cls != cls) continue;
        for (uint16_t id : row.ids) loading[id] = {true, cls, FixedIdOf(cls, id), 0, false};
      }
    }
    // Runs last, so it would win over the pass above for a shared id. It is also where creation
    // and loading part: 87 creates AreaHypnotize but loads as Hypnotize, and 265 creates IceComet
    // but loads as IceCometDOT.
    for (const SRow& row : kFurtherLoadRows) {
      for (uint16_t id : row.ids) loading[id] = {true, row.cls, FixedIdOf(row.cls, id), 0, false};
    }
  }
};

const STables& Tables() {
  // Built at the first lookup; the language guarantees a single initialisation even with several
  // threads, and the tables are constant afterwards.
  static const STables tables;
  return tables;
}

// Indexed by EGdSpellClass. Unlike the id tables, its content depends on what the plug-ins
// registered, so a known id can still lack a constructor.
const CGdSpellFactory::Table& SpellClasses() { return GdGetPlugins().spells; }

// Expanded from the same list as the enum, so a name's position equals its enum value and a class
// added to the list gets its name without further work.
const char* const kFactoryClassNames[] = {
#define MB2_GD_SPELL_NAME(name) "CGdSpell" #name,
    MB2_GD_SPELL_CLASSES(MB2_GD_SPELL_NAME)
#undef MB2_GD_SPELL_NAME
};

// The world-position target at the ground point where a target stands now:
// figures, objects and resource deposits report their current position,
// buildings and world positions their stored point; anything else, and a
// target whose entity is gone, the origin.
CGdTarget GroundTarget(const CGdTarget& target) {
  CGdTarget ground;
  ground.ref.category = kGdCategoryWorld;
  if (CGdIdAdministration* registry = GetGdIdAdministration()) {
    // The target refers to the world entity; without one the id keeps its default and only the
    // coordinates are filled in.
    if (const CGdEntity* world = registry->GetWorldEntity()) ground.ref.id = world->GetId();
  }
  const uint32_t category = target.ref.category;
  if (category == kGdCategoryBuilding || category == kGdCategoryWorld) {
    ground.x = target.x;
    ground.y = target.y;
  } else if (category == kGdCategoryFigure || category == kGdCategoryObject ||
             category == kGdCategoryObjectResource) {
    CGdIdAdministration* registry = GetGdIdAdministration();
    const auto* entity = registry ? dynamic_cast<const CGdEntityPositioned*>(registry->GetEntity(target.ref.id))
                                  : nullptr;
    // Finding an entity under the id is not enough, the reference must also pass the registry's
    // check. The entity is non-null only if the registry was, so the call needs no further test.
    if (entity && registry->IsRefValid(target.ref)) {
      ground.x = entity->GetPosition().x;
      // Ground coordinates are the x and z of the entity's position; its y is not used.
      ground.y = entity->GetPosition().z;
    }
  }
  return ground;
}
}  // namespace

const char* GdSpellClassName(EGdSpellClass cls) {
  // Count and values beyond it give "?" instead of reading past the names.
  const auto i = static_cast<size_t>(cls);
  return i < kGdSpellClassCount ? kFactoryClassNames[i] : "?";
}

// Answers from the fixed tables alone, so true does not mean that the class is registered. For 424
// it gives ResurrectionParty with class id 38. On false, out is left untouched.
bool CGdSpellFactory::GetCreation(uint32_t spellId, SCreation& out) {
  if (spellId > kGdSpellIdLast || !Tables().creation[spellId].used) return false;
  const SEntry& e = Tables().creation[spellId];
  out = {e.cls, e.classId, e.extra, e.groundPosition};
  return true;
}

// An id that can be created may still be refused here: 354 creates the degeneration area, which
// has no saved form. On false, out is left untouched.
bool CGdSpellFactory::GetLoading(uint32_t spellId, SLoading& out) {
  if (spellId > kGdSpellIdLast || !Tables().loading[spellId].used) return false;
  const SEntry& e = Tables().loading[spellId];
  out = {e.cls, e.classId};
  return true;
}

void CGdSpellFactory::Register(Table& table, EGdSpellClass cls, const SClass& entry) {
  // Writes to the table passed in, not to the installed one. A second registration of a class
  // replaces the first, and Count is ignored.
  if (cls < EGdSpellClass::Count) table[static_cast<size_t>(cls)] = entry;
}

bool CGdSpellFactory::IsRegistered(EGdSpellClass cls) {
  // Looks at the creator only, so a class registered with just a loader counts as not registered.
  return cls < EGdSpellClass::Count && SpellClasses()[static_cast<size_t>(cls)].create != nullptr;
}

CGdEntity* GdCreateSpellById(uint32_t sourceId, uint8_t sourceTeam, float power, uint32_t spellId,
                             const CGdTarget& target) {
  CGdSpellFactory::SCreation creation;
  if (!CGdSpellFactory::GetCreation(spellId, creation)) return nullptr;
  const GdSpellCreator create = SpellClasses()[static_cast<size_t>(creation.cls)].create;
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Both are tested before anything is built, so no spell is constructed that could not be
  // registered.
  if (!create || !registry) return nullptr;
  // The ground point is taken once, at the cast; the spell gets a world position and does not
  // follow a target that walks on.
  const CGdTarget aim = creation.groundPosition ? GroundTarget(target) : target;
  CGdEntity* spell = create(sourceId, sourceTeam, power, aim, creation.classId, creation.extra);
  // Registration follows the constructor, so a spell cannot count on being registered while it is
  // built. Spells it creates there, such as the effects of the degeneration area, are registered
  // before it.
  if (spell) registry->RegisterEntity(spell);
  // Non-null does not mean still running: the degeneration area has already ended when it is
  // returned.
  return spell;
}

CGdEntity* GdLoadSpellFromStream(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  const uint32_t spellId = StreamRead<uint32_t>(in);
  StreamRead<uint32_t>(in);  // category, always 16
  StreamRead<uint32_t>(in);  // sub-category
  CGdSpellFactory::SLoading loading;
  // The loading entry is filled only for a known id, so the class is looked up only in that case.
  const bool known = CGdSpellFactory::GetLoading(spellId, loading);
  const GdSpellLoader loader = known ? SpellClasses()[static_cast<size_t>(loading.cls)].load : nullptr;
  // An unknown id and a known class without a loader are treated alike.
  if (!loader) {
    throw std::runtime_error("GdLoadSpellFromStream: unhandled spell id! (SpellId: " + std::to_string(spellId) +
                             ")\n");
  }
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) throw std::runtime_error("GdLoadSpellFromStream: no entity registry");
  // The loader gets the class id, not the one read from the stream: a record stored under 413 is
  // rebuilt with 94.
  CGdEntity* spell = loader(in, mode, load, loading.classId);
  registry->RegisterLoadedEntity(spell);
  return spell;
}

// Bypasses the id tables and takes its creator from a separate field of the plug-in record, as the
// effect also needs the ability that created it. As in GdCreateSpellById, nothing is built without
// a creator and a registry, and registration follows construction.
CGdEntity* GdCreateSpellLifeStealerEffect(uint32_t casterId, uint32_t casterTeam, float power,
                                          const CGdTarget& target, uint32_t spellId, CGdAbilityLifeStealer* ability) {
  const GdLifeStealerEffectCreator create = GdGetPlugins().createLifeStealerEffect;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!create || !registry) return nullptr;
  CGdEntity* effect = create(casterId, casterTeam, power, target, spellId, ability);
  if (effect) registry->RegisterEntity(effect);
  return effect;
}
