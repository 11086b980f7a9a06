#pragma once
// Registry of the pak archives: game files read from the highest-numbered
// archive of the registered set that holds them, when no loose file exists.

#include <memory>
#include <string>

#include "base/BaseSingleton.h"
#include "base/FsFile.h"

class CFsPakFiles : public CBaseSingletonT<CFsPakFiles> {
 public:
  // Registers the archives "<set>00.pak" to "<set>98.pak".
  void Register(const std::string& setName);
  void UnregisterAll();

  bool HasFile(const std::string& path) const;
  bool HasDirectory(const std::string& path) const;
  // The entry as a stream, or null when no archive holds it.
  std::unique_ptr<CFsFileInputAbstract> OpenFile(const std::string& path);

 private:
  friend class CBaseSingletonT<CFsPakFiles>;
  CFsPakFiles() = default;
};
