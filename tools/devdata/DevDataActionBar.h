#pragma once
// Textures the action bars set from code: the empty slot, the borders of the
// command-and-fight buttons and the resource workers' icons.

inline constexpr const char* kDevActionBarTextures[] = {
    "base/gfx/ui/icon/actionbar_empty.tga",
    "base/gfx/ui/icon/top_icon_border.tga",
    "base/gfx/ui/icon/top_icon_border_activated.tga",
    "base/gfx/ui/icon/units/realm/icon_unit_realm_worker_stone_up.tga",
    "base/gfx/ui/icon/units/realm/icon_unit_realm_worker_iron_up.tga",
    "base/gfx/ui/icon/units/realm/icon_unit_realm_worker_verdin_up.tga",
    "base/gfx/ui/icon/units/clan/icon_unit_clan_worker_stone_up.tga",
    "base/gfx/ui/icon/units/clan/icon_unit_clan_worker_iron_up.tga",
    "base/gfx/ui/icon/units/clan/icon_unit_clan_worker_verdin_up.tga",
    "base/gfx/ui/icon/units/pact/icon_unit_pact_worker_stone_up.tga",
    "base/gfx/ui/icon/units/pact/icon_unit_pact_worker_iron_up.tga",
    "base/gfx/ui/icon/units/pact/icon_unit_pact_worker_verdin_up.tga"};
