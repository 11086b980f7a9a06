/*
 * Starts a child process with a prepared environment and folder, then polls, reaps or kills it.
 * Every way of ending sets m_done and m_status together, and later calls answer from those instead
 * of asking the system again.
 */
#include "support/TestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

CTestProcess::CTestProcess(const std::vector<std::string>& args, const std::string& workingFolder,
                           const std::vector<std::string>& env, const std::string& errorFile,
                           const std::vector<std::string>& drop) {
  // The given variables replace inherited ones of the same name: getenv
  // answers the first entry, so an inherited one would otherwise win.
  std::vector<std::string> skip = drop;
  // "A=1" puts "A" on the skip list; an entry without "=" goes in whole.
  for (const std::string& entry : env) skip.push_back(entry.substr(0, entry.find('=')));
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    all.push_back(entry);
  }
  all.insert(all.end(), env.begin(), env.end());
  // A copy, because execve wants writable pointers. Neither string list may change once its
  // pointers are taken.
  std::vector<std::string> argStore = args;
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& s : all) envp.push_back(s.data());
  envp.push_back(nullptr);
  // Everything that allocates is done before the fork: in the child of a threaded program a lock
  // held by another thread would never be released.
  m_pid = ::fork();
  if (m_pid == 0) {
    if (!errorFile.empty()) {
      // Opened before chdir, so a relative path counts from the parent's folder.
      const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
    }
    // A relative program path counts from the new folder, and PATH is not searched. Failure here
    // exits with 127, a failed error file with 126; _exit skips the parent's exit handlers and
    // buffered output.
    if (::chdir(workingFolder.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

CTestProcess::~CTestProcess() {
  if (!m_done && m_pid > 0) Kill();
}

int CTestProcess::Wait(std::chrono::seconds limit) {
  if (m_done) return m_status;
  const auto end = std::chrono::steady_clock::now() + limit;
  // Ended is asked before the deadline, so a child already finished keeps its status even with a
  // limit of 0.
  while (!Ended()) {
    if (std::chrono::steady_clock::now() > end) {
      Kill();
      return -1;
    }
    ::usleep(10000);
  }
  return m_status;
}

bool CTestProcess::Ended() {
  if (m_done) return true;
  int status = 0;
  const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
  if (r == 0) return false;
  // Once reaped, the process id may be reused, so it must not be waited for or killed again.
  m_done = true;
  m_status = r == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

void CTestProcess::Kill() {
  if (m_done || m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  // This wait blocks until the killed child is reaped, so no zombie stays behind.
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_done = true;
  m_status = -1;
}
