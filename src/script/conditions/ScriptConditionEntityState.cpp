/*
 * Tests the state of entities found through a script tag, or of workers across the whole registry,
 * and stores the answer as 0 or 1 in m_fulfilled. A condition arrives either from Lua, through the
 * constructors bound at the end, or from a stream, through the factory that maps a type id to a
 * class. Several ids share one class, so Update and ToString branch on GetType. Some tests go
 * through TagLoop, which passes a result per entity to the inherited begin, apply and end calls;
 * others walk the entities themselves and assign m_fulfilled directly. Stream constructors must
 * read fields in exactly the order in which WriteFields and WriteExtra write them.
 */
#include "script/conditions/ScriptConditionEntityState.h"

#include "base/BaseStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdScriptGroup.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "script/LuaBind.h"
#include "script/ScriptTagEntities.h"

namespace {
constexpr uint32_t kGoodSilver = CGdPlayerBase::kGoodSilver;

// The type of the figure's running job; false without one.
bool CurrentJobType(const CGdFigure& figure, uint32_t& type) {
  // Both steps can come up empty: a figure may have no chain, and a chain may have no current job.
  // In either case the caller's type is left untouched, so it means something only after a true
  // return.
  const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  if (!job) return false;
  type = job->GetType();
  return true;
}

// A figure without any running job is not idle here; it must have a job whose type is 0 or
// kGdJobIdle. The return value has to be tested first, because type starts at 0 and would
// otherwise pass for idle.
bool IsIdle(const CGdFigure& figure) {
  uint32_t type = 0;
  return CurrentJobType(figure, type) && (type == 0 || type == kGdJobIdle);
}

// A player's avatar is "dead" when there is none or it does not live.
bool IsAvatarOfPlayerDead(const CGdEntity& player) {
  // The cast yields null for an entity that is not a player. That case, a null registry and an
  // avatar id that resolves to nothing all end in a null avatar and so count as dead.
  const auto* base = dynamic_cast<const CGdPlayerBase*>(&player);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* avatar = base && registry ? registry->GetEntity(base->GetAvatarFigure()) : nullptr;
  return !avatar || !avatar->IsAlive();
}
}  // namespace

// --- tagged -------------------------------------------------------------------------

CScriptConditionTagged::CScriptConditionTagged(uint32_t type, const std::string& tag)
    : CScriptConditionFields<CScriptCondition>(type), m_tag(tag) {}

// The base class consumes its own record first. Subclass constructors run after this one, so their
// fields follow the tag in the stream.
CScriptConditionTagged::CScriptConditionTagged(uint32_t type, CBaseStreamInput& in)
    : CScriptConditionFields<CScriptCondition>(type, in) {
  // The version byte is read only to move past it; its value does not change how the rest is read.
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_tag);
}

// Called from both Save and WriteCrc of CScriptConditionFields, so a change of order here alters
// the stored record and the checksum alike. Subclasses add their fields through WriteExtra, which
// puts them behind the tag.
void CScriptConditionTagged::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_tag);
  WriteExtra(out);
}

// TagText leaves its parenthesis open so that subclasses can append their values; with nothing to
// append, it is closed at once.
void CScriptConditionTagged::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  if (GetType() != kScriptConditionFigureIsFlying) out.Write(TagText() + ")");
}

// Runs result on each entity of the tag until one returns kEnd or ApplyResult returns true.
// Skipped entities, and the one that returns kEnd, are not counted; the entity whose result stops
// the loop is. With results 1, kSkip, 0 and no early stop, EndTagLoop receives 2. The begin and
// end calls also run without a registry, and then the count is 0.
template <class Fn>
void CScriptConditionTagged::TagLoop(Fn&& result) {
  BeginTagLoop();
  uint32_t entities = 0;
  if (GetGdIdAdministration()) {
    CScriptTagEntities it(m_tag);
    while (CGdEntity* entity = it.Next()) {
      // The negative codes have to be filtered out before the cast to uint32_t, which would turn
      // -1 into 4294967295.
      const int r = result(*entity);
      if (r == kEnd) break;
      if (r == kSkip) continue;
      ++entities;
      if (ApplyResult(static_cast<uint32_t>(r))) break;
    }
  }
  EndTagLoop(entities);
}

