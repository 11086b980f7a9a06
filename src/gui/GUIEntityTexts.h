#pragma once
// Words and small verdicts the panels, labels and tooltips show: the names
// of damage types, item types and resources, and the colour of the worker
// count. Values outside a table give an empty text.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CGdBuilding;
class CGdEntity;
class CGdPlayerBase;
class CGtAttack;
class CRPGData;
class CResItemSlot;
class CResUnitID;
struct SGdEntityRef;

std::u16string GetDamageTypeName(uint32_t damageType);
std::u16string GetItemTypeName(uint32_t itemType);
// Stone, silver and verdin (kinds 1, 4, 5) from the interface strings.
std::u16string GetResourceName(uint32_t resourceKind);
// By workers plus workers queued: green below 20, white below 40, yellow
// below 50, orange below 60, red from 60.
uint32_t GetWorkerCountColour(uint32_t workers);
uint32_t GetWorkerCountColour(const CGdPlayerBase& player);
// Localized names. A figure is named by its unit record (the avatar by the
// owner's role-playing data), a building by its record or its finished
// upgrade, an object by its record; anything else, or a record the game data
// lacks, gives an empty text.
std::u16string GetEntityDisplayName(const CGdEntity* entity, const CGdPlayerBase* owner);
std::u16string GetUnitDisplayName(const CResUnitID& unit, const CRPGData* rpgData);
std::u16string GetBuildingDisplayName(const CGdBuilding& building);
// The name label over a selected entity, as the viewer sees it: a figure's
// name with its level (or that it is dead) unless it is neutral, a
// building's name, a portal's label; empty for anything else or a reference
// to no entity.
std::u16string GetEntityLabelText(const SGdEntityRef& ref, const CGdEntity& viewer);
// The first item-slot test that holds, head first, shield last.
std::u16string GetItemSlotTypeName(const CResItemSlot& slot);

uint32_t IsNotInIdSet(uint32_t id, const std::set<uint32_t>& ids);

// The spells an attack list carries: of the first attack with a rod spell,
// that spell and its power; of the first with a proc spell, that spell, its
// power factor and its chance. 0 (0.0) when no attack has one.
uint32_t GetAttacksRodSpell(const std::vector<CGtAttack>& attacks);
float GetAttacksRodSpellPower(const std::vector<CGtAttack>& attacks);
uint32_t GetAttacksProcSpell(const std::vector<CGtAttack>& attacks);
float GetAttacksProcSpellPower(const std::vector<CGtAttack>& attacks);
uint16_t GetAttacksProcChance(const std::vector<CGtAttack>& attacks);
