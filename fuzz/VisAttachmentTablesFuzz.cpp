// The two attachment tables of the figure visuals come with the add-on's
// content: any file reads to some rows or none, never a crash, and the rows
// keep what the readers promise (no zero id, no empty set name).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "support/VisAttachmentTableWriter.h"
#include "vis/base/VisAttachedFigures.h"

// Both tables as their writers make them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const CFuzzScratch scratch("VisAttachmentTablesFuzzSeeds");
  const std::string figures = (scratch.Path() / "figures.xml").string();
  const std::string sets = (scratch.Path() / "sets.xml").string();
  VisWriteAttachedFigures(figures, {{"1211", "1212"}, {"1300", "17"}, {"x", "4"}});
  VisWriteAttachmentAnimationSets(sets, {{"2101", "horse_rider.ams"}, {"2102", "wolf_rider.ams"}, {"9", ""}});
  FuzzWriteSeeds(*argc, *argv, {{"figures.xml", FuzzReadFile(figures)}, {"sets.xml", FuzzReadFile(sets)}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzScratch scratch("VisAttachmentTablesFuzz");
  const std::string path = (scratch.Path() / "table.xml").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const CVisAttachedFigures figures = CVisAttachedFigures::Read(path);
  for (const auto& [base, attach] : figures.GetRows()) {
    if (base == 0 || attach == 0 || figures.GetAttachedUnit(base) != attach) __builtin_trap();
  }
  const CVisAttachmentAnimationSets sets = CVisAttachmentAnimationSets::Read(path);
  for (const auto& [item, name] : sets.GetRows()) {
    if (item == 0 || name.empty() || sets.GetAnimationSetName(item) != name) __builtin_trap();
  }
  (void)figures.GetAttachedUnit(0);
  (void)sets.GetAnimationSetName(-1);
  return 0;
}
