// Which scripts run for a map, in what order, and what happens when one
// fails; the patch script of loaded savegames; starting the scripts anew.

#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "platform/MessageBox.h"
#include "script/LuaHost.h"
#include "script/ScriptLuaPackage.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"

namespace {
constexpr const char* kDoScript = "DoScript";

std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// A float as a text stream writes it by default (six significant digits),
// read back: the value a script received when the table was written as text.
double AsWritten(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return std::strtod(text, nullptr);
}

bool FileExists(const std::string& path) { return CFsFileSystem::Instance()->FileExists(path); }

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && StringEqualsNoCase(text.substr(text.size() - tail.size()), tail);
}
}  // namespace

void CScriptMain::RunScriptFile(const std::string& path) {
  try {
    m_lua->RunFile(path);
  } catch (...) {
    // A missing or failing file is skipped.
  }
}

void CScriptMain::PostScriptLoad(const std::string& mapPath) {
  m_mapPath = mapPath;
  const std::string name = PathGetFileName(mapPath);
  const std::string mapFolder = PathGetDirectory(mapPath) + name + "\\";
  // The map's name becomes part of paths: only a plain name does.
  const bool safe = ScriptIsSafeName(name);
  if (safe) {
    m_lua->SetScriptFolders({mapFolder + "script\\", mapFolder + "dialog\\"});
    if (m_scriptPath.empty()) m_scriptPath = mapFolder + "script\\_" + name + ".lua";
  }
  for (;;) {
    try {
      RunScriptFile(kBaseScript);
      if (safe) RunMapScripts(name);
      LoadEntityScripts(mapFolder);
      m_lua->RunString("PostScriptLoad()");
      break;
    } catch (const CLuaException& e) {
      DeleteStateMachine("_" + name);
      if (!AskReload(e.GetMessage())) break;
    } catch (const std::exception& e) {
      CDbgLogger::Instance()->Log(kLogError, "SCRIPT", std::string("PostScriptLoad: ") + e.what());
      break;
    }
  }
  m_taggedEntities.clear();
}

void CScriptMain::RunMapScripts(const std::string& mapName) {
  if (m_scriptPath.empty() || !FileExists(m_scriptPath)) return;
  m_lua->CallWithTable(kDoScript, {SLuaField::Text("sScriptFile", WithSlashes(m_scriptPath)),
                                   SLuaField::Text("sScriptTag", "_" + mapName),
                                   SLuaField::Boolean("bPlatformScript", true),
                                   SLuaField::Number("iEntityType", kPlattform)});
}

void CScriptMain::LoadEntityScripts(const std::string& mapFolder) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // By index: scripts may tag further entities while they run. A tag that
  // several entities carry runs its scripts once, for its holder (a lower id
  // read later takes the tag over, and is told again).
  std::set<std::string> done;
  for (size_t i = 0; registry && i < m_taggedEntities.size(); ++i) {
    CGdEntity* entity = registry->GetEntity(m_taggedEntities[i]);
    if (!entity || !entity->GetAspect(kGdAspectTypeNPCTag)) continue;
    const std::string tag = ScriptEntityTag(*entity);
    if (registry->GetEntityByScriptTag(tag) != entity || !done.insert(StringToUpper(tag)).second) continue;
    RunEntityScripts(*entity, mapFolder);
  }
  m_taggedEntities.clear();
}

void CScriptMain::RunEntityScripts(CGdEntity& entity, const std::string& mapFolder) {
  const std::string tag = StringToUpper(ScriptEntityTag(entity));
  const uint32_t category = entity.GetCategory();
  // A tag becomes part of paths only when it is a plain name.
  const bool safe = ScriptIsSafeName(tag);
  bool hasDialog = false;
  for (;;) {
    try {
      if (category == kGdCategoryFigure) RecordUnitInformation(tag, static_cast<const CGdFigure&>(entity));
      if (!safe) break;
      const std::string dialogPath = mapFolder + "dialog\\" + tag + ".lua";
      if (!hasDialog && FileExists(dialogPath)) {
        m_lua->CallWithTable(kDoScript, {SLuaField::Text("sScriptFile", WithSlashes(dialogPath)),
                                         SLuaField::Text("sScriptTag", tag + "_Dialog"), SLuaField::Number("iX", 0),
                                         SLuaField::Number("iY", 0), SLuaField::Number("fAngle", 0),
                                         SLuaField::Boolean("bPlatformScript", false),
                                         SLuaField::Number("iEntityType", 0),
                                         SLuaField::Boolean("bHasDialog", false)});
        hasDialog = true;
      }
      const std::string scriptPath = mapFolder + "script\\" + tag + ".lua";
      if (FileExists(scriptPath)) {
        const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&entity);
        const bool placed = positioned && category != kGdCategoryScriptGroup;
        m_lua->CallWithTable(
            kDoScript,
            {SLuaField::Text("sScriptFile", WithSlashes(scriptPath)), SLuaField::Text("sScriptTag", tag),
             SLuaField::Number("iX", placed ? AsWritten(positioned->GetPosition().x) : 0.0),
             SLuaField::Number("iY", placed ? AsWritten(positioned->GetPosition().z) : 0.0),
             SLuaField::Number("fAngle", placed ? AsWritten(ScriptEntityAngle(entity)) : 0.0),
             SLuaField::Boolean("bPlatformScript", false), SLuaField::Number("iEntityType", category),
             SLuaField::Boolean("bHasDialog", hasDialog),
             SLuaField::Number("iID", category == kGdCategoryObject ? ScriptObjectType(entity) : 0)});
      }
      break;
    } catch (const CLuaException& e) {
      DeleteStateMachine(tag);
      if (!AskReload(e.GetMessage())) break;
    }
  }
}

