#pragma once
// The helper programs the staging runs (the font baker, the skirmish tool).

#include <string>
#include <vector>

// Runs args[0] with the arguments and waits for it; throws
// std::runtime_error "<program> could not <what>" when it fails.
void DevDataRunProgram(std::vector<std::string> args, const std::string& what);
