#include "support/TestLogRules.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr const char* kRulesFile = "logconfig.xml";

std::string RulesDocument(const std::vector<SDbgLogRule>& rules) {
  std::string xml = "<config><log><rules>";
  for (const SDbgLogRule& rule : rules) {
    std::string outputs;
    if (rule.outputs & CDbgLogger::kOutputFile) outputs += " FILE";
    if (rule.outputs & CDbgLogger::kOutputConsole) outputs += " CONSOLE";
    if (rule.outputs & CDbgLogger::kOutputDebugger) outputs += " DEBUGOUTPUT";
    xml += "<rule module=\"" + rule.module + "\" warnlevel=\"" + CDbgLogger::GetLevelText(rule.level) +
           "\" output=\"" + outputs.substr(outputs.empty() ? 0 : 1) + "\"/>";
  }
  return xml + "</rules></log></config>";
}

}  // namespace

// The logger reads rules from its file only: the kept rules go through a
// rules file in the current folder, and the file found there comes back.
CTestLogRulesKeeper::~CTestLogRulesKeeper() {
  if (m_rules.empty()) return;
  std::optional<std::string> found;
  if (std::ifstream in(kRulesFile, std::ios::binary); in) {
    found = std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(kRulesFile, std::ios::binary | std::ios::trunc) << RulesDocument(m_rules);
  CDbgLogger::Instance()->LoadRules();
  if (found) {
    std::ofstream(kRulesFile, std::ios::binary | std::ios::trunc) << *found;
  } else {
    std::error_code ignored;
    std::filesystem::remove(kRulesFile, ignored);
  }
}
