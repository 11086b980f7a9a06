#include "base/BaseConstants.h"

std::string_view ProductSaveSubFolder(uint32_t product) {
  if (product & kProductMod) return kModFolderName;
  if (product & kProductAddon2) return kAddon2FolderName;
  if (product & kProductAddon1) return kAddon1FolderName;
  return {};
}

