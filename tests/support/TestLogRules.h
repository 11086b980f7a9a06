#pragma once
// The logger's rules are process-wide: a test that loads rules of its own
// (a rules file in its folder) would leave them to every later test of the
// program. The keeper takes the rules it finds and puts them back when it
// goes; keep it alive while the folder the rules were read in is current.

#include <vector>

#include "base/DbgLogger.h"

class CTestLogRulesKeeper {
 public:
  CTestLogRulesKeeper() : m_rules(CDbgLogger::Instance()->GetRules()) {}
  ~CTestLogRulesKeeper();
  CTestLogRulesKeeper(const CTestLogRulesKeeper&) = delete;
  CTestLogRulesKeeper& operator=(const CTestLogRulesKeeper&) = delete;

 private:
  std::vector<SDbgLogRule> m_rules;
};
