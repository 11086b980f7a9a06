#pragma once
// Writers of the two attachment tables of the figure visuals: the attached
// figures (a root "Figure" with one "Unit" per row) and the riding animation
// sets (one "Animationsets" element per row below a root). Values are written
// as given, so that tests can write ids that are not plain numbers.

#include <string>
#include <vector>

struct SVisAttachedFigureRow {
  std::string base;
  std::string attach;
};
struct SVisAttachmentSetRow {
  std::string item;
  std::string animation;
};

void VisWriteAttachedFigures(const std::string& path, const std::vector<SVisAttachedFigureRow>& rows);
void VisWriteAttachmentAnimationSets(const std::string& path, const std::vector<SVisAttachmentSetRow>& rows);
