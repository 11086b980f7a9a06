// Font files and the font settings file are outside data: a bad .dft must be
// refused with an error (never an out-of-range glyph or page later), and a bad
// FontSettings.xml must end with fonts or the fallback, never a crash. The
// first input byte picks the reader; a font that loads is measured and drawn.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzGoOn.h"
#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "base/BaseMemoryStream.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFont.h"
#include "ui/UIFontManager.h"
#include "ui/UIRect.h"

namespace {

void Exercise(CUIFont& font) {
  std::u16string text;
  for (char16_t c = 0; c < 0x180; c += 7) text += c;
  text += u"\n\t\x2003\xFFFF";
  (void)font.GetTextWidth(text);
  (void)font.GetTextHeight(text);
  CUIBatchRenderer batches;
  const SUIRect clip{10, 10, 300, 200};
  font.DrawText(batches, nullptr, 0, text, 0xFF000000, 0xFFFFFFFF, 20, 40, &clip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged records are logged: a logger that keeps no history leaves leak
  // detection on.
  FuzzQuietLogger("UiFontFuzz");
  FuzzGoOnAfterAssertions();
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  const size_t bodySize = size - 1;
  if (data[0] & 1) {
    static CFuzzScratch scratch("UiFontFuzz");
    const std::string path = (scratch.Path() / "FontSettings.xml").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(body), static_cast<std::streamsize>(bodySize));
    try {
      CUIFontManager manager(path);
      if (CUIFont* font = manager.GetFont("Medium")) Exercise(*font);
    } catch (const std::exception&) {
    }
    return 0;
  }
  CBaseMemoryStreamInput in(body, static_cast<uint32_t>(bodySize), false);
  try {
    CUIFont font(in, "fuzz.dft");
    Exercise(font);
  } catch (const std::exception&) {
  }
  return 0;
}
