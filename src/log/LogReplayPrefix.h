#pragma once
// The start of a replay file as the game widget reads it before it lets go
// of the running game: the map the replay names and its game setup. Every
// length is checked against the bytes that are left.

#include <string>

class CBaseStreamInput;
struct SGameSetup;

// Skips the 11 header bytes, then reads the map path (u32 length and bytes)
// and the setup record (u32 length and bytes). Throws std::runtime_error
// "CGUIGameWidget::LoadMapFile: File too small for movie." for 12 bytes or
// fewer and a runtime error naming the field for a truncated prefix.
void LogReadReplayPrefix(CBaseStreamInput& in, std::string& mapPath, SGameSetup& setup);
