#include "base/DbgLogger.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "base/BaseStream.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"

namespace {
constexpr const char* kLevelTexts[] = {"NOISE", "INFO", "WARN", "ERROR"};
constexpr const char* kRulesFile = "logconfig.xml";
constexpr const char* kLogFile = "log.txt";

std::string ToUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

CDbgLogger::CDbgLogger() {
  m_rules.push_back({"*", kLogInfo, kOutputFile | kOutputDebugger});
  m_rules.push_back({"*", kLogWarn, kOutputConsole});
}

CDbgLogger::~CDbgLogger() {
  // Lines still waiting get their chance once the folder became known.
  if (!m_pending.empty() && CFsFileSystem::HasDiagnosticsFolder()) WriteToFile(std::string());
}

CDbgLogger* CDbgLogger::Instance() {
  CDbgLogger* logger = CBaseSingletonT<CDbgLogger>::Instance();
  if (!logger->m_rulesLoaded) {
    // Set first: anything reading the rules file may log in turn.
    logger->m_rulesLoaded = true;
    logger->LoadRules();
  }
  return logger;
}

const char* CDbgLogger::GetLevelText(uint32_t level) { return kLevelTexts[level < 4 ? level : 3]; }

void CDbgLogger::LogFormatted(uint32_t level, const char* module, const char* format, ...) {
  char buf[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  Log(level, module ? module : "", buf);
}

void CDbgLogger::Log(uint32_t level, const std::string& module, const std::string& message) {
  try {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string upper = ToUpper(module);
    bool console = false;
    bool file = false;
    for (const SDbgLogRule& rule : m_rules) {
      if (rule.module != "*" && rule.module != upper) continue;
      if (level < rule.level) continue;
      const std::string line = std::string("[") + GetLevelText(level) + "][" + module + "]: " + message;
      if ((rule.outputs & kOutputConsole) && !console) {
        console = true;
        m_history.push_back(line);
        while (m_history.size() > kMaxHistoryLines) m_history.pop_front();
      }
      if ((rule.outputs & kOutputFile) && !file) {
        file = true;
        WriteToFile(line + "\n");
      }
    }
  } catch (...) {
    // Loggers run in destructors and error paths: nothing may escape.
  }
}

size_t CDbgLogger::GetHistoryCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_history.size();
}

std::string CDbgLogger::GetHistoryLine(size_t index) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return index < m_history.size() ? m_history[index] : std::string();
}

void CDbgLogger::ClearHistory() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_history.clear();
}

void CDbgLogger::WriteToFile(const std::string& line) {
  try {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string path = CFsFileSystem::MakeUserFilePath(kLogFile);
    if (path.empty()) {
      m_pending.push_back(line);
      while (m_pending.size() > kMaxPendingLines) m_pending.pop_front();
      return;
    }
    // Opened once, not for every line: an open resolves the path without
    // regard to case, which costs far more than the write. Writes are
    // unbuffered, so a line is in the file when the call returns, as if the
    // file were closed after it.
    if (!m_fileStarted || path != m_filePath) {
      m_file.reset();
      m_file = std::make_unique<CFsFileTextOutput>(path, false);
      m_fileStarted = 1;
      m_filePath = path;
    } else if (!m_file) {
      m_file = std::make_unique<CFsFileTextOutput>(path, true);
    }
    std::string text;
    for (const std::string& p : m_pending) text += p;
    text += line;
    try {
      m_file->Write(text);
    } catch (...) {
      // Opened again for the next line.
      m_file.reset();
      throw;
    }
    m_pending.clear();
  } catch (...) {
    // A log that cannot be written loses the line; the caller goes on.
  }
}

void CDbgLogger::LoadRules() {
  try {
    if (!CFsFileSystem::Instance()->FileExists(kRulesFile)) return;
    CXmlFile file(kRulesFile);
    if (!file.IsLoaded()) return;
    CXmlHandle handle(file);
    if (!handle.ToPath(CXmlPath().Add("log").Add("rules").Add("rule"), false)) return;

    std::vector<SDbgLogRule> rules;
    do {
      std::string module, levelText, outputText;
      handle.GetAttribute("module", module);
      handle.GetAttribute("warnlevel", levelText);
      handle.GetAttribute("output", outputText);
      module = ToUpper(module);
      levelText = ToUpper(levelText);
      outputText = ToUpper(outputText);

      uint32_t level = kLogInfo;
      if (!levelText.empty()) {
        level = 4;
        for (uint32_t i = 0; i < 4; ++i) {
          if (levelText == kLevelTexts[i]) level = i;
        }
        if (level == 4) continue;  // an unknown level drops the rule
      }
      uint32_t outputs = 0;
      if (outputText.find("FILE") != std::string::npos) outputs |= kOutputFile;
      if (outputText.find("CONSOLE") != std::string::npos) outputs |= kOutputConsole;
      if (outputText.find("DEBUGOUTPUT") != std::string::npos) outputs |= kOutputDebugger;
      if (outputs == 0) outputs = kOutputConsole | kOutputFile | kOutputDebugger;
      rules.push_back({module, level, outputs});
    } while (handle.ToNext());

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!rules.empty()) m_rules = std::move(rules);
  } catch (...) {
    // A broken rules file leaves the rules as they are.
  }
}

std::vector<SDbgLogRule> CDbgLogger::GetRules() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_rules;
}

CBaseStreamTextOutput& IntToString(CBaseStreamTextOutput& out, uint32_t value) {
  out.Write(std::to_string(value));
  return out;
}
