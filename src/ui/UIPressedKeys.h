#pragma once
// The keys held down over the game view (EUIKeyCode values), shared by every
// mouse tool: a key is in the set from its key-down to its key-up. It is
// interface state, never game state; the toolkit's shutdown empties it, so
// that a key whose release was never seen does not outlive the desktop.

#include <cstdint>
#include <set>

std::set<int32_t>& UIPressedKeys();
inline bool IsUIKeyPressed(int32_t key) { return UIPressedKeys().count(key) != 0; }
inline void ClearUIPressedKeys() { UIPressedKeys().clear(); }
