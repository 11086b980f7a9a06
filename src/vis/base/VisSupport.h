#pragma once
// Small helpers the figure, avatar and building visuals share: the weapon
// animation code, the attachment code of a character, the off-hand
// equipment tests, the head of a figure's role-playing record and the team-colour set
// of an entity.

#include <cstdint>

class CGdEntity;
class CGdFigure;
class CMtlDiffuseSpecularMaskedColorRuntimeData;
class CVisManager;
class CRPGInventoryBase;

// Stores `code` as the weapon kind an animation state plays; code 9 is
// played as 5.
void SetWeaponAnimationCode(uint8_t& state, uint8_t code);

// '-' 12, '.' 13, '/' 14, '0' 15, '1' 16, any other 9.
uint32_t AttachmentCodeFromChar(char c);

// Equipment slot 5 holds a shield (equipment type 8, generic kind 9) or a
// ranged weapon (type 7, kind 2).
bool HasShieldInOffHand(const CRPGInventoryBase& equipment);
bool HasRangedInOffHand(const CRPGInventoryBase& equipment);

// The debug switch: the file "./dbg.dat" beside the game. Debug keys of the
// configuration are read only while it is there.
bool VisDebugSwitchOn();

// The head of the avatar record for the avatar figure, else of the hero
// record its hero aspect names, in the owner's role-playing data; 0 when the
// owner, its data or the hero is missing.
uint16_t GetFigureHead(const CGdFigure& figure);

// The team-colour set (RTS role) an entity is drawn in: its owner player's
// colour index and the relation of the local player's team to the owner's
// team; without an owner, the colour index of its team's record and the
// relation to that team. Null without a manager or a game, or when the owner
// is no player.
CMtlDiffuseSpecularMaskedColorRuntimeData* VisEntityTeamColor(const CVisManager* manager, const CGdEntity& entity);
