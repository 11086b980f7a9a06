/*
 * Builds the on-disk world a pre-game test runs in and ends the services that read from it. The
 * constructor drops the configuration before the test begins, the write methods add files below
 * the temporary folder, and the destructor destroys four process-wide services. The write methods
 * do not refresh those services.
 */
#include "support/PgTestGameFolder.h"

#include <chrono>
#include <filesystem>

#include "base/CnkFileOutput.h"
#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "base/FsPakFiles.h"
#include "log/LogTeamSetup.h"
#include "res/ResMain.h"
#include "content/ResGameDataWriter.h"

// Settings left from an earlier test would still point at that test's user
// folder (gone by now): writes there fail, and their listeners hear nothing.
CPgTestGameFolder::CPgTestGameFolder() { CConfig::Destroy(); }

// The body runs before the members are destroyed, so the services end while the temporary folder
// still exists and is still the working folder.
CPgTestGameFolder::~CPgTestGameFolder() {
  CResMain::Destroy();
  CConfig::Destroy();
  CFsPakFiles::Destroy();
  CFsFileSystem::Destroy();
}

std::string CPgTestGameFolder::UserFolder() const { return m_tmp / "Documents/Mythbinder2/"; }

// Install("addon2") writes "addon2/data/addon2.xml" holding just "<addon2/>".
void CPgTestGameFolder::Install(const std::string& root) const {
  m_tmp.WriteFile(root + "/data/" + root + ".xml", "<" + root + "/>");
}

void CPgTestGameFolder::WriteTexts(const std::vector<std::pair<std::string, std::u16string>>& strings) const {
  resbuild::LanguageFile language;
  for (const auto& [tag, text] : strings) language.uiStrings.push_back({1, tag, text});
  m_tmp.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(resbuild::GameData{}));
  m_tmp.WriteFile(resbuild::DataFile("base", "english.cff"), resbuild::LanguageFileBytes(language));
}

void CPgTestGameFolder::WriteMap(const std::string& name, const std::string& titleTag) const {
  // The chunk output below opens the path itself instead of going through WriteFile, so the parent
  // folders are made here first.
  std::filesystem::create_directories(std::filesystem::path(m_tmp / name).parent_path());
  CLogMapDescription description;
  description.SetTitle(titleTag);
  CCnkFileOutput out(m_tmp / name, 0, 1, false);
  description.Save(out);
  out.Close();
}

void CPgTestGameFolder::WriteSave(const std::string& name, int64_t age) const {
  const std::string path = UserFolder() + "save/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  m_tmp.WriteFile(path, "save");  // an absolute path stays as it is
  // Set after the write, which would otherwise stamp the file with the current time. An age of 60
  // dates it a minute back, so a larger age means an older save.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
}

// Names go into the attributes unescaped, so they must hold no quotes, ampersands or angle
// brackets. "arrow" gives the texture "arrow.tga"; an empty list gives a list element without
// cursors.
void CPgTestGameFolder::WriteCursors(const std::vector<std::string>& names) const {
  std::string xml = "<MouseCursorList TexturePath=\"base/gfx/ui/cursor/\">";
  for (const std::string& name : names) {
    xml += "<Cursor name=\"" + name + "\" texture=\"" + name + ".tga\" HotSpotX=\"0\" HotSpotY=\"0\"/>";
  }
  m_tmp.WriteFile("base/gfx/ui/cursor/MouseCursors.xml", xml + "</MouseCursorList>");
}
