#pragma once
// What the developer tools (skirmish, replaycheck, peer, scenario) share.

#include <string>

// Points the user folder of a tool, and with it the diagnostics folder and
// its "log.txt", at a folder of the tool's own while it lives: a tool run
// never overwrites the log of the game the player last ran. The folder is
// made when missing; the game's own folder name goes below it as usual.
class CToolUserFolder {
 public:
  // `folder` empty: "mb2-<tool>-<user id>" in the temporary folder, kept
  // after the run so that its log can be read (the next run of the tool
  // starts that log afresh).
  CToolUserFolder(const std::string& folder, const std::string& tool);
  CToolUserFolder(const CToolUserFolder&) = delete;
  CToolUserFolder& operator=(const CToolUserFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // The log file the tool writes.
  std::string LogPath() const;

 private:
  std::string m_path;
};

// The option every tool takes for it.
inline constexpr const char* kToolUserFolderOption = "--user-folder";
