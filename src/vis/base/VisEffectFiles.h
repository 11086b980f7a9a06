#pragma once
// Effect files that more than one visual starts. The effect cache folds
// letter case only, so each has one spelling here: a second spelling would
// parse the file again and hold a second prototype.

inline constexpr const char* kVisLootEffect = "base\\gfx\\effects\\Effect_Loot_Unit.xml";
inline constexpr const char* kVisSpawnEffect = "base\\gfx\\effects\\Effect_Spawn_Unit.xml";
