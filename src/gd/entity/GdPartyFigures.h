#pragma once
// Which figure of a player fills a party slot (0 the avatar, 1 to 7 the heroes
// of hero positions 0 to 6): the interface asks it to jump to, select or
// show a party member.

#include <cstdint>

class CGdIdAdministration;
class CGdPlayerBase;

// The first of the player's figures, in id order, that fills the slot: for
// slot 0 one with the avatar's task, for slots 1 to 7 one with the hero task
// whose hero aspect holds position slot - 1. 0 when none does, for no player
// and for slots above 7.
uint32_t GetPartyFigureId(CGdIdAdministration& registry, const CGdPlayerBase* player, uint32_t slot);
