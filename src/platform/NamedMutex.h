#pragma once
// A process-wide named lock: the first process that creates a name owns it
// until it closes it or ends; others learn that it already exists. Backed by
// an advisory lock on a file in the runtime folder ($XDG_RUNTIME_DIR, else the
// temporary folder), which the system drops when the owner dies.

#include <string>

namespace plat {

class CNamedMutex {
 public:
  enum class EResult { Created, AlreadyExists, Failed };

  CNamedMutex() = default;
  ~CNamedMutex();
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;

  // Creates the name owned by this object. Failed when the lock file cannot
  // be opened (the caller then runs without the guarantee).
  EResult Create(const std::string& name);
  void Close();
  bool IsOwned() const { return m_fd >= 0; }

  // The lock file used for a name.
  static std::string LockFilePath(const std::string& name);

 private:
  int m_fd = -1;
};

}  // namespace plat
