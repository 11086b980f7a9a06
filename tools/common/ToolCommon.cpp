#include "ToolCommon.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "base/BaseConstants.h"
#include "base/FsFileSystem.h"

namespace fs = std::filesystem;

CToolUserFolder::CToolUserFolder(const std::string& folder, const std::string& tool) {
  std::error_code ec;
  fs::path path = folder;
  if (folder.empty()) {
    path = fs::temp_directory_path(ec) / ("mb2-" + tool + "-" + std::to_string(::getuid()));
  }
  fs::create_directories(path, ec);
  m_path = fs::absolute(path, ec).lexically_normal().string();
  if (ec || !fs::is_directory(m_path)) throw std::runtime_error("cannot create the user folder " + path.string());
  ::setenv("XDG_DOCUMENTS_DIR", m_path.c_str(), 1);
  // Fixes the diagnostics folder below the new documents folder now, before
  // anything logs: lines then go to this folder's log, not the game's.
  CFsFileSystem::ResetDiagnosticsFolder();
  CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
}

std::string CToolUserFolder::LogPath() const { return CFsFileSystem::GetDiagnosticsFolder() + "/log.txt"; }
