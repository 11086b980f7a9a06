#pragma once
// Brute-force consistency check of a rect world, for tests, fuzzing and
// debugging: every walkable cell lies in exactly one rect of its class (and
// the quadtree finds it), no blocked cell lies in a rect, no rect side is
// longer than 33 cells, neighbour lists hold exactly the rects touching at
// an edge or a corner, every rect has a listed sector whose members agree,
// and 8-connected walkable cells share a sector. With `connectedSectors`
// every sector is also connected through neighbour links (not promised
// after a footprint with a placement mesh).

#include <string>

class CPathRectWorld;

// Empty when consistent, else a description of the first fault found.
std::string PathCheckRectWorld(const CPathRectWorld& world, bool connectedSectors);