std::optional<std::string> CScriptMain::MapFolderOfScriptPath(const std::string& scriptPath) {
  if (scriptPath.empty() || scriptPath[0] == '/' || scriptPath[0] == '\\') return std::nullopt;
  std::string normal;
  std::string component;
  for (size_t i = 0; i <= scriptPath.size(); ++i) {
    const char c = i < scriptPath.size() ? scriptPath[i] : '\\';
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ':') return std::nullopt;
    if (c != '/' && c != '\\') {
      component += c;
      continue;
    }
    if (component == ".." || component.empty()) return std::nullopt;
    normal += component + "\\";
    component.clear();
  }
  normal.pop_back();
  // "<folder>script\_<name>.lua"
  const size_t nameStart = normal.rfind('\\') + 1;  // npos + 1 == 0
  const std::string file = normal.substr(nameStart);
  if (file.size() < 6 || file[0] != '_' || !EndsWithNoCase(file, ".lua")) return std::nullopt;
  const std::string folder = normal.substr(0, nameStart);
  if (!EndsWithNoCase(folder, "script\\") ||
      (folder.size() > 7 && folder[folder.size() - 8] != '\\')) {
    return std::nullopt;
  }
  return folder.substr(0, folder.size() - 7);
}

void CScriptMain::RunSaveGamePatch(uint32_t major, uint32_t minor) {
  // The stored path picks the patch, so only a path of the map script's form
  // does; a chunk without one runs none.
  const std::optional<std::string> mapFolder = MapFolderOfScriptPath(m_scriptPath);
  if (!mapFolder) return;
  const std::string patchPath = PathGetDirectory(m_scriptPath) + kPatchName;
  if (!FileExists(patchPath)) return;
  m_lua->SetScriptFolders({*mapFolder + "script\\", *mapFolder + "dialog\\"});
  try {
    RunScriptFile(kBaseScript);
    m_lua->CallWithTable(kDoScript, {SLuaField::Number("iAppVersionMajor", kSavegameVersionMajor),
                                     SLuaField::Number("iAppVersionMinor", kSavegameVersionMinor),
                                     SLuaField::Number("iSavegameVersionMajor", major),
                                     SLuaField::Number("iSavegameVersionMinor", minor),
                                     SLuaField::Text("sScriptFile", WithSlashes(patchPath)),
                                     SLuaField::Text("sScriptTag", kPatchName),
                                     SLuaField::Boolean("bPlatformScript", true),
                                     SLuaField::Number("iEntityType", kPlattform)});
    m_patchRan = 1;
  } catch (const CLuaException& e) {
    DeleteStateMachine(kPatchName);
    const std::string text = "Filename: '" + patchPath + "'\nMessage: " + e.GetMessage();
    if (m_networked) {
      CDbgLogger::Instance()->Log(kLogError, "SCRIPT", "Error in _ScriptSaveGamePatch.lua: " + text);
    } else {
      plat::ShowMessageBox(text, "Error in _ScriptSaveGamePatch.lua", plat::EMessageBoxButtons::Ok,
                           plat::EMessageBoxIcon::Error);
    }
  } catch (const std::exception&) {
    // The savegame loads without the patch.
  }
}

void CScriptMain::RestartScripts() {
  // Everything the scripts built goes; the listeners stay attached, and the
  // schedule stays as it is.
  const std::string mapPath = m_mapPath;
  m_pending.clear();
  m_machines.clear();
  m_package.reset();
  m_lua.reset();
  m_variables = CRPGScriptData();
  m_unitInformation.clear();
  m_taggedEntities.clear();
  m_declared.clear();
  m_storedPositions.clear();
  m_scriptPath.clear();
  m_visualTimer = SVisualTimer();
  m_cutSceneSayCountdown = 0;
  m_cutSceneSkip = 0;
  m_cutSceneSayPending = 0;
  m_nextMachineId = 0;
  m_ids = SScriptIdCounters();
  m_patchRan = 0;
  m_fromSave = 0;
  Construct();
  PostScriptLoad(mapPath);
  // As after the map's load, every variable the scripts' conditions and
  // actions name starts at 0: a condition on a counter nothing wrote holds.
  CreateDeclaredVariables();
}
