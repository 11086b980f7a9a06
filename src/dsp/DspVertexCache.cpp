/*
 * Reorders the triangles of an index list in place so that they tend to reuse recently drawn
 * vertices, tracked in a simulated cache of 32. A vertex is scored by its cache place and its
 * number of undrawn triangles, a triangle by the sum of its three vertices, and the best triangle
 * found is emitted next. The corners of a triangle keep their order, so its winding does not
 * change.
 */
#include "dsp/DspVertexCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kCacheSize = 32;

float VertexScore(int cachePosition, uint32_t remaining) {
  if (remaining == 0) return -1.0f;
  float score = 0.0f;
  if (cachePosition >= 0) {
    if (cachePosition < 3) {
      // The triangle just drawn: no bonus for staying on it.
      score = 0.75f;
    } else {
      // Falls from 1 at place 3 to about 0.006 at place 31.
      const float s = 1.0f - static_cast<float>(cachePosition - 3) / static_cast<float>(kCacheSize - 3);
      score = std::pow(s, 1.5f);
    }
  }
  // Vertices with few triangles left are finished first.
  return score + 2.0f / std::sqrt(static_cast<float>(remaining));
}

}  // namespace

void DspOptimizeVertexCache(void* indices, bool bits32, uint32_t triangleCount, uint32_t vertexCount) {
  if (!indices || triangleCount < 2 || vertexCount == 0) return;
  const size_t count = static_cast<size_t>(triangleCount) * 3;
  std::vector<uint32_t> in(count);
  for (size_t i = 0; i < count; ++i) {
    in[i] = bits32 ? static_cast<const uint32_t*>(indices)[i] : static_cast<const uint16_t*>(indices)[i];
    // One index out of range ends the call with the caller's list untouched, as writing starts
    // only at the end.
    if (in[i] >= vertexCount) return;
  }

  // Triangles of each vertex.
  std::vector<uint32_t> start(vertexCount + 1, 0);
  // Counts are stored one place up and then summed: triangles 0 1 2 and 2 1 3 give start = 0, 1,
  // 3, 5, 6, and vertex v owns the places from start[v] up to start[v + 1].
  for (uint32_t v : in) ++start[v + 1];
  for (uint32_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
  std::vector<uint32_t> adjacency(count);
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (size_t i = 0; i < count; ++i) adjacency[fill[in[i]]++] = static_cast<uint32_t>(i / 3);
  std::vector<uint32_t> remaining(vertexCount);
  for (uint32_t v = 0; v < vertexCount; ++v) remaining[v] = start[v + 1] - start[v];

  std::vector<int> cachePos(vertexCount, -1);
  std::vector<float> vScore(vertexCount);
  for (uint32_t v = 0; v < vertexCount; ++v) vScore[v] = VertexScore(-1, remaining[v]);
  std::vector<float> tScore(triangleCount);
  std::vector<uint8_t> added(triangleCount, 0);
  for (uint32_t t = 0; t < triangleCount; ++t) {
    tScore[t] = vScore[in[3 * t]] + vScore[in[3 * t + 1]] + vScore[in[3 * t + 2]];
  }

  std::vector<uint32_t> out;
  out.reserve(count);
  std::vector<uint32_t> cache;
  cache.reserve(kCacheSize + 3);
  int64_t best = -1;
  uint32_t scanFrom = 0;
  for (uint32_t emitted = 0; emitted < triangleCount; ++emitted) {
    if (best < 0) {
      // Nothing in the cache leads on: the best of the rest.
      while (added[scanFrom]) ++scanFrom;
      best = scanFrom;
      for (uint32_t t = scanFrom + 1; t < triangleCount; ++t) {
        if (!added[t] && tScore[t] > tScore[best]) best = t;
      }
    }
    const auto t = static_cast<uint32_t>(best);
    added[t] = 1;
    std::vector<uint32_t> next;
    next.reserve(kCacheSize + 3);
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = in[3 * t + k];
      out.push_back(v);
      next.push_back(v);
      // Drop the triangle from the vertex's list.
      uint32_t* begin = adjacency.data() + start[v];
      uint32_t* end = begin + remaining[v];
      // The undrawn triangles are the first remaining[v] of the list, so a drawn one is swapped to
      // the end before the count shrinks.
      std::iter_swap(std::find(begin, end, t), end - 1);
      --remaining[v];
    }
    for (uint32_t v : cache) {
      if (std::find(next.begin(), next.end(), v) == next.end()) next.push_back(v);
    }
    // Vertices pushed out must get -1 and a new score before the resize drops them from next.
    for (size_t i = 0; i < next.size(); ++i) cachePos[next[i]] = i < kCacheSize ? static_cast<int>(i) : -1;
    for (uint32_t v : next) vScore[v] = VertexScore(cachePos[v], remaining[v]);
    if (next.size() > kCacheSize) next.resize(kCacheSize);
    cache.swap(next);

    best = -1;
    float bestScore = -1.0f;
    for (uint32_t v : cache) {
      // Only undrawn triangles that touch the cache are rescored, which keeps a step short; when
      // there are none, best stays -1 and the full scan follows.
      for (uint32_t i = start[v]; i < start[v] + remaining[v]; ++i) {
        const uint32_t u = adjacency[i];
        tScore[u] = vScore[in[3 * u]] + vScore[in[3 * u + 1]] + vScore[in[3 * u + 2]];
        if (tScore[u] > bestScore) {
          bestScore = tScore[u];
          best = u;
        }
      }
    }
  }

  for (size_t i = 0; i < count; ++i) {
    if (bits32) static_cast<uint32_t*>(indices)[i] = out[i];
    else static_cast<uint16_t*>(indices)[i] = static_cast<uint16_t>(out[i]);
  }
}
