#pragma once
// Textures the action bars set from code: the empty slot, the borders of the
// command-and-fight buttons, the attack, summon and resurrect orders and the
// resource workers' icons.

inline constexpr const char* kDevActionBarTextures[] = {
    "base/gfx/ui/icon/actionbar_empty.tga",
    "base/gfx/ui/icon/top_icon_border.tga",
    "base/gfx/ui/icon/top_icon_border_activated.tga",
    "base/gfx/ui/icon/top_icon_attack_button_up.tga",
    "base/gfx/ui/icon/top_icon_call_button_up.tga",
    "base/gfx/ui/icon/top_icon_resurrect_button_up.tga",
    "base/gfx/ui/icon/units/realm/icon_unit_realm_worker_stone_up.tga",
    "base/gfx/ui/icon/units/realm/icon_unit_realm_worker_iron_up.tga",
    "base/gfx/ui/icon/units/realm/icon_unit_realm_worker_verdin_up.tga",
    "base/gfx/ui/icon/units/clan/icon_unit_clan_worker_stone_up.tga",
    "base/gfx/ui/icon/units/clan/icon_unit_clan_worker_iron_up.tga",
    "base/gfx/ui/icon/units/clan/icon_unit_clan_worker_verdin_up.tga",
    "base/gfx/ui/icon/units/pact/icon_unit_pact_worker_stone_up.tga",
    "base/gfx/ui/icon/units/pact/icon_unit_pact_worker_iron_up.tga",
    "base/gfx/ui/icon/units/pact/icon_unit_pact_worker_verdin_up.tga",
    // The skirmish's units, buildings and upgrades (tools/skirmish UnitIconOf,
    // BuildingIconOf, UpgradeIconOf).
    "base/gfx/ui/icon/units/icon_unit_69_up.tga",
    "base/gfx/ui/icon/units/icon_unit_300_up.tga",
    "base/gfx/ui/icon/units/icon_unit_301_up.tga",
    "base/gfx/ui/icon/units/icon_unit_302_up.tga",
    "base/gfx/ui/icon/units/icon_unit_303_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_115_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_116_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_118_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_119_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_120_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_122_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_128_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_130_up.tga",
    "base/gfx/ui/icon/buildings/icon_building_131_up.tga",
    "base/gfx/ui/icon/upgrades/icon_upgrade_11_up.tga",
    "base/gfx/ui/icon/upgrades/icon_upgrade_71_up.tga"};

// Textures the top bar sets on its group buttons, group backs and hero backs.
inline constexpr const char* kDevTopBarTextures[] = {
    "base/gfx/ui/top_bar/top_button_group_up.tga",
    "base/gfx/ui/top_bar/top_button_group_over.tga",
    "base/gfx/ui/top_bar/top_button_group_pressed.tga",
    "base/gfx/ui/top_bar/top_button_group_arrow_up_up.tga",
    "base/gfx/ui/top_bar/top_button_group_arrow_up_over.tga",
    "base/gfx/ui/top_bar/top_button_group_arrow_up_pressed.tga",
    "base/gfx/ui/top_bar/top_button_group_dead.tga",
    "base/gfx/ui/top_bar/top_button_group_background.tga",
    "base/gfx/ui/top_bar/top_button_group_background_selected.tga",
    "base/gfx/ui/top_bar/top_hero_back_up.tga",
    "base/gfx/ui/top_bar/top_hero_back_up_selected.tga",
    "base/gfx/ui/top_bar/top_companion_back_up.tga",
    "base/gfx/ui/top_bar/top_companion_back_up_selected.tga"};

// Images the minimap loads from code: the dots with their outlines, the alert
// markers and the quick-actions toggle's two looks.
inline constexpr const char* kDevMiniMapTextures[] = {
    "base/gfx/ui/minimap/ui_oth_minimap_dot_unit.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_unit_outline.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_avatar.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_avatar_outline.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_hero.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_hero_outline.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_building.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_building_outline.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_mainquest.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_mainquest_outline.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_bindstone.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_bindstone_outline.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_portal.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_portal_outline.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_merchant.tga",
    "base/gfx/ui/minimap/ui_oth_minimap_dot_merchant_outline.tga",
    "base/gfx/ui/minimap/marker_allert.tga",
    "base/gfx/ui/minimap/marker_selected.tga",
    "base/gfx/ui/minimap/marker_dead.tga",
    "base/gfx/ui/minimap/marker_script.tga",
    "base/gfx/ui/minimap/minimap_button_slider_up.tga"};

// Images the detail view and its panels load from code.
inline constexpr const char* kDevDetailViewTextures[] = {
    "base/gfx/ui/detail_view/detail_button_cancel_upgrade_up.tga",
    "base/gfx/ui/detail_view/detail_health_back.tga",
    "base/gfx/ui/detail_view/detail_production_frame_up.tga",
    "base/gfx/ui/detail_view/detail_unit_production_frame_single_up.tga",
    "base/gfx/ui/detail_view/detail_upgrade_back.tga",
    "base/gfx/ui/detail_view/detail_button_slider_down.tga",
    "base/gfx/ui/detail_view/detail_button_slider_up.tga",
    "base/gfx/ui/detail_view/detail_health_avatar_back.tga",
    "base/gfx/ui/detail_view/detail_spell_back.tga",
    "base/gfx/ui/detail_view/detail_unit_back_selected.tga",
    "base/gfx/ui/detail_view/detail_unit_back_small_selected.tga",
    "base/gfx/ui/detail_view/detail_unit_back_small_up.tga",
    "base/gfx/ui/detail_view/detail_unit_back_up.tga",
    "base/gfx/ui/detail_view/detail_xp_back_up.tga"};
