#pragma once
// File-system services: existence and access tests, delete, rename and copy,
// the working folder, and the user folder below the documents folder with its
// "Diag" sub-folder for logs and crash reports.

#include <cstdint>
#include <string>

#include "base/BaseSingleton.h"
#include "base/FsException.h"

class CFsFileSystem : public CBaseSingletonT<CFsFileSystem> {
 public:
  ~CFsFileSystem() override;

  // A loose file that can be opened for shared reading, else a pak entry.
  bool FileExists(const std::string& path) const;
  bool DirectoryExists(const std::string& path) const;
  // Bit 0 exists, bit 1 readable, bit 2 writable; pak entries report 3.
  uint32_t GetFileAccess(const std::string& path) const;
  void SetFileAccess(const std::string& path, uint32_t bits) const;
  // False when the file did not exist; throws code 9 on any other failure.
  bool DeleteFile(const std::string& path) const;
  // Throws code 12 on failure. An existing target is replaced.
  bool RenameFile(const std::string& from, const std::string& to) const;
  // The source may be a pak entry.
  void CopyFile(const std::string& from, const std::string& to) const;
  std::string GetCurrentDirectory() const;

  // The documents folder's sub-folder (created one level deep) with a trailing
  // separator; the first call with a name also fixes and creates "Diag" in it.
  // An empty name returns the documents folder itself and creates nothing.
  std::string GetUserFolder(const std::string& subFolder) const;
  // Diagnostics folder + separator + name; empty while no user folder is known.
  static std::string MakeUserFilePath(const std::string& fileName);
  static bool HasDiagnosticsFolder();
  static const std::string& GetDiagnosticsFolder();
  // Forgets the diagnostics folder, so the next GetUserFolder fixes it anew
  // (tests that point the documents folder elsewhere).
  static void ResetDiagnosticsFolder();

  void RegisterPaks(const std::string& setName) const;
  void UnregisterPaks() const;

 private:
  friend class CBaseSingletonT<CFsFileSystem>;
  CFsFileSystem() = default;
};

// Parts of a path, Windows style ("C:\dir\name.ext"); empty when absent.
std::string PathGetDrive(const std::string& path);
std::string PathGetDirectory(const std::string& path);
std::string PathGetFileName(const std::string& path);
std::string PathGetExtension(const std::string& path);
std::string PathGetFullPath(const std::string& path);
