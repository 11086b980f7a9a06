#pragma once
// Interface texts by tag from the game-data database's interface strings.

#include <string>

#include "ui/UILocalization.h"

class CGUILocalization final : public CUILocalization {
 public:
  // The tag's text; "TAG NOT FOUND: " and the tag when the database lacks it
  // or is not loaded.
  std::u16string GetLocalizedText(const std::string& tag) override;
};

// The text of a tag through the desktop's localization (the same missing-tag
// text without a desktop).
std::u16string GetLocalizedText(const std::string& tag);
