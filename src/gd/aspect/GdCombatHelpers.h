#pragma once
// Small questions the combat code asks of entities and values: relations
// between two entities' teams, null points, whole percentages of attributes,
// sums of weights, and which buildings attack.

#include <cstdint>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"

class CGdAspectAttributesBase;
class CGdBuilding;
class CGdEntity;

// The relation of the first entity's team towards the second one's is
// hostile (bit 0x80) / allied (positive). Without a registry neither.
bool IsHostileTo(const CGdEntity& entity, const CGdEntity& other);
bool IsFriendlyTo(const CGdEntity& entity, const CGdEntity& other);
// Neither: the relation is 0.
bool IsNeutralTo(const CGdEntity& entity, const CGdEntity& other);
// The signed relation of a's team towards b's; 0 without a registry.
int8_t GdRelationOf(const CGdEntity& a, const CGdEntity& b);

// Every component below the float epsilon in magnitude.
bool IsNullVector2(const SGdPoint2& point);
bool IsNullVector3(const CGeoVector3& vector);

// The current value in whole percent of the maximum, rounded (0 when the
// maximum is 0); values outside 0..255 are cut to the byte.
uint8_t GetPercentRounded(const CGdAspectAttributesBase& attribute);

// GdIsAttackingBuildingType: with the building (entity/GdBuilding.h).