// The type id selects the test. An id without a case leaves the stored results as they are;
// subclasses override this method with their own tests.
void CScriptConditionTagged::Update() {
  switch (GetType()) {
    case kScriptConditionScriptTagAlive:
      TagLoop([](CGdEntity& e) -> int {
        // An entity of a category not listed gives 0 instead of kSkip, so it takes part in the
        // result and in the entity count.
        switch (e.GetCategory()) {
          case kGdCategoryFigure:
          case kGdCategoryBuilding:
            return e.IsAlive() ? 1 : 0;
          case kGdCategoryPlayer:
            return IsAvatarOfPlayerDead(e) ? 1 : 0;
          default:
            return 0;
        }
      });
      return;
    case kScriptConditionScriptTagAvatarAlive:
      // The tag is queried as a whole, so there is no walk over entities. The begin and end calls
      // still frame the single result, and the count is fixed at 1.
      BeginTagLoop();
      ApplyResult(CGdCommandsScript::IsAvatarDead(m_tag) ? 1 : 0);
      EndTagLoop(1);
      return;
    case kScriptConditionScriptTagHasHate:
      TagLoop([](CGdEntity& e) -> int {
        // The cast is unchecked and relies on the aspect id matching the class. An entity without
        // this aspect is skipped, so it neither supports nor spoils the result.
        const auto* hate = static_cast<const CGdAspectHate*>(e.GetAspect(kGdAspectTypeHate));
        return hate ? (hate->HasHate() ? 1 : 0) : kSkip;
      });
      return;
    case kScriptConditionScriptTagIsFighting:
      TagLoop([](CGdEntity& e) -> int {
        const auto* combat = static_cast<const CGdAspectCombat*>(e.GetAspect(kGdAspectTypeCombat));
        // Either of bits 2 and 3 is enough: flags 0x04 or 0x08 give 1, flags 0x03 give 0.
        return combat ? ((combat->GetStateFlags() & 0x0Cu) != 0 ? 1 : 0) : kSkip;
      });
      return;
    case kScriptConditionTagExists: {
      const CGdIdAdministration* registry = GetGdIdAdministration();
      m_fulfilled = registry && registry->GetEntityByScriptTag(m_tag) ? 1 : 0;
      return;
    }
    case kScriptConditionFigureIsFlying:
      // This test bypasses TagLoop, so it has to save the old result itself before clearing it.
      // Entities that are not figures leave the result alone, and a tag without figures ends at 0.
      m_previous = m_fulfilled;
      m_fulfilled = 0;
      // The last figure of the tag decides.
      if (GetGdIdAdministration()) {
        CScriptTagEntities it(m_tag);
        while (CGdEntity* entity = it.Next()) {
          if (const CGdFigure* figure = GdAsFigure(entity)) m_fulfilled = figure->GetFlags() & 1u;
        }
      }
      return;
    default:
      return;
  }
}

// --- FigureHasJob ---------------------------------------------------------------------

CScriptConditionFigureHasJob::CScriptConditionFigureHasJob(const std::string& tag, uint8_t job)
    : CScriptConditionTagged(kScriptConditionFigureHasJob, tag), m_job(job) {}

CScriptConditionFigureHasJob::CScriptConditionFigureHasJob(CBaseStreamInput& in)
    : CScriptConditionTagged(kScriptConditionFigureHasJob, in) {
  // The base constructor has already consumed the version byte and the tag, so the job is the next
  // byte.
  m_job = StreamRead<uint8_t>(in);
}

