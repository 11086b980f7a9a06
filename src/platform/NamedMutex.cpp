#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/PlatformFiles.h"

namespace plat {

CNamedMutex::~CNamedMutex() { Close(); }

std::string CNamedMutex::LockFilePath(const std::string& name) {
  // Names are ours, but keep them to one plain file name all the same.
  std::string file;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
    file += plain ? c : '_';
  }
  return RuntimeFolder() + "/" + file + ".lock";
}

CNamedMutex::EResult CNamedMutex::Create(const std::string& name) {
  Close();
  const std::string path = LockFilePath(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return EResult::Failed;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? EResult::AlreadyExists : EResult::Failed;
  }
  m_fd = fd;
  return EResult::Created;
}

void CNamedMutex::Close() {
  if (m_fd >= 0) {
    // The file stays: removing it would let a third process lock a new file
    // while a second still waits on the old one.
    ::close(m_fd);
    m_fd = -1;
  }
}

}  // namespace plat
