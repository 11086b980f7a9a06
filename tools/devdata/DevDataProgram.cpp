/*
 * Runs a helper as a child process, blocks until it ends and turns failure into an exception.
 */
#include "DevDataProgram.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

void DevDataRunProgram(std::vector<std::string> args, const std::string& what) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // No PATH search, so args[0] must be a path; the error is returned, not put in errno.
  if (int err = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ)) {
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(err));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("lost " + args[0]);
  }
  // Death by a signal leaves no exit code, so it is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " could not " + what);
}
