#pragma once
// A program started by a test in a folder of its own, with variables added to
// the test's environment: waited for with a deadline, or killed.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class CTestProcess {
 public:
  // `args[0]` is the program. Variables named in `drop` are left out of the
  // inherited environment. Standard error goes to `errorFile` when given.
  CTestProcess(const std::vector<std::string>& args, const std::string& workingFolder,
               const std::vector<std::string>& env, const std::string& errorFile = "",
               const std::vector<std::string>& drop = {});
  ~CTestProcess();
  CTestProcess(const CTestProcess&) = delete;
  CTestProcess& operator=(const CTestProcess&) = delete;

  // Exit status, or -1 when it did not end in time (it is killed then) or
  // ended by a signal.
  int Wait(std::chrono::seconds limit);
  // Whether it ended (its status is then what Wait answers), without waiting.
  bool Ended();
  void Kill();

 private:
  pid_t m_pid = -1;
  bool m_done = false;
  int m_status = -1;
};
