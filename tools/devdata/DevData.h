#pragma once
// Stages a runnable game folder for development: the text content authored
// in the repository's data/ folder (one folder per data root, as the game
// folder has them) plus what is generated from it, so that no binary file
// lives in git:
//
//   data/<root>/...            copied as it stands (layouts, cursor list,
//                              presence files, team colours, scripts, the
//                              sound settings the start-up reads)
//   data/<root>/.../X.cff.txt  compiled into X.cff, a language file
//   base/data/GameData.cff     the avatar content (DevDataAvatars.h)
//   base/ui/fonts/             baked by fontbake from DejaVu Sans
//   cursor and layout images   a generated placeholder for every texture
//                              that the cursor list, the layouts or the menu
//                              code name and data/ does not hold
//   data/user/config.xml       the seed settings, copied into the user folder
//                              only when that has no config.xml yet
//
// A rerun brings the folder up to date: generated files are written again,
// nothing else in the game folder is removed.

#include <string>
#include <vector>

struct SDevDataOptions {
  std::string dataFolder;  // the repository's data/
  std::string gameFolder;  // where the game folder is staged
  std::string fontBake;    // the fontbake program; empty: no fonts are baked
  std::string userFolder;  // where config.xml is seeded; empty: the game's own user folder
  // The skirmish tool, which stages the skirmish's game content and map
  // (base/map/PVP); empty: none (the tool is built with tests or benchmarks).
  std::string skirmish;
};

struct SDevDataReport {
  std::vector<std::string> copied;     // paths below the game folder
  std::vector<std::string> generated;  // paths below the game folder
  bool configSeeded = false;
  std::string configPath;
};

// Throws std::runtime_error naming the file or step that failed.
SDevDataReport StageGameFolder(const SDevDataOptions& options);

// The interface texts of a "Tag = Text" source: one entry a line, UTF-8,
// "#" starts a comment line; a line without "=" or with an empty tag is an
// error naming the line.
struct SDevDataText {
  std::string tag;
  std::u16string text;
};
std::vector<SDevDataText> ParseLanguageSource(const std::string& source, const std::string& fileName);

namespace resbuild {
struct LanguageFile;
}
// One text into the language file: a plain tag is an interface string; a tag
// "@Table id" names a game-data record (tables UnitRTS, UnitNPC, BuildingRTS,
// BuildingUpgrade, Object, Resource, Ability, Spell) whose text is
// "Name | Description", or a quest ("@Quest
// id": "Name | Goal | Description"). A record tag of
// another table or without a decimal id is an error naming the tag.
void AddLanguageText(resbuild::LanguageFile& language, const SDevDataText& text);
