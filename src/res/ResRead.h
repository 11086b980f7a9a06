#pragma once
// Shared pieces of the game-data record readers: the version errors and the
// small lists that many records store the same way.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class CBaseStreamInput;

// `text` + version in decimal + `tail`, e.g.
// ResVersionError("CResSpell::CResSpell: unhandled version (Version: ", 4).
std::runtime_error ResVersionError(const std::string& text, uint32_t version, const char* tail = ")");

// Ability-id list: u32 count, then pairs of u32 (the id; a word that is dropped).
std::vector<uint32_t> ResReadAbilityList(CBaseStreamInput& in);
// Kind list (and other plain id lists): u32 count, then that many u32.
std::vector<uint32_t> ResReadU32List(CBaseStreamInput& in);
