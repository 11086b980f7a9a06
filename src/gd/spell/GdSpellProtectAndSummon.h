#pragma once
// Enters the shields, the retaliation, take-over, forced-attack, pet and
// summoning spells into the plug-in record, with the plug-in slots they fill.

struct SGdPlugins;

void GdRegisterProtectAndSummonSpells(SGdPlugins& plugins);
