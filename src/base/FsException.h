#pragma once

#include "base/BaseStream.h"

// File-system failure: a stream exception that also names the path concerned.
//   1 short read            5 directory unknown to the paks   9 delete failed
//   2 content undecodable   6 file unknown to the paks       10 documents folder unknown
//   3 unsupported version   7 open failed                    11 folder cannot be created
//   4 not the expected kind 8 write failed                   12 rename failed
class CFsException : public CBaseStreamException {
 public:
  CFsException(int32_t code, const std::string& message, const std::string& path)
      : CBaseStreamException(code, message), m_path(path) {}
  ~CFsException() override = default;

  virtual const std::string& GetPath() const { return m_path; }

 private:
  std::string m_path;
};
