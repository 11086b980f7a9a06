#pragma once
// Weighted lists of sound files (weapons, acknowledgements, character
// keyframes, effect sounds): the reader shared by their XML files and the
// pick that chooses one file of a list.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFastRandom;
class CXmlHandle;

struct SVisWeightedFile {
  uint32_t weight = 100;  // percent
  std::string file;
};
using TVisWeightedFiles = std::vector<SVisWeightedFile>;

// r = draw % 100; the first entry whose weight is at least r wins, else r
// drops by that weight. Lists whose weights sum below 100 take no entry for
// some draws: null then (nothing plays).
const SVisWeightedFile* VisPickWeightedFileAt(const TVisWeightedFiles& files, uint32_t r);
const SVisWeightedFile* VisPickWeightedFile(const TVisWeightedFiles& files, CFastRandom& random);

// Reads the handle's element and its following siblings ("weight", default
// 100; the text is the file; siblings without text skipped) and stores the
// list under the key unless it is empty or the key is taken.
TVisWeightedFiles VisReadWeightedFiles(const CXmlHandle& first);
template <class Key>
void VisReadWeightedFileList(const CXmlHandle& first, std::map<Key, TVisWeightedFiles>& table, const Key& key) {
  TVisWeightedFiles files = VisReadWeightedFiles(first);
  if (!files.empty()) table.emplace(key, std::move(files));
}
