#pragma once
// Hands out positioned entities nearest first, by their distance from a
// ground point: the path length to them, or the straight distance. Of two
// entities at exactly the same distance only the first one added is kept.

#include <cstdint>
#include <map>

class CGdEntityPositioned;

class CGdEntityDistanceSet {
 public:
  // With `byPath` the distance is the path grid's length of a path to within
  // 0 .. 5 m of the entity (the straight distance without a path grid).
  CGdEntityDistanceSet(float x, float z, bool byPath) : m_x(x), m_z(z), m_byPath(byPath) {}

  void Add(CGdEntityPositioned* entity);
  // The next entity by ascending distance; null after the last.
  CGdEntityPositioned* Next();

 private:
  float m_x;
  float m_z;
  bool m_byPath;
  std::map<float, CGdEntityPositioned*> m_entities;
  std::map<float, CGdEntityPositioned*>::const_iterator m_next{};
  bool m_started = false;
};