void CScriptConditionFigureHasJob::WriteExtra(CBaseStreamOutput& out) const { StreamWrite<uint8_t>(out, m_job); }

void CScriptConditionFigureHasJob::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write(TagText() + ", Job = '" + (m_job == kIdle ? "Idle')" : "unknown')"));
}

// Walks the tag without TagLoop and stops at the first figure that fails. For figures that are
// idle, busy, idle the result goes 1, 0 and the third is not looked at.
void CScriptConditionFigureHasJob::Update() {
  m_previous = m_fulfilled;
  // Starting from 0 makes a missing registry, an empty tag or a tag without figures count as not
  // fulfilled. A job value that is neither constant also stays at 0.
  m_fulfilled = 0;
  if (!GetGdIdAdministration()) return;
  CScriptTagEntities it(m_tag);
  while (CGdEntity* entity = it.Next()) {
    const CGdFigure* figure = GdAsFigure(entity);
    if (!figure) continue;
    if (m_job == kIdle) {
      m_fulfilled = IsIdle(*figure) ? 1 : 0;
    } else if (m_job == kCollectSilver) {
      uint32_t type = 0;
      // The running job must be a collecting job and the figure's good must be silver; collecting
      // another resource does not count.
      m_fulfilled = CurrentJobType(*figure, type) && type == kGdJobCollectResource &&
                            figure->GetGood() == kGoodSilver
                        ? 1
                        : 0;
    }
    // Without this return a later figure that passes would overwrite the failure with 1.
    if (m_fulfilled == 0) return;
  }
}

// --- HasManaHealth --------------------------------------------------------------------

CScriptConditionHasManaHealth::CScriptConditionHasManaHealth(const std::string& tag, uint8_t percent, uint8_t kind)
    : CScriptConditionTagged(kScriptConditionHasManaHealth, tag), m_percent(percent), m_kind(kind) {}

CScriptConditionHasManaHealth::CScriptConditionHasManaHealth(CBaseStreamInput& in)
    : CScriptConditionTagged(kScriptConditionHasManaHealth, in) {
  // Percent comes before kind, as in WriteExtra. Both are single bytes, so swapping them on one
  // side would still read without an error but exchange their meaning.
  m_percent = StreamRead<uint8_t>(in);
  m_kind = StreamRead<uint8_t>(in);
}

void CScriptConditionHasManaHealth::WriteExtra(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, m_percent);
  StreamWrite<uint8_t>(out, m_kind);
}

void CScriptConditionHasManaHealth::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write(TagText() + ", Percent = " + ScriptConditionByte(m_percent) + ", Type = " + ScriptConditionByte(m_kind) +
            ")");
}

// Picks the health or mana aspect by kind, turns it into a percentage and compares that with the
// threshold, inclusively. Entities that cannot answer the question are skipped.
void CScriptConditionHasManaHealth::Update() {
  TagLoop([this](CGdEntity& e) -> int {
    const CGdAspectAttributesBase* aspect = nullptr;
    if (const CGdFigure* figure = GdAsFigure(&e)) {
      if (m_kind == kHealth) {
        aspect = figure->GetAspectHealth();
      } else if (m_kind == kMana) {
        aspect = figure->GetAspectMana();
      } else {
        return kSkip;
      }
    } else if (const CGdBuilding* building = GdAsBuilding(&e)) {
      // Buildings are only asked for health; under a mana condition they are passed over.
      if (m_kind != kHealth) return kSkip;
      aspect = building->GetAspectHealth();
    } else {
      // Ends the walk, so entities behind this one are not examined, while results already applied
      // stay in place.
      return kEnd;
    }
    if (!aspect) return kSkip;
    const float maximum = aspect->GetMaximum();
    // Adding 0.5 before the truncating cast rounds to the nearest whole number: 45 of 200 is 22.5,
    // plus 0.5 is 23, so a threshold of 23 holds and 24 does not. A maximum of 0 would divide by
    // zero, so it counts as 0 percent, which meets only a threshold of 0.
    const uint8_t percent =
        maximum == 0.0f ? 0 : static_cast<uint8_t>(static_cast<int32_t>(aspect->GetCurrent() * 100.0f / maximum + 0.5f));
    return percent >= m_percent ? 1 : 0;
  });
}

