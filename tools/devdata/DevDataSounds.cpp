#include "DevDataSounds.h"

#include <stdexcept>

#include "platform/audio/AudioSoundFile.h"

double DevSoundTagFrequency(std::string_view tag) {
  if (tag == "uiui") return 660.0;
  if (tag == "weap") return 880.0;
  if (tag == "anim") return 550.0;
  if (tag == "fxfx") return 990.0;
  if (tag == "atmo") return 220.0;
  if (tag == "scri") return 770.0;
  return 0.0;
}

std::vector<SDevSound> DevSoundFiles() {
  std::vector<SDevSound> sounds;
  const double ui = DevSoundTagFrequency("uiui");
  for (const char* name :
       {"ui_default_click", "ui_goto", "ui_dialog_goto", "ui_repair", "ui_attack_avatar", "ui_get_stone",
        "ui_get_silver", "ui_get_verdin", "ui_place_flag", "ui_lever", "ui_upgrade_ready", "ui_place_building",
        "ui_clocktick", "ui_clocktick_urgent", "minimap_alert_attack", "ui_default_open", "ui_default_close",
        "ui_default_take", "ui_loot_corpse_open", "ui_loot_corpse_close", "ui_loot_object_open",
        "ui_loot_object_close", "ui_avatar_level_up", "ui_party_level_up", "ui_all_level_up", "ui_quest_success",
        "ui_got_xp", "ui_new_quest", "ui_bindstone_activate"}) {
    sounds.push_back({std::string("base/sound/07_ui/") + name + ".wav", ui, 150, 1, false});
  }
  // Played in the world (3D), so mono.
  sounds.push_back({"base/sound/07_ui/ui_building_destroyed_01.wav", ui, 400, 1, false});
  // Music in mono: the encoder's joint stereo at this rate blurs a pure tone's level.
  sounds.push_back({"base/sound/00_music/mb2_menu_zavazoveda.mp3", kDevMenuThemeHz, 8000, 1, true});
  // The menu plays the newest installed add-on's theme instead, and the dev
  // folder installs both add-ons: without these the menu would be silent.
  sounds.push_back({"addon1/sound/00_music/cv_01_cindervault.mp3", kDevMenuThemeHz, 8000, 1, true});
  sounds.push_back({"addon2/sound/00_music/ze2_theme.mp3", kDevMenuThemeHz, 8000, 1, true});
  // The credits' own theme, a fifth above the menu's.
  sounds.push_back({"base/sound/00_music/mb2_credits.mp3", kDevMenuThemeHz * 1.5, 8000, 1, true});
  const struct {
    const char* name;
    double hz;
  } music[] = {{"mb2_battle_eternal", 392.0}, {"mb2_battle_evermore", 415.3},
               {"mb2_combat_forever", 440.0}, {"mb2_combat_unending", 466.2}};
  for (const auto& m : music) sounds.push_back({std::string("base/sound/00_music/") + m.name + ".mp3", m.hz, 8000, 1, true});
  // The Duel map's opening and day tracks.
  sounds.push_back({std::string(kDevDuelOpeningMusic), 494.0, 6000, 1, true});
  sounds.push_back({std::string(kDevDuelDayMusic), 523.3, 8000, 1, true});
  // The world's sounds in their tags' tones, as the XML sets under
  // base/sound/ name them: positioned ones in mono, ambience beds in stereo.
  const struct {
    const char* path;
    const char* tag;
    uint32_t ms;
    uint32_t channels;
  } world[] = {
      {"01_weapons/hit_blunt_01", "weap", 200, 1},       {"01_weapons/hit_blunt_02", "weap", 200, 1},
      {"01_weapons/hit_blade_01", "weap", 200, 1},       {"01_weapons/hit_blade_02", "weap", 200, 1},
      {"01_weapons/hit_arrow_01", "weap", 150, 1},       {"02_voices/ack_yes_01", "uiui", 300, 1},
      {"02_voices/ack_yes_02", "uiui", 300, 1},          {"02_voices/ack_war_safe", "uiui", 300, 1},
      {"02_voices/ack_war_optimistic", "uiui", 300, 1},  {"02_voices/ack_war_realistic", "uiui", 300, 1},
      {"03_figures/step_01", "anim", 80, 1},             {"03_figures/step_02", "anim", 80, 1},
      {"04_atmosphere/bed_day", "atmo", 4000, 2},        {"04_atmosphere/bed_night", "atmo", 4000, 2},
      {"04_atmosphere/bird_01", "atmo", 300, 1},         {"04_atmosphere/bird_02", "atmo", 300, 1},
      {"04_atmosphere/cricket_01", "atmo", 300, 1},
  };
  for (const auto& w : world)
    sounds.push_back({std::string("base/sound/") + w.path + ".wav", DevSoundTagFrequency(w.tag), w.ms, w.channels, false});
  return sounds;
}

void WriteDevSound(const std::string& fullPath, const SDevSound& sound) {
  const plat::SAudioPcm pcm = plat::AudioSineTone(sound.hz, sound.ms, 22050, sound.channels, 0.4);
  if (!plat::WriteSoundFile(fullPath, pcm, sound.mp3 ? plat::EAudioFileKind::Mp3 : plat::EAudioFileKind::Wav)) {
    throw std::runtime_error("cannot write the sound " + fullPath);
  }
}
