/*
 * Joins the XML from plain strings, so names go in unescaped and must already be valid XML text;
 * an unset weight leaves its attribute out.
 */
#include "support/FxTestFiles.h"

std::string TestWriteFxSoundSet(const std::vector<STestFxVariant>& variants, bool wrapped) {
  std::string xml = wrapped ? "<SoundDescription><fxSoundSet>" : "<fxSoundSet>";
  for (const STestFxVariant& v : variants) {
    xml += "<variant";
    if (v.weight) xml += " weight=\"" + std::to_string(*v.weight) + "\"";
    xml += ">" + v.name + "</variant>";
  }
  xml += wrapped ? "</fxSoundSet></SoundDescription>" : "</fxSoundSet>";
  return xml;
}
