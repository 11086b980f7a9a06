/*
 * Turns a map's game path and a script's text into a file below the game folder. The path is cut
 * at its last separator and last dot to give the folder that the map, entity, dialog and patch
 * scripts go into, while the base library has a fixed path of its own. All writers end in
 * WriteFile, which creates missing folders. Nothing but the two strings is kept, so the writers
 * can be called in any order.
 */
#include "support/ScriptMapWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

CScriptMapWriter::CScriptMapWriter(std::string gameFolder, std::string mapPath)
    : m_gameFolder(std::move(gameFolder)), m_mapPath(std::move(mapPath)) {}

// The dot is searched after the folders are cut off, so a dot in a folder name does no harm:
// "maps\v1.2\m01" gives "m01".
std::string CScriptMapWriter::MapName() const {
  const size_t slash = m_mapPath.find_last_of("\\/");
  std::string name = slash == std::string::npos ? m_mapPath : m_mapPath.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A path without a separator gives a folder directly below the game folder: "m01.map" becomes
// "m01\".
std::string CScriptMapWriter::MapFolder() const {
  const size_t slash = m_mapPath.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : m_mapPath.substr(0, slash + 1);
  return folder + MapName() + "\\";
}

void CScriptMapWriter::WriteFile(const std::string& gamePath, const std::string& text) const {
  std::string relative = gamePath;
  // Outside Windows a backslash is an ordinary character of a file name, so without this the whole
  // path would become one file.
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const fs::path path = fs::path(m_gameFolder) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A failed open is reported here too, because writing to a failed stream leaves it failed.
  if (!out) throw std::runtime_error("CScriptMapWriter: could not write " + path.string());
}

void CScriptMapWriter::CopyBaseLibrary(const std::string& sourcePath) const {
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) throw std::runtime_error("CScriptMapWriter: no base library at " + sourcePath);
  std::ostringstream text;
  text << in.rdbuf();
  WriteBaseLibrary(text.str());
}

void CScriptMapWriter::WriteBaseLibrary(const std::string& text) const {
  WriteFile("base\\script\\GDS\\GdsBase.lua", text);
}

void CScriptMapWriter::WritePlainBaseLibrary() const {
  WriteBaseLibrary("function DoScript(t) ScriptInfo = t dofile(t.sScriptFile) end\n"
                   "function PostScriptLoad() end\n");
}

void CScriptMapWriter::WriteMapScript(const std::string& text) const { WriteFile(MapScriptPath(), text); }

void CScriptMapWriter::WriteEntityScript(const std::string& tag, const std::string& text) const {
  WriteFile(MapFolder() + "script\\" + tag + ".lua", text);
}

void CScriptMapWriter::WriteDialogScript(const std::string& tag, const std::string& text) const {
  WriteFile(MapFolder() + "dialog\\" + tag + ".lua", text);
}

void CScriptMapWriter::WritePatch(const std::string& text) const {
  WriteFile(MapFolder() + "script\\_ScriptSaveGamePatch.lua", text);
}
