#pragma once
// Failure of the chunk-file reader. what() is the same for every failure; the
// message and code tell what went wrong.

#include <cstdint>
#include <stdexcept>
#include <string>

class CCnkException : public std::runtime_error {
 public:
  enum ECode : int32_t {
    kFileNotFound = 0,   // "File not found", with the path
    kOpenFailed = 1,     // "Error opening file", with the path
    kInvalidFile = 2,    // "Invalid file (wrong magic)" / "Invalid file (wrong format)"
    kUnzipFailed = 3,    // "Error unzipping chunk"
    kChunkNotFound = 4,  // "Chunk not found"
  };

  CCnkException(int32_t code, const std::string& message, const std::string& path)
      : std::runtime_error("Chunk file exception"), m_code(code), m_message(message), m_path(path) {}
  ~CCnkException() override = default;

  virtual const std::string& GetPath() const { return m_path; }
  virtual const std::string& GetMessage() const { return m_message; }
  virtual int32_t GetCode() const { return m_code; }

 private:
  int32_t m_code;
  std::string m_message;
  std::string m_path;
};
