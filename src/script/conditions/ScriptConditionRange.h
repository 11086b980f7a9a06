#pragma once
// Conditions that wait for something to stand in an area: the entities of a
// tag inside a circle or a rectangle, or a figure of any kind, race, team,
// player or unit, or a player's building, inside a circle. Positions are on
// the ground: X is the world x, Y the world z. A target tag, where a class
// has one, moves the centre to its entity at each evaluation; the centre it
// gives is kept, and so saved.
//
// All are delayed conditions and start evaluating at every update.

#include <cstdint>
#include <memory>
#include <string>

#include "script/conditions/ScriptConditionFields.h"

class CBaseStreamInput;
class CGdEntityPositioned;
class CLuaBindings;
struct SGdCategoryMask;

enum EScriptConditionRangeType : uint32_t {
  kScriptConditionScriptTagInCircleRange = 0,
  kScriptConditionScriptTagInRectRange = 1,
  kScriptConditionAnyFigureInCircleRange = 2,
  kScriptConditionRaceInCircleRange = 3,
  kScriptConditionTeamInCircleRange = 4,
  kScriptConditionPlayerInCircleRange = 21,
  kScriptConditionUnitInCircleRange = 22,
  kScriptConditionPlayerBuildingInCircleRange = 29,
};

using CScriptRangeConditionBase = CScriptConditionFields<CScriptDelayedCondition>;

class CScriptConditionScriptTagInCircleRange : public CScriptRangeConditionBase {
 public:
  static constexpr uint8_t kVersion = 1;

  // Centre and radius of the script zone of the tag, fixed from now on; a
  // tag naming nobody gives (0, 0) and radius 0.
  CScriptConditionScriptTagInCircleRange(const std::string& tag, const std::string& zoneTag);
  CScriptConditionScriptTagInCircleRange(const std::string& tag, float range, float x, float y);
  // Follows the target.
  CScriptConditionScriptTagInCircleRange(const std::string& tag, const std::string& targetTag, float range);
  // Version 0 ends before FollowTarget: such a condition follows its target.
  explicit CScriptConditionScriptTagInCircleRange(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

  float GetRange() const { return m_range; }
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }
  uint32_t GetFollowTarget() const { return m_followTarget; }

 protected:
  uint8_t RecordVersion() const override { return kVersion; }
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  float m_range = 0.0f;
  float m_x = 0.0f;
  float m_y = 0.0f;
  std::string m_tag;
  std::string m_targetTag;
  uint32_t m_followTarget = 1;
};

class CScriptConditionScriptTagInRectRange : public CScriptRangeConditionBase {
 public:
  // Stored normalised: Left <= Right, Top <= Bottom.
  CScriptConditionScriptTagInRectRange(const std::string& tag, float x1, float y1, float x2, float y2);
  explicit CScriptConditionScriptTagInRectRange(CBaseStreamInput& in);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Update() override;

  float GetLeft() const { return m_left; }
  float GetTop() const { return m_top; }
  float GetRight() const { return m_right; }
  float GetBottom() const { return m_bottom; }

 protected:
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  float m_left = 0.0f;
  float m_top = 0.0f;
  float m_right = 0.0f;
  float m_bottom = 0.0f;
  std::string m_tag;
};

// The members that ask the spatial index for the entities of one category
// within Range of the centre and hold when one of them passes their test.
class CScriptConditionCircleQuery : public CScriptRangeConditionBase {
 public:
  void Update() override;

  float GetX() const { return m_x; }
  float GetY() const { return m_y; }

 protected:
  CScriptConditionCircleQuery(uint32_t type, float range, float x, float y, const std::string& targetTag)
      : CScriptRangeConditionBase(type), m_range(range), m_x(x), m_y(y), m_targetTag(targetTag) {}
  CScriptConditionCircleQuery(uint32_t type, CBaseStreamInput& in) : CScriptRangeConditionBase(type, in) {}

  enum class EPrepare { kQuery, kUnfulfilled, kKeep, kUnfulfilledNoCount };
  // Resolves the centre and what the test needs; the default follows the
  // target tag and leaves the condition unfulfilled when its entity is gone.
  virtual EPrepare Prepare();
  virtual uint32_t QueryCategory() const;
  virtual bool Passes(CGdEntityPositioned& entity) const = 0;
  // Sets Fulfilled from the first entity that passes; a class may decide
  // otherwise (the first building of the player).
  virtual void Decide(CGdEntityPositioned* first) { m_fulfilled = first ? 1 : 0; }
  // The target tag's entity moves the centre; false when it has none.
  bool FollowTarget();
  std::string CentreText() const;

  float m_range = 0.0f;
  float m_x = 0.0f;
  float m_y = 0.0f;
  std::string m_targetTag;
};

