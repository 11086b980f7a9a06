// Rich text comes from outside data (a downloaded map's description reaches
// the load screen): any markup is laid out into lines at a wide and a narrow
// width, measured and drawn, with every tag, style property and entity read
// as far as it goes; the markup reader's own reads run over it too. The
// input is UTF-8 (malformed bytes become U+FFFD).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "base/StringConversion.h"
#include "support/UiFontKit.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIFont.h"
#include "ui/UIRichText.h"

namespace {

std::string Escaped(const std::u16string& text) {
  std::u16string copy = text;
  EscapeMarkup(copy);
  return WideToUtf8(copy);
}

CUIFont& Font() {
  static const std::unique_ptr<CUIFont> font = [] {
    const std::string bytes = UiWriteDft(UiLetterFont(u"abcdefghijklmnopqrstuvwxyz<>&;#"));
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    return std::make_unique<CUIFont>(in, "letters.dft");
  }();
  return *font;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"plain", "a few words that wrap at the narrow width"},
                  {"escaped", Escaped(u"<b> & \"quoted\" &amp; more")},
                  {"spans",
                   "<span style=\"color:#FF8040; font-size:24\">big <span style='color:0x80FFFFFF'>inner</span></span>"
                   " tail"},
                  {"paragraphs",
                   "<p style=\"text-align:center; margin-left:12; text-indent:-30\">one</p>"
                   "<p style=\"text-align:block\">two words here</p><p style=\"text-align:right\">x</p><br/>end"},
                  {"image", "before <img src=\"gfx\\icon.tga\" width=\"16\" height=\"12\"/> after <img name=\"n\"/>"},
                  {"entities", "&lt;&gt;&amp;&nbsp;&unknown;&#65;"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("UiRichTextFuzz");
  const std::u16string markup = Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  CUIRichText text(&Font());
  const SUIRect clip{0, 0, 200, 100};
  text.Layout(markup, SUIRect{10, 10, 410, 300}, nullptr, nullptr, 2, false);
  text.Layout(markup, SUIRect{10, 10, 40, 300}, nullptr, &clip, 2, false);
  text.Layout(markup, SUIRect{0, 0, 0, 0}, nullptr, nullptr, 0, true);
  CUIBatchRenderer batches;
  text.Draw(batches);
  volatile float extent = text.GetBottom() + text.GetWidestLine();
  (void)extent;
  CUIMarkupReader reader(markup);
  while (!reader.AtEnd()) {
    std::u16string word;
    int32_t number = 0;
    uint64_t hex = 0;
    const size_t before = reader.GetPosition();
    reader.SkipSpace();
    reader.ReadName(word);
    reader.ReadQuoted(word);
    reader.ReadInt(number);
    reader.ReadHex(hex);
    reader.ReadWord(word);
    if (reader.GetPosition() == before) reader.Advance();
  }
  return 0;
}
