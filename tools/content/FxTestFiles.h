#pragma once
// Writers of the effect layer's files for tests.

#include <array>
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

using TestFxAttributes = std::vector<std::pair<std::string, std::string>>;

// An effect definition file, written element by element:
//   CTestFxEffectFile fx({{"length", "2"}});
//   fx.Element("Effect", {{"file", "b.xml"}}, {{"aim", "1"}}).Static("SoundVolume", "0.5").End();
//   fx.Track("Alpha", {{0, 1}, {1, 0}}, "TimeElapsed", "Clamp");
// Element opens a list (its Link first) that End closes.
class CTestFxEffectFile {
 public:
  explicit CTestFxEffectFile(const TestFxAttributes& root = {});

  CTestFxEffectFile& Test(bool source, bool destination);
  CTestFxEffectFile& Element(const std::string& type, const TestFxAttributes& attributes = {},
                             const TestFxAttributes& link = {});
  // An Element whose first child is `first` rather than a Link.
  CTestFxEffectFile& ElementWithoutLink(const std::string& type, const std::string& first);
  CTestFxEffectFile& End();
  CTestFxEffectFile& Static(const std::string& type, const std::string& value);
  CTestFxEffectFile& StaticVector(const std::string& type, const TestFxAttributes& values);
  // Float keys (index, value).
  CTestFxEffectFile& Track(const std::string& type, const std::vector<std::pair<float, float>>& keys,
                           const std::string& dim = "", const std::string& mode = "", float length = 1.0f);
  // Vector keys (index, x, y, z).
  CTestFxEffectFile& TrackVector(const std::string& type, const std::vector<std::array<float, 4>>& keys,
                                 const std::string& dim = "", const std::string& mode = "", float length = 1.0f);
  // Any text into the current list.
  CTestFxEffectFile& Raw(const std::string& xml);

  std::string Xml() const;

 private:
  std::string m_root;
  std::string m_body;
  int m_open = 0;
};

// A glowing billboard (added light) over `texture`: its colour, size keys
// (position 0..1 along the track, then width, height and depth), height
// above the effect's point, the track's length, looping or once, and alpha.
struct STestFxGlow {
  std::array<float, 3> color;
  std::vector<std::array<float, 4>> size;
  float lift;
  float length;
  bool once;
  float alpha = 1.0f;
};

// An effect file of glows; `length` 0 leaves the effect without length.
std::string TestWriteFxGlowEffect(const std::vector<STestFxGlow>& glows, float length, const std::string& texture);
