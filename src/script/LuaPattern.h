#pragma once
// Lua's pattern functions (string.find, match, gmatch, gsub and 5.0's gfind)
// with a matcher of our own. Lua's matcher is C code that the instruction
// hook never interrupts, so one backtracking pattern ("(.-)*x" over a long
// text) could hang the game; ours counts its steps against the running
// entry's instruction budget and fails like any runaway script. The results
// are those of Lua 5.1's functions, with one bound more: a pattern that nests
// deeper than the matcher's depth limit is "pattern too complex" instead of
// overflowing the stack.

struct lua_State;

// Replaces the pattern functions of the state's string table. The state's
// allocator data is the CLuaHost whose budget the matcher spends.
void LuaOpenPatterns(lua_State* state);
