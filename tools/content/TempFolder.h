#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
// With `asDocuments`, the user's documents folder points into it while it lives.

#include <string>

class CTestTempFolder {
 public:
  explicit CTestTempFolder(bool asDocuments = false);
  ~CTestTempFolder();
  CTestTempFolder(const CTestTempFolder&) = delete;
  CTestTempFolder& operator=(const CTestTempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // Path of a file below the folder.
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }
  // Writes a file below the folder, creating folders on the way.
  void WriteFile(const std::string& name, const std::string& content) const;
  std::string ReadFile(const std::string& name) const;

 private:
  std::string m_path;
  std::string m_oldDocuments;
  bool m_hadDocuments = false;
  bool m_asDocuments = false;
};

// Runs the rest of the test with the working folder set to `path`.
class CTestWorkingFolder {
 public:
  explicit CTestWorkingFolder(const std::string& path);
  ~CTestWorkingFolder();

 private:
  std::string m_old;
};
