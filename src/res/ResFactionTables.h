#pragma once
// Fixed tables of the factions: the building type that fills each special
// role, the worker unit, and the two type sets the computer player uses.
// Factions are 1 to 9; 4 and anything outside give 0 everywhere.

#include <cstdint>

// Role 1 to 14 of a faction; 0 for an unknown role or faction.
uint16_t GetFactionTypeIdForRole(uint32_t role, uint32_t faction);

inline uint16_t GetFactionTypeId01(uint32_t faction) { return GetFactionTypeIdForRole(1, faction); }
inline uint16_t GetFactionTypeId02(uint32_t faction) { return GetFactionTypeIdForRole(2, faction); }
inline uint16_t GetFactionTypeId04(uint32_t faction) { return GetFactionTypeIdForRole(4, faction); }
inline uint16_t GetFactionTypeId05(uint32_t faction) { return GetFactionTypeIdForRole(5, faction); }
inline uint16_t GetFactionTypeId06(uint32_t faction) { return GetFactionTypeIdForRole(6, faction); }
inline uint16_t GetFactionTypeId07(uint32_t faction) { return GetFactionTypeIdForRole(7, faction); }
inline uint16_t GetFactionTypeId08(uint32_t faction) { return GetFactionTypeIdForRole(8, faction); }
// The faction's central building.
inline uint16_t GetFactionTypeId09(uint32_t faction) { return GetFactionTypeIdForRole(9, faction); }
inline uint16_t GetFactionTypeId11(uint32_t faction) { return GetFactionTypeIdForRole(11, faction); }
inline uint16_t GetFactionTypeId12(uint32_t faction) { return GetFactionTypeIdForRole(12, faction); }
inline uint16_t GetFactionTypeId13(uint32_t faction) { return GetFactionTypeIdForRole(13, faction); }
inline uint16_t GetFactionTypeId14(uint32_t faction) { return GetFactionTypeIdForRole(14, faction); }

// The resource kind a drop-off building takes: 1 for the role-12 building,
// 4 for role 11, 5 for role 1, else 0.
uint32_t ClassifyFactionTypeId(uint16_t type, uint32_t faction);
// The drop-off building of resource kind 1, 4 or 5; 0 for any other kind.
uint16_t GetFactionTypeIdByKind(uint32_t kind, uint32_t faction);
uint32_t GetFactionWorkerUnitId(uint32_t faction);
