#pragma once
// A process-wide named lock: the first process that creates a name owns it
// until it closes it or ends; others learn that it already exists. Backed by
// an advisory lock on a file in the runtime folder ($XDG_RUNTIME_DIR), which
// the system drops when the owner dies. Where no lock file can be made there
// (the folder is missing or not writable), the temporary folder serves.

#include <string>

namespace plat {

class CNamedMutex {
 public:
  enum class EResult { Created, AlreadyExists, Failed };

  CNamedMutex() = default;
  ~CNamedMutex();
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;

  // Creates the name owned by this object. Failed when no lock file can be
  // made in any of the folders (the caller then runs without the guarantee;
  // GetFailure says why).
  EResult Create(const std::string& name);
  void Close();
  bool IsOwned() const { return m_fd >= 0; }
  // The lock file in use, "" while none is.
  const std::string& GetPath() const { return m_path; }
  // Why the last Create failed: each lock file tried and its error.
  const std::string& GetFailure() const { return m_failure; }

  // The lock file of a name in the runtime folder (the first one tried).
  static std::string LockFilePath(const std::string& name);

 private:
  int m_fd = -1;
  std::string m_path;
  std::string m_failure;
};

}  // namespace plat
