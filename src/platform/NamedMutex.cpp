#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/PlatformFiles.h"

namespace plat {

CNamedMutex::~CNamedMutex() { Close(); }

namespace {

// Names are ours, but keep them to one plain file name all the same.
std::string LockFileName(const std::string& name) {
  std::string file;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
    file += plain ? c : '_';
  }
  return file + ".lock";
}

// The lock belongs to the open file, which a forked child shares: a child
// that outlives the process (SDL shows an X11 message box from a fork, which
// a kill -9 of the game leaves behind) would keep the name owned. Every
// child drops its copy at once; the parent keeps the lock.
constexpr size_t kMaxHeld = 8;
// Each held descriptor plus one; 0 is a free slot.
std::array<std::atomic<int>, kMaxHeld> g_held{};
std::once_flag g_forkHandler;

void CloseHeldInChild() {
  for (std::atomic<int>& slot : g_held) {
    const int held = slot.exchange(0);
    if (held > 0) ::close(held - 1);
  }
}

void Hold(int fd) {
  std::call_once(g_forkHandler, [] { ::pthread_atfork(nullptr, nullptr, &CloseHeldInChild); });
  for (std::atomic<int>& slot : g_held) {
    int free = 0;
    if (slot.compare_exchange_strong(free, fd + 1)) return;
  }
}

void Release(int fd) {
  for (std::atomic<int>& slot : g_held) {
    int held = fd + 1;
    if (slot.compare_exchange_strong(held, 0)) return;
  }
}

}  // namespace

std::string CNamedMutex::LockFilePath(const std::string& name) { return RuntimeFolder() + "/" + LockFileName(name); }

CNamedMutex::EResult CNamedMutex::Create(const std::string& name) {
  Close();
  m_failure.clear();
  std::vector<std::string> folders{RuntimeFolder()};
  if (TempFolder() != folders[0]) folders.push_back(TempFolder());
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + LockFileName(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
      int rc;
      do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
      } while (rc != 0 && errno == EINTR);
      if (rc == 0) {
        Hold(fd);
        m_fd = fd;
        m_path = path;
        return EResult::Created;
      }
      err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return EResult::AlreadyExists;
    }
    // This folder cannot hold the lock (missing, not writable, no locks on
    // its file system): the next one may.
    if (!m_failure.empty()) m_failure += "; ";
    m_failure += path + ": " + std::strerror(err);
  }
  return EResult::Failed;
}

void CNamedMutex::Close() {
  if (m_fd >= 0) {
    // The file stays: removing it would let a third process lock a new file
    // while a second still waits on the old one.
    Release(m_fd);
    ::close(m_fd);
    m_fd = -1;
  }
  m_path.clear();
}

}  // namespace plat
