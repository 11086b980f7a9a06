#pragma once
// The weighted variants of an effect's sound: names read from a sound-set
// file, each with a chance in percent, one picked when the sound starts.

#include <cstdint>
#include <string>
#include <vector>

class CFastRandom;
class TiXmlNode;

class CFxVariantManager {
 public:
  struct SVariant {
    uint32_t weight = 0;  // percent, low 8 bits of what was given
    std::string name;
  };

  virtual ~CFxVariantManager() = default;

  // Appends the variants of a sound-set file; a file that cannot be read or
  // parsed adds none.
  void Load(const std::string& file);
  // The same from a parsed document (or any node to start the search at).
  void Read(const TiXmlNode* root);
  void Add(int32_t weight, const std::string& name);

  // The variant that r (0 to 99) falls into: each takes the next `weight`
  // values of r in list order; empty past the last.
  std::string Pick(uint32_t r) const;
  // Pick with r drawn from the generator.
  std::string GetRandom(CFastRandom& random) const;

  const std::vector<SVariant>& GetVariants() const { return m_variants; }

 private:
  std::vector<SVariant> m_variants;
};
