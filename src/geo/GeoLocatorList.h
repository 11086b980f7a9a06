#pragma once
// Named points of a model (attachment points, the pivot), read from display
// resources: a transform and a type per locator. Headless, so that the game
// data can read the locators of the same files.

#include <cstdint>
#include <string>
#include <vector>

class CBaseStreamInput;
class CGeoResourceFile;

struct SGeoLocator {
  static constexpr uint32_t kTypePivot = 0x10000;
  // Three rotation rows, then the translation x, y, z.
  float transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  uint32_t type = 0;

  const float* GetPosition() const { return transform + 9; }
};

class CGeoLocatorList {
 public:
  CGeoLocatorList() = default;
  // The container entry that holds the list: "CGdLocatorList", else the name
  // our own tools once wrote ("CGeoLocatorList"), so that model files built
  // before still give their locators; 0 when there is neither.
  static uint32_t FindEntry(const CGeoResourceFile& file);
  // Reads a list of version 1 (a name per locator, dropped; type 0) or 2 (a
  // type per locator). Another version, or a count past the bytes left,
  // leaves the list empty and answers the reason in `error`.
  bool Read(CBaseStreamInput& in, std::string& error);

  const std::vector<SGeoLocator>& GetLocators() const { return m_locators; }
  // The first locator of the type, or null.
  const SGeoLocator* Find(uint32_t type) const;

 private:
  std::vector<SGeoLocator> m_locators;
};
