#pragma once
// The rich-text tooltips of a live building, figure or group of figures, as
// the detail view shows them: level, armour, health, mana, damage, spells,
// abilities and upgrades, read afresh from the entity on every call.

#include <string>
#include <vector>

class CGdBuilding;
class CGdFigure;
class CGdPlayerBase;

std::u16string GetBuildingTooltipText(const CGdBuilding& building);
// The owner names the avatar and holds its experience; null is allowed.
std::u16string GetFigureTooltipText(CGdFigure& figure, const CGdPlayerBase* owner);
// Highest level, health, mana and armour of the group; the attack, spell and
// ability lines of its first figure. The list must not be empty.
std::u16string GetFigureGroupTooltipText(const std::vector<CGdFigure*>& figures, const CGdPlayerBase* owner);
