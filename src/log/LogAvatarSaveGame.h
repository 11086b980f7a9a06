#pragma once
// The party record of a savegame, read without the working set: the menus
// that list avatars open many savegames and need only the party of each, so
// they neither unpack the stored maps nor wait for the working set's claim.

#include <functional>
#include <memory>
#include <string>

class CGdPlayerBase;
class CLogSaveGame;
class CLogSaveGameWriter;
class CRPGData;

// Opens the savegame at `path` (a full path), takes its chunk 9003 (the packed
// role-playing file) and reads the party record from that file's chunk 9003
// (sub-id 0, type 1). Throws the chunk file's errors (CCnkException: missing
// file, not a chunk file, missing chunk ...) and the record's own
// (std::runtime_error for an unknown version, CBaseStreamException for a
// truncated one).
std::unique_ptr<CRPGData> LogReadSaveGameParty(const std::string& path);
// The party record of an opened savegame, from its unpacked role-playing
// file: errors as above, and a runtime error when it has no such file.
std::unique_ptr<CRPGData> LogReadSaveGameParty(CLogSaveGame& save);

// Writes a savegame at `path` holding only the party (chunk 9003, packed as a
// role-playing file) and a header without maps; what a reader of campaign
// savegames expects of a party that has visited no map yet. The file appears
// whole or not at all (the chunk writer renames it into place); throws
// std::runtime_error when it cannot be written.
void LogWriteSaveGameParty(const CRPGData& party, const std::string& path);

// The party's record as the writer's chunk 9003 (sub-id 0, type 1). Throws
// std::runtime_error when the chunk cannot be written.
void LogWriteSaveGameParty(CLogSaveGameWriter& writer, const CRPGData& party);

// A platform switch: the party travels in the writer's party chunk, and
// `saveMap` writes the running map's state with `leaving` (the local player,
// or null) stored on it marked as gone, so that a return hands what it left
// there to the arriving party. The running game never sees the mark: it is
// taken off again as soon as the state is written, whether or not that
// worked, so a switch that fails leaves the game (and its checksums) as it was.
void LogLeaveMapWithParty(CLogSaveGameWriter& writer, const CRPGData& party, CGdPlayerBase* leaving,
                          const std::function<void()>& saveMap);
