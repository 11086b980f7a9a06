#pragma once
// An environment variable set (or, with a null value, removed) for a scope,
// and put back as it was after.

#include <cstdlib>
#include <optional>
#include <string>

class CTestScopedEnv {
 public:
  CTestScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~CTestScopedEnv() {
    if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else ::unsetenv(m_name.c_str());
  }
  CTestScopedEnv(const CTestScopedEnv&) = delete;
  CTestScopedEnv& operator=(const CTestScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};
