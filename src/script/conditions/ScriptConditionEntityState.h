#pragma once
// Conditions on the state of the entities a script tag names: alive, idle or
// collecting silver, hating, fighting, wounded, under a spell, flying,
// holding an ability, a lever's position, whether the tag names anything,
// and how many workers are busy. None is delayed; each recomputes its result
// from the world at every update. A script group's tag stands for its
// members.

#include <cstdint>
#include <memory>
#include <string>

#include "script/conditions/ScriptConditionFields.h"

class CBaseStreamInput;
class CGdEntity;
class CLuaBindings;

enum EScriptConditionEntityStateType : uint32_t {
  kScriptConditionScriptTagAlive = 10,
  kScriptConditionScriptTagAvatarAlive = 11,
  kScriptConditionFigureHasJob = 12,
  kScriptConditionScriptTagHasHate = 13,
  kScriptConditionScriptTagIsFighting = 14,
  kScriptConditionHasManaHealth = 15,
  kScriptConditionFigureSpellActive = 26,
  kScriptConditionLeverState = 33,
  kScriptConditionWorkerHaveJob = 51,
  kScriptConditionTagExists = 59,
  kScriptConditionFigureIsFlying = 63,
  kScriptConditionHeroHasAbility = 64,
};

// A condition on the entities of one tag; its record is the version byte,
// the tag and the class's fields. The classes without fields of their own
// are this class with their type id.
class CScriptConditionTagged : public CScriptConditionFields<CScriptCondition> {
 public:
  enum EJob : uint8_t { kIdle = 0, kCollectSilver = 1 };

  CScriptConditionTagged(uint32_t type, const std::string& tag);
  // Reads the version byte and the tag.
  CScriptConditionTagged(uint32_t type, CBaseStreamInput& in);

  // "(Tag = '...')", the type name alone for FigureIsFlying.
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

  const std::string& GetTag() const { return m_tag; }

 protected:
  // Per entity: a result, kSkip to pass it by, kEnd to end the loop.
  static constexpr int kSkip = -1;
  static constexpr int kEnd = -2;
  void WriteFields(CBaseStreamOutput& out) const override;
  virtual void WriteExtra(CBaseStreamOutput&) const {}
  // The tag loop over the entities of the tag.
  template <class Fn>
  void TagLoop(Fn&& result);
  std::string TagText() const { return "(Tag = '" + m_tag + "'"; }

  std::string m_tag;
};

class CScriptConditionFigureHasJob : public CScriptConditionTagged {
 public:
  CScriptConditionFigureHasJob(const std::string& tag, uint8_t job);
  explicit CScriptConditionFigureHasJob(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  // Holds when every figure of the tag has the job, and there is one.
  void Update() override;

 protected:
  void WriteExtra(CBaseStreamOutput& out) const override;

 private:
  uint8_t m_job = 0;
};

class CScriptConditionHasManaHealth : public CScriptConditionTagged {
 public:
  enum EKind : uint8_t { kHealth = 0, kMana = 1 };
  CScriptConditionHasManaHealth(const std::string& tag, uint8_t percent, uint8_t kind);
  explicit CScriptConditionHasManaHealth(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  // Rounded percentage of the aspect at least Percent; an entity that is
  // neither figure nor building ends the loop.
  void Update() override;

 protected:
  void WriteExtra(CBaseStreamOutput& out) const override;

 private:
  uint8_t m_percent = 0;
  uint8_t m_kind = 0;
};

// The tagged classes with one u32 after the tag: a spell, a lever position,
// an ability.
class CScriptConditionTaggedValue : public CScriptConditionTagged {
 public:
  CScriptConditionTaggedValue(uint32_t type, const std::string& tag, uint32_t value);
  CScriptConditionTaggedValue(uint32_t type, CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

  uint32_t GetValue() const { return m_value; }

 protected:
  void WriteExtra(CBaseStreamOutput& out) const override;

 private:
  uint32_t m_value = 0;
};

class CScriptConditionWorkerHaveJob : public CScriptConditionFields<CScriptCondition> {
 public:
  CScriptConditionWorkerHaveJob(uint8_t count, uint8_t job);
  explicit CScriptConditionWorkerHaveJob(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;
  // At least Count workers of any player doing the job.
  void Update() override;

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  uint8_t m_count = 0;
  uint8_t m_job = 0;
};

std::unique_ptr<CScriptCondition> CreateScriptConditionEntityState(uint32_t id, CBaseStreamInput& in);
void ScriptBindEntityStateConditions(CLuaBindings& b);
