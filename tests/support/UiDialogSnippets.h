#pragma once
// One dialog-file element for each of the toolkit's 18 widget classes, with
// the attributes of its own Part set to values other than their defaults,
// for tests and as fuzzing seeds. Each element is named after its class.

#include <string>
#include <vector>

#include "support/UiDialogKit.h"

struct SUiDialogSnippet {
  std::string elementName;  // "UIEdit" ...
  CUiDialogElement element;
};

std::vector<SUiDialogSnippet> UiDialogSnippets();
// A screen holding every snippet, side by side.
CUiDialogElement UiDialogAllClasses();
