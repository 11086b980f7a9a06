#pragma once
// The ground under a point of the running game's world, for entities that
// stand on it.

// The terrain height under the ground point (x, z) in metres; 0 without a world.
float GdTerrainHeightAt(float x, float z);
