/*
 * Reads weighted file lists from XML siblings and picks one entry by walking the weights.
 */
#include "vis/sound/VisSoundWeighted.h"

#include "base/FastRandom.h"
#include "base/XmlHandle.h"

const SVisWeightedFile* VisPickWeightedFileAt(const TVisWeightedFiles& files, uint32_t r) {
  for (const SVisWeightedFile& entry : files) {
    // With weights 30 and 50, r = 30 takes the first entry, r = 31 becomes 1 and takes the second,
    // and r = 81 ends with null. The subtraction cannot wrap, as the weight is below r there.
    if (entry.weight >= r) return &entry;
    r -= entry.weight;
  }
  return nullptr;
}

const SVisWeightedFile* VisPickWeightedFile(const TVisWeightedFiles& files, CFastRandom& random) {
  return VisPickWeightedFileAt(files, static_cast<uint32_t>(random.NextInt(0, 99)));
}

TVisWeightedFiles VisReadWeightedFiles(const CXmlHandle& start) {
  TVisWeightedFiles files;
  CXmlHandle first(start);
  if (!first.GetNode()) return files;
  do {
    // In this loop, continue still runs the ToNext condition, so skipping moves on.
    if (first.IsComment()) continue;
    SVisWeightedFile entry;
    std::string file;
    if (!first.GetText(file)) continue;
    int32_t weight = 100;
    first.GetAttribute("weight", weight);
    entry.weight = static_cast<uint32_t>(weight);
    entry.file = std::move(file);
    files.push_back(std::move(entry));
  } while (first.ToNext());
  return files;
}