class CScriptConditionAnyFigureInCircleRange : public CScriptConditionCircleQuery {
 public:
  CScriptConditionAnyFigureInCircleRange(float range, float x, float y);
  explicit CScriptConditionAnyFigureInCircleRange(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;

 protected:
  EPrepare Prepare() override { return EPrepare::kQuery; }
  // Dead figures count too.
  bool Passes(CGdEntityPositioned&) const override { return true; }
  void WriteFields(CBaseStreamOutput& out) const override;
};

class CScriptConditionRaceInCircleRange : public CScriptConditionCircleQuery {
 public:
  static constexpr uint8_t kVersion = 1;
  CScriptConditionRaceInCircleRange(uint8_t race, float range, float x, float y, const std::string& targetTag);
  explicit CScriptConditionRaceInCircleRange(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;

 protected:
  uint8_t RecordVersion() const override { return kVersion; }
  bool Passes(CGdEntityPositioned& entity) const override;
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  uint8_t m_race = 0;
};

class CScriptConditionTeamInCircleRange : public CScriptConditionCircleQuery {
 public:
  static constexpr uint8_t kVersion = 1;
  CScriptConditionTeamInCircleRange(const std::string& team, float range, float x, float y, int32_t excludeAvatar,
                                    const std::string& targetTag);
  explicit CScriptConditionTeamInCircleRange(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;

 protected:
  uint8_t RecordVersion() const override { return kVersion; }
  // An unknown team leaves the condition unfulfilled.
  EPrepare Prepare() override;
  bool Passes(CGdEntityPositioned& entity) const override;
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_team;
  int32_t m_excludeAvatar = 0;
  uint8_t m_teamNumber = 0;  // resolved at each evaluation
};

class CScriptConditionPlayerInCircleRange : public CScriptConditionCircleQuery {
 public:
  static constexpr uint8_t kVersion = 1;
  CScriptConditionPlayerInCircleRange(const std::string& player, float range, float x, float y,
                                      int32_t excludeAvatar, const std::string& targetTag);
  // Version 0 ends before TargetTag.
  explicit CScriptConditionPlayerInCircleRange(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;

 protected:
  uint8_t RecordVersion() const override { return kVersion; }
  // A missing target keeps the last centre; a centre of exactly (0, 0) is
  // unfulfilled without counting the update.
  EPrepare Prepare() override;
  bool Passes(CGdEntityPositioned& entity) const override;
  void WriteFields(CBaseStreamOutput& out) const override;

 private:
  std::string m_player;
  int32_t m_excludeAvatar = 0;
  uint32_t m_playerId = 0;  // resolved at each evaluation
};

// Unit and building conditions: a unit identity (kind and id, id 0 any) and
// an optional player.
class CScriptConditionUnitInCircleRange : public CScriptConditionCircleQuery {
 public:
  CScriptConditionUnitInCircleRange(const std::string& player, uint32_t unitType, uint32_t unitId, float range,
                                    float x, float y, const std::string& targetTag);
  explicit CScriptConditionUnitInCircleRange(CBaseStreamInput& in);
  void ToString(CBaseStreamTextOutput& out) const override;

 protected:
  CScriptConditionUnitInCircleRange(uint32_t type, const std::string& player, uint32_t unitType, uint32_t unitId,
                                    float range, float x, float y, const std::string& targetTag);
  CScriptConditionUnitInCircleRange(uint32_t type, CBaseStreamInput& in);
  // A player tag naming nobody leaves the condition unfulfilled.
  EPrepare Prepare() override;
  bool Passes(CGdEntityPositioned& entity) const override;
  void WriteFields(CBaseStreamOutput& out) const override;

  std::string m_player;
  uint32_t m_unitType = 0;
  uint32_t m_unitId = 0;
  uint32_t m_playerId = 0;  // resolved at each evaluation; 0: any owner
};

class CScriptConditionPlayerBuildingInCircleRange : public CScriptConditionUnitInCircleRange {
 public:
  CScriptConditionPlayerBuildingInCircleRange(const std::string& player, uint32_t unitType, uint32_t unitId,
                                              float range, float x, float y, const std::string& targetTag);
  explicit CScriptConditionPlayerBuildingInCircleRange(CBaseStreamInput& in);

 protected:
  // Without the player the result stays as it was.
  EPrepare Prepare() override;
  uint32_t QueryCategory() const override;
  bool Passes(CGdEntityPositioned& entity) const override;
  // The first building of the player decides: with UnitType 2 whether its
  // flag 2 is set, else whether it is clear.
  void Decide(CGdEntityPositioned* first) override;
};

// The family's records (null for another id) and its Lua classes.
std::unique_ptr<CScriptCondition> CreateScriptConditionRange(uint32_t id, CBaseStreamInput& in);
void ScriptBindRangeConditions(CLuaBindings& b);