// --- spell, lever, ability ------------------------------------------------------------

CScriptConditionTaggedValue::CScriptConditionTaggedValue(uint32_t type, const std::string& tag, uint32_t value)
    : CScriptConditionTagged(type, tag), m_value(value) {}

CScriptConditionTaggedValue::CScriptConditionTaggedValue(uint32_t type, CBaseStreamInput& in)
    : CScriptConditionTagged(type, in) {
  // One u32 whatever the type id; whether it is a spell, a lever position or an ability is decided
  // later by GetType.
  m_value = StreamRead<uint32_t>(in);
}

void CScriptConditionTaggedValue::WriteExtra(CBaseStreamOutput& out) const { StreamWrite<uint32_t>(out, m_value); }

void CScriptConditionTaggedValue::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  const std::string value = std::to_string(m_value);
  switch (GetType()) {
    case kScriptConditionFigureSpellActive:
      out.Write(TagText() + ", Spell = " + value + ")");
      break;
    case kScriptConditionLeverState:
      out.Write(TagText() + ", m_bOn = " + value);
      break;
    default:
      out.Write("(Tag = '" + m_tag + ", Ability = " + value + "')");
      break;
  }
}

// Spell and lever tests use TagLoop; every other id given to this class falls into the default
// branch and is treated as an ability test.
void CScriptConditionTaggedValue::Update() {
  switch (GetType()) {
    case kScriptConditionFigureSpellActive:
      TagLoop([this](CGdEntity& e) -> int {
        // Only figures are tested for the spell; other entities with the tag are skipped and not
        // counted as lacking it.
        if (!GdAsFigure(&e)) return kSkip;
        return e.HasSpell(m_value) ? 1 : 0;
      });
      return;
    case kScriptConditionLeverState:
      TagLoop([this](CGdEntity& e) -> int {
        // Both the category and the lever aspect are required, so a tag shared with other things
        // still yields a result from its levers alone.
        if (e.GetCategory() != kGdCategoryObject) return kSkip;
        const auto* lever = static_cast<const CGdAspectLever*>(e.GetAspect(kGdAspectTypeLever));
        if (!lever) return kSkip;
        return lever->GetSwitchState() == m_value ? 1 : 0;
      });
      return;
    default: {
      // Every entity of the tag in turn: the last one decides.
      m_previous = m_fulfilled;
      // Clearing first gives 0 when there is no registry or no entity. Each entity then overwrites
      // the one before: has it, lacks it ends at 0.
      m_fulfilled = 0;
      if (!GetGdIdAdministration()) return;
      CScriptTagEntities it(m_tag);
      while (CGdEntity* entity = it.Next()) m_fulfilled = entity->GetAbility(m_value) ? 1 : 0;
      return;
    }
  }
}

// --- WorkerHaveJob --------------------------------------------------------------------

CScriptConditionWorkerHaveJob::CScriptConditionWorkerHaveJob(uint8_t count, uint8_t job)
    : CScriptConditionFields<CScriptCondition>(kScriptConditionWorkerHaveJob), m_count(count), m_job(job) {}

// This class has no tag and does not derive from CScriptConditionTagged, so it skips the version
// byte itself before its two fields.
CScriptConditionWorkerHaveJob::CScriptConditionWorkerHaveJob(CBaseStreamInput& in)
    : CScriptConditionFields<CScriptCondition>(kScriptConditionWorkerHaveJob, in) {
  StreamRead<uint8_t>(in);
  m_count = StreamRead<uint8_t>(in);
  m_job = StreamRead<uint8_t>(in);
}

