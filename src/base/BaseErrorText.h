#pragma once
// The text of an error for a log line or the terminal: a chunk, file or
// stream error with its code, message and path (what() alone says only what
// kind of error it is), any other error its what().

#include <exception>
#include <string>

std::string BaseDescribeError(const std::exception& e);
