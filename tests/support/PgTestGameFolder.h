#pragma once
// A game folder for tests of the pre-game and its helpers: a temporary folder
// that is both the working folder (the game's content roots "base",
// "addon2" ...) and the documents folder (the user folder with config.xml and
// the savegames). It writes presence files, interface texts, maps, savegames
// and a cursor set, and ends the process-wide services that read them
// (configuration, game data, file system) when it goes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/TempFolder.h"

class CPgTestGameFolder {
 public:
  CPgTestGameFolder();
  ~CPgTestGameFolder();
  CPgTestGameFolder(const CPgTestGameFolder&) = delete;
  CPgTestGameFolder& operator=(const CPgTestGameFolder&) = delete;

  const CTestTempFolder& Tmp() const { return m_tmp; }
  void WriteFile(const std::string& name, const std::string& content) const { m_tmp.WriteFile(name, content); }
  // The user folder ("Documents/Mythbinder2/"), below the temporary folder.
  std::string UserFolder() const;

  // "addon1", "addon2" or "mod": its presence file "<root>/data/<root>.xml".
  void Install(const std::string& root) const;
  // A language file of the base game with these interface strings (and an
  // empty game-data file, so that the database loads).
  void WriteTexts(const std::vector<std::pair<std::string, std::u16string>>& strings) const;
  // A map file holding only its description, with the title tag.
  void WriteMap(const std::string& name, const std::string& titleTag) const;
  // A file below the save folder, last written `age` seconds before now.
  void WriteSave(const std::string& name, int64_t age) const;
  // "base/gfx/ui/cursor/MouseCursors.xml" with these cursors (no images).
  void WriteCursors(const std::vector<std::string>& names) const;

 private:
  CTestTempFolder m_tmp{true};
  CTestWorkingFolder m_cwd{m_tmp.Path()};
};