// The order must match the stream constructor: count, then job. The version byte is written by the
// inherited Save.
void CScriptConditionWorkerHaveJob::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, m_count);
  StreamWrite<uint8_t>(out, m_job);
}

void CScriptConditionWorkerHaveJob::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("");
}

// Counts matching workers over all registered figures, not over a tag, and compares the total with
// the required number.
void CScriptConditionWorkerHaveJob::Update() {
  m_previous = m_fulfilled;
  uint32_t count = 0;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // A required count of 0 needs no walk: 0 >= 0 holds below, even without a registry. With a count
  // of 2 and no registry, 0 >= 2 fails.
  if (registry && m_count != 0) {
    for (CGdEntity* entity : registry->GetCategoryWalk(kGdCategoryFigure)) {
      const CGdFigure* figure = GdAsFigure(entity);
      if (!figure || figure->GetTask() != CGdFigure::kTaskWorker) continue;
      if (m_job == CScriptConditionTagged::kIdle) {
        if (IsIdle(*figure)) ++count;
      } else if (m_job == CScriptConditionTagged::kCollectSilver) {
        // This looks at the type of the chain, whereas FigureHasJob looks at the type of the
        // running job. A worker therefore counts during any job of a collecting chain, as long as
        // its good is silver.
        const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
        if (chain && chain->GetType() == kGdJobChainCollectResource && figure->GetGood() == kGoodSilver) ++count;
      }
      // Further workers cannot change the answer once the number is reached, so the walk ends
      // early.
      if (count >= m_count) break;
    }
  }
  m_fulfilled = count >= m_count ? 1 : 0;
}

// --- factory and Lua ------------------------------------------------------------------

std::unique_ptr<CScriptCondition> CreateScriptConditionEntityState(uint32_t id, CBaseStreamInput& in) {
  // Classes that serve several ids receive the id, since their Update and ToString depend on it;
  // the others set their single id themselves. An id outside this group gives a null pointer,
  // which the caller has to check.
  switch (id) {
    case kScriptConditionScriptTagAlive:
    case kScriptConditionScriptTagAvatarAlive:
    case kScriptConditionScriptTagHasHate:
    case kScriptConditionScriptTagIsFighting:
    case kScriptConditionTagExists:
    case kScriptConditionFigureIsFlying:
      return std::make_unique<CScriptConditionTagged>(id, in);
    case kScriptConditionFigureHasJob:
      return std::make_unique<CScriptConditionFigureHasJob>(in);
    case kScriptConditionHasManaHealth:
      return std::make_unique<CScriptConditionHasManaHealth>(in);
    case kScriptConditionFigureSpellActive:
    case kScriptConditionLeverState:
    case kScriptConditionHeroHasAbility:
      return std::make_unique<CScriptConditionTaggedValue>(id, in);
    case kScriptConditionWorkerHaveJob:
      return std::make_unique<CScriptConditionWorkerHaveJob>(in);
    default:
      return nullptr;
  }
}

namespace {
// Each Lua class needs a C++ type of its own.
template <uint32_t Type>
class CScriptConditionTaggedOf : public CScriptConditionTagged {
 public:
  // The type id is part of the C++ type, so a Lua script passes only the tag.
  explicit CScriptConditionTaggedOf(const std::string& tag) : CScriptConditionTagged(Type, tag) {}
};

template <uint32_t Type>
class CScriptConditionTaggedValueOf : public CScriptConditionTaggedValue {
 public:
  CScriptConditionTaggedValueOf(const std::string& tag, uint32_t value)
      : CScriptConditionTaggedValue(Type, tag, value) {}
};

// Registers one tag-only condition under the given Lua name. Only the constructor differs per
// type; behaviour comes from CScriptConditionTagged.
template <uint32_t Type>
void BindTagged(CLuaBindings& b, const char* name) {
  using T = CScriptConditionTaggedOf<Type>;
  b.Class<T>(name).template Base<CScriptCondition>().template Constructor<std::string>(
      [](const std::string& tag) { return std::make_unique<T>(tag); });
}

// Returns the class binding so that the caller can go on adding constants to it, as the spell
// condition does.
template <uint32_t Type>
auto BindTaggedValue(CLuaBindings& b, const char* name) {
  using T = CScriptConditionTaggedValueOf<Type>;
  auto cls = b.Class<T>(name);
  cls.template Base<CScriptCondition>().template Constructor<std::string, uint32_t>(
      [](const std::string& tag, uint32_t value) { return std::make_unique<T>(tag, value); });
  return cls;
}
}  // namespace

