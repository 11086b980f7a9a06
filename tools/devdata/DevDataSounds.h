#pragma once
// The sounds of the dev game folder, written as tones: every interface sound
// in the interface tag's tone and every music track in a tone of its own, so
// a capture of the running game tells them apart. WAV for effects, MP3 loops
// (through the LAME encoder) for music. Nothing binary is kept in the tree.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDevSound {
  std::string path;  // below the game folder
  double hz;
  uint32_t ms;
  uint32_t channels;
  bool mp3;
};

// The tone of a sound category tag ("uiui", "weap", "anim", "fxfx", "atmo",
// "scri"); 0 for another.
double DevSoundTagFrequency(std::string_view tag);
// The tone of the menu theme.
inline constexpr double kDevMenuThemeHz = 330.0;
// The Duel map's music (the skirmish tool writes the names into the map).
inline constexpr const char* kDevDuelOpeningMusic = "base/sound/00_music/mb2_duel_opening.mp3";
inline constexpr const char* kDevDuelDayMusic = "base/sound/00_music/mb2_duel_day.mp3";
std::vector<SDevSound> DevSoundFiles();
// Writes one sound file; throws when it cannot.
void WriteDevSound(const std::string& fullPath, const SDevSound& sound);
