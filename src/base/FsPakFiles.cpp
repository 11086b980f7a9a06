#include "base/FsPakFiles.h"

// No archives are read yet: every look-up misses, so loose files are all there is.
void CFsPakFiles::Register(const std::string&) {}
void CFsPakFiles::UnregisterAll() {}
bool CFsPakFiles::HasFile(const std::string&) const { return false; }
bool CFsPakFiles::HasDirectory(const std::string&) const { return false; }
std::unique_ptr<CFsFileInputAbstract> CFsPakFiles::OpenFile(const std::string&) { return nullptr; }