// Makes the conditions constructible from Lua. Classes with their own C++ type and arguments are
// bound directly, while those sharing a class go through the two helpers, which give each id a
// distinct type.
void ScriptBindEntityStateConditions(CLuaBindings& b) {
  BindTagged<kScriptConditionScriptTagAlive>(b, "CScriptConditionScriptTagAlive");
  BindTagged<kScriptConditionScriptTagAvatarAlive>(b, "CScriptConditionScriptTagAvatarAlive");
  b.Class<CScriptConditionFigureHasJob>("CScriptConditionFigureHasJob")
      .Base<CScriptCondition>()
      .Constant("Idle", CScriptConditionTagged::kIdle)
      .Constant("CollectSilver", CScriptConditionTagged::kCollectSilver)
      .Constructor<std::string, uint8_t>(
          [](const std::string& tag, uint8_t job) { return std::make_unique<CScriptConditionFigureHasJob>(tag, job); });
  BindTagged<kScriptConditionScriptTagHasHate>(b, "CScriptConditionScriptTagHasHate");
  BindTagged<kScriptConditionScriptTagIsFighting>(b, "CScriptConditionScriptTagIsFighting");
  b.Class<CScriptConditionHasManaHealth>("CScriptConditionHasManaHealth")
      .Base<CScriptCondition>()
      .Constant("Health", CScriptConditionHasManaHealth::kHealth)
      .Constant("Mana", CScriptConditionHasManaHealth::kMana)
      .Constructor<std::string, uint8_t, uint8_t>([](const std::string& tag, uint8_t percent, uint8_t kind) {
        return std::make_unique<CScriptConditionHasManaHealth>(tag, percent, kind);
      });
  // The constants are values for the second constructor argument, which ends up in m_value and is
  // passed to HasSpell unchanged.
  BindTaggedValue<kScriptConditionFigureSpellActive>(b, "CScriptConditionFigureSpellActive")
      .Constant("Heal", 2)
      .Constant("Pain", 11)
      .Constant("Flash", 13)
      .Constant("Meditate", 16)
      .Constant("AreaShield", 19)
      .Constant("DivineBolt", 21)
      .Constant("Benefaction", 23)
      .Constant("FireBall", 25)
      .Constant("LifeTap", 33)
      .Constant("Hallow", 34)
      .Constant("Shock", 35)
      .Constant("FireDOT", 36);
  BindTaggedValue<kScriptConditionLeverState>(b, "CScriptConditionLeverState");
  // No constants are registered on this class; its job argument uses the same numbers as Idle (0)
  // and CollectSilver (1) of the FigureHasJob binding.
  b.Class<CScriptConditionWorkerHaveJob>("CScriptConditionWorkerHaveJob")
      .Base<CScriptCondition>()
      .Constructor<uint8_t, uint8_t>(
          [](uint8_t count, uint8_t job) { return std::make_unique<CScriptConditionWorkerHaveJob>(count, job); });
  BindTagged<kScriptConditionTagExists>(b, "CScriptConditionTagExists");
  BindTaggedValue<kScriptConditionHeroHasAbility>(b, "CScriptConditionHeroHasAbility");
  BindTagged<kScriptConditionFigureIsFlying>(b, "CScriptConditionFigureIsFlying");
}
