#pragma once
// Reorders the triangles of a triangle list so that the post-transform vertex
// cache is hit often (greedy by vertex scores: cache position and how many
// triangles a vertex still has). The triangles keep their winding.

#include <cstdint>

// `indices` holds 3 * triangleCount 16- or 32-bit indices; a list that names a
// vertex at or past `vertexCount` is left as it is.
void DspOptimizeVertexCache(void* indices, bool bits32, uint32_t triangleCount, uint32_t vertexCount);
