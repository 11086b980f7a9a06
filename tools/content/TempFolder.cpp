/*
 * Gives a test its own scratch folder and swaps process-wide state, the XDG_DOCUMENTS_DIR variable
 * and the working folder, putting the earlier value back on destruction, so objects that overlap
 * must end in reverse order of creation.
 */
#include "content/TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/FsFileSystem.h"

namespace fs = std::filesystem;

CTestTempFolder::CTestTempFolder(bool asDocuments) : m_asDocuments(asDocuments) {
  std::string pattern = (fs::temp_directory_path() / "mb2test.XXXXXX").string();
  // mkdtemp overwrites the X's in place with the name it picked, so it needs a writable buffer.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
  if (asDocuments) {
    // A variable that was unset is told apart from one set to an empty text, so the destructor can
    // unset it again.
    if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) {
      m_hadDocuments = true;
      m_oldDocuments = old;
    }
    ::setenv("XDG_DOCUMENTS_DIR", (m_path + "/Documents").c_str(), 1);
    CFsFileSystem::ResetDiagnosticsFolder();
  }
}

CTestTempFolder::~CTestTempFolder() {
  if (m_asDocuments) {
    if (m_hadDocuments) ::setenv("XDG_DOCUMENTS_DIR", m_oldDocuments.c_str(), 1);
    else ::unsetenv("XDG_DOCUMENTS_DIR");
    CFsFileSystem::ResetDiagnosticsFolder();
  }
  // With an error code, a failed removal does not throw out of the destructor, which would end the
  // program.
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

void CTestTempFolder::WriteFile(const std::string& name, const std::string& content) const {
  fs::path p = fs::path(m_path) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string CTestTempFolder::ReadFile(const std::string& name) const {
  std::ifstream in(fs::path(m_path) / name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

CTestWorkingFolder::CTestWorkingFolder(const std::string& path) : m_old(fs::current_path().string()) {
  fs::current_path(path);
}

CTestWorkingFolder::~CTestWorkingFolder() {
  std::error_code ec;
  fs::current_path(m_old, ec);
}
