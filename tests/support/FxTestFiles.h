#pragma once
// Writers of the effect layer's files for tests.

#include <optional>
#include <string>
#include <vector>

// One "variant" of a sound set: a weight attribute when given, and its text.
struct STestFxVariant {
  std::optional<int> weight;
  std::string name;
};

// <fxSoundSet><variant weight="..">name</variant>...</fxSoundSet>, inside a
// root element of its own when `wrapped`.
std::string TestWriteFxSoundSet(const std::vector<STestFxVariant>& variants, bool wrapped = false);
