#pragma once
// The one logging call of the program: a level, a module name and a message.
// Rules (built-in, or from "logconfig.xml") send each message to the log file
// "log.txt" in the diagnostics folder and/or to the history of lines that the
// in-game console drains every frame.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/BaseSingleton.h"

class CBaseStreamTextOutput;
class CFsFileTextOutput;

enum EDbgLogLevel : uint32_t { kLogNoise = 0, kLogInfo = 1, kLogWarn = 2, kLogError = 3 };

struct SDbgLogRule {
  std::string module;  // upper case; "*" matches every module
  uint32_t level;      // lowest level passed
  uint32_t outputs;    // CDbgLogger::EOutput bits
};

class CDbgLogger : public CBaseSingletonT<CDbgLogger> {
 public:
  // The debugger output is accepted in rules but writes nothing.
  enum EOutput : uint32_t { kOutputConsole = 1, kOutputFile = 2, kOutputDebugger = 4 };
  // The console drains the history every frame; a console that does not run
  // must not let it grow without end, so the oldest lines go first.
  static constexpr size_t kMaxHistoryLines = 2000;
  // Lines logged before the diagnostics folder is known wait in memory.
  static constexpr size_t kMaxPendingLines = 4000;

  ~CDbgLogger() override;

  // Creates the logger on first use and loads its rules.
  static CDbgLogger* Instance();

  // printf formatting into 4095 characters at most; longer text is cut.
  void LogFormatted(uint32_t level, const char* module, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // A finished message, never treated as a format. Never throws.
  void Log(uint32_t level, const std::string& module, const std::string& message);

  size_t GetHistoryCount() const;
  // Counted from the oldest; "" when out of range.
  std::string GetHistoryLine(size_t index) const;
  void ClearHistory();

  // Appends a line to "log.txt"; the first line of the logger's life empties
  // the file first. The file stays open until the logger goes (or the user
  // folder changes); each line is written through at once, so it is in the
  // file when the call returns. Until the user folder is known, lines are
  // kept in memory and written ahead of the first line that finds it. Never
  // throws.
  void WriteToFile(const std::string& line);

  // Reads "logconfig.xml"; keeps the current rules when it yields none.
  void LoadRules();
  std::vector<SDbgLogRule> GetRules() const;

  // "NOISE", "INFO", "WARN", "ERROR"; levels above 3 read as "ERROR".
  static const char* GetLevelText(uint32_t level);

 private:
  friend class CBaseSingletonT<CDbgLogger>;
  CDbgLogger();

  mutable std::recursive_mutex m_mutex;
  std::deque<std::string> m_history;
  std::vector<SDbgLogRule> m_rules;
  uint32_t m_fileStarted = 0;
  std::string m_filePath;  // the file the current cycle started
  std::unique_ptr<CFsFileTextOutput> m_file;  // open on m_filePath, null until a line reached it
  std::deque<std::string> m_pending;
  bool m_rulesLoaded = false;
};

// Unsigned decimal text of the value (no padding), the integer form of the
// desync text dumps: narrower fields are zero-extended, so -1 in 16 bits
// reads 65535 and a checksum with its top bit set stays positive.
CBaseStreamTextOutput& IntToString(CBaseStreamTextOutput& out, uint32_t value);
