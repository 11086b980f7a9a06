/*
 * Answers the combat code's questions about team relations, null points and attribute percentages.
 * The three relation questions all read the sign of GdRelationOf, so exactly one holds for a pair,
 * seen from the first entity's team.
 */
#include "gd/aspect/GdCombatHelpers.h"

#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"

namespace {
constexpr float kEpsilon = 1.1920929e-7f;

bool Small(float v) { return v < kEpsilon && v > -kEpsilon; }
}  // namespace

int8_t GdRelationOf(const CGdEntity& a, const CGdEntity& b) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return 0;
  // The signed byte turns bit 0x80 into the sign: 0x80 becomes -128, which is hostile.
  return static_cast<int8_t>(registry->GetTeamManager()->GetRelation(a.GetTeam(), b.GetTeam()));
}

bool IsHostileTo(const CGdEntity& entity, const CGdEntity& other) { return GdRelationOf(entity, other) < 0; }

bool IsFriendlyTo(const CGdEntity& entity, const CGdEntity& other) { return GdRelationOf(entity, other) > 0; }

bool IsNeutralTo(const CGdEntity& entity, const CGdEntity& other) { return GdRelationOf(entity, other) == 0; }

bool IsNullVector2(const SGdPoint2& point) { return Small(point.x) && Small(point.y); }

bool IsNullVector3(const CGeoVector3& vector) { return Small(vector.x) && Small(vector.y) && Small(vector.z); }

uint8_t GetPercentRounded(const CGdAspectAttributesBase& attribute) {
  const float maximum = attribute.GetMaximum();
  if (maximum == 0.0f) return 0;
  // Adding 0.5 before the cut rounds: 2 of 3 gives 67.17, so 67.
  const float percent = attribute.GetCurrent() * 100.0f / maximum + 0.5f;
  // The negated test also catches NaN, which must not reach the cast.
  if (!(percent > 0.0f)) return 0;
  return percent >= 255.0f ? 255 : static_cast<uint8_t>(percent);
}


