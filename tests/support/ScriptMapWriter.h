#pragma once
// Writes the script files of a map below a game folder, where the game looks
// for them: for the map "maps\campaign\m01.map" the map's script
// "maps\campaign\m01\script\_m01.lua", entity scripts "...\script\<TAG>.lua",
// dialog scripts "...\dialog\<TAG>.lua" and the savegame patch
// "...\script\_ScriptSaveGamePatch.lua", and the base library
// "base\script\GDS\GdsBase.lua".

#include <string>

class CScriptMapWriter {
 public:
  // `mapPath` as the game names the map; files go below `gameFolder`.
  CScriptMapWriter(std::string gameFolder, std::string mapPath);

  // The base library the game ships (read from the repository's data
  // folder), or a text of the test's own.
  void CopyBaseLibrary(const std::string& sourcePath) const;
  void WriteBaseLibrary(const std::string& text) const;
  // A base library that runs each file as it stands: DoScript keeps its
  // table in ScriptInfo, PostScriptLoad does nothing.
  void WritePlainBaseLibrary() const;
  void WriteMapScript(const std::string& text) const;
  void WriteEntityScript(const std::string& tag, const std::string& text) const;
  void WriteDialogScript(const std::string& tag, const std::string& text) const;
  void WritePatch(const std::string& text) const;
  // Any file below the game folder, by its game path ('\' or '/').
  void WriteFile(const std::string& gamePath, const std::string& text) const;

  const std::string& MapPath() const { return m_mapPath; }
  // "maps\campaign\m01\" and "m01".
  std::string MapFolder() const;
  std::string MapName() const;
  // The game path of the map's script.
  std::string MapScriptPath() const { return MapFolder() + "script\\_" + MapName() + ".lua"; }

 private:
  std::string m_gameFolder;
  std::string m_mapPath;
};
