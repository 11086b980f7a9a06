/*
 * Finds the concrete error type by trying dynamic casts in turn and appends the details that type
 * carries; the first match wins.
 */
#include "base/BaseErrorText.h"

#include "base/BaseStream.h"
#include "base/CnkException.h"
#include "base/FsException.h"

std::string BaseDescribeError(const std::exception& e) {
  if (const auto* chunk = dynamic_cast<const CCnkException*>(&e)) {
    // An empty path drops its comma too: code 3, message "bad size" and no path end in "(code 3:
    // bad size)".
    return std::string(e.what()) + " (code " + std::to_string(chunk->GetCode()) + ": " + chunk->GetMessage() +
           (chunk->GetPath().empty() ? std::string() : ", " + chunk->GetPath()) + ")";
  }
  if (const auto* file = dynamic_cast<const CFsException*>(&e)) {
    return std::string(e.what()) + " (code " + std::to_string(file->GetCode()) +
           (file->GetPath().empty() ? std::string() : ", " + file->GetPath()) + ")";
  }
  if (const auto* stream = dynamic_cast<const CBaseStreamException*>(&e)) {
    return std::string(e.what()) + " (code " + std::to_string(stream->GetCode()) + ")";
  }
  return e.what();
}
