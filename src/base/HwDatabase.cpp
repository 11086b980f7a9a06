#include "base/HwDatabase.h"

#include <pcre.h>

#include "base/StringConversion.h"
#include "base/XmlDomElement.h"

namespace {

HwTextLookup g_textLookup;

struct SFallbackText {
  const char* tag;
  const char16_t* text;
};

constexpr SFallbackText kFallbackTexts[] = {
    {"ConfigPromptDriverHazard_01", u"The driver of your graphics adapter is known to cause problems with this game."},
    {"ConfigPromptDriverHazard_02", u"Please install a newer driver for your graphics adapter:"},
    {"ConfigPromptDriverHazard_03",
     u"Choose Continue to start the game anyway, Try Again to read this message again, or Cancel to quit."},
    {"ConfigPromptDetectSettings", u"Your graphics adapter has changed. Apply the recommended settings for it?"},
};

SBaseVersion ReadVersionAttribute(const CXmlDomElement& e, const char* name, const char* fallback) {
  std::string text = fallback;
  e.GetAttributeString(name, text);
  SBaseVersion v;
  v.FromString(text);  // an unreadable tail leaves its parts at 0
  return v;
}

std::string ReadString(const CXmlDomElement& e, const char* name) {
  std::string text;
  e.GetAttributeString(name, text);
  return text;
}

void ParseHazards(const CXmlDomElement& list, CHwDatabase& database) {
  for (CXmlDomElement* e = CXmlDomElement::FirstChild(&list); e; e = CXmlDomElement::NextSibling(e)) {
    if (e->GetName() != "gfxdriver") continue;
    SHwHazard h;
    h.kind = 1;
    h.pattern = ReadString(*e, "pattern");
    h.lowerBound = ReadVersionAttribute(*e, "aboveequal", "0.0.0.0");
    h.upperBound = ReadVersionAttribute(*e, "below", "65535.65535.65535.65535");
    h.rationale = ReadString(*e, "rationale");
    database.hazards.push_back(std::move(h));
  }
}

void ParseSettings(const CXmlDomElement& list, CHwDatabase& database) {
  for (CXmlDomElement* e = CXmlDomElement::FirstChild(&list); e; e = CXmlDomElement::NextSibling(e)) {
    SHwSetting s;
    const std::string& name = e->GetName();
    if (name == "init") {
      s.kind = SHwSetting::kInit;
    } else if (name == "cpupoints" || name == "gfxpoints") {
      s.kind = name == "cpupoints" ? SHwSetting::kCpuPoints : SHwSetting::kGfxPoints;
      // Without a limit the entry never applies.
      e->GetAttributeInt("pointsbelow", s.pointsLimit);
    } else if (name == "gfxpattern") {
      s.kind = SHwSetting::kGfxPattern;
      s.pattern = ReadString(*e, "pattern");
    } else {
      continue;
    }
    s.section = ReadString(*e, "section");
    s.option = ReadString(*e, "option");
    s.value = ReadString(*e, "value");
    database.settings.push_back(std::move(s));
  }
}

}  // namespace

bool HwPatternMatches(const std::string& pattern, const std::string& text) {
  const char* error = nullptr;
  int errorOffset = 0;
  pcre* re = pcre_compile(pattern.c_str(), PCRE_CASELESS, &error, &errorOffset, nullptr);
  if (!re) return false;
  int ovector[30];
  const int rc = pcre_exec(re, nullptr, text.data(), static_cast<int>(text.size()), 0, 0, ovector, 30);
  pcre_free(re);
  return rc >= 0;
}

void ParseHardwareDatabase(const CXmlDomElement* root, CHwDatabase& database) {
  if (!root) return;
  for (CXmlDomElement* e = CXmlDomElement::FirstChild(root); e; e = CXmlDomElement::NextSibling(e)) {
    // "cpu" and "gfx" hold rating tables that the check takes nothing from.
    if (e->GetName() == "hazards") ParseHazards(*e, database);
    else if (e->GetName() == "settings") ParseSettings(*e, database);
  }
}

std::vector<SHwMessage> CheckDriverHazards(const std::vector<SHwHazard>& hazards, const SHwAdapterInfo& adapter) {
  std::vector<SHwMessage> messages;
  const uint64_t version = adapter.driverVersion.ToU64();
  for (const SHwHazard& h : hazards) {
    if (h.kind != 1) continue;
    if (version < h.lowerBound.ToU64() || version >= h.upperBound.ToU64()) continue;
    if (!HwPatternMatches(h.pattern, adapter.description)) continue;
    SHwMessage m;
    m.caption = u"Mythbinder 2";
    m.text = GetHardwareText("ConfigPromptDriverHazard_01") + u"\n";
    if (!h.rationale.empty()) m.text += GetHardwareText(h.rationale) + u"\n\n";
    m.text += GetHardwareText("ConfigPromptDriverHazard_02") + u"\n";
    m.text += AnsiToWide(adapter.description) + u"\n\n";
    m.text += GetHardwareText("ConfigPromptDriverHazard_03");
    messages.push_back(std::move(m));
  }
  return messages;
}

std::vector<SHwSettingValue> SelectHardwareSettings(const std::vector<SHwSetting>& settings, const SHwRating& rating) {
  std::vector<SHwSettingValue> selected;
  for (const SHwSetting& s : settings) {
    const uint32_t limit = static_cast<uint32_t>(s.pointsLimit);
    bool take = false;
    switch (s.kind) {
      case SHwSetting::kInit: take = true; break;
      case SHwSetting::kCpuPoints: take = rating.cpuPoints < limit; break;
      case SHwSetting::kGfxPoints: take = rating.gfxPoints < limit; break;
      case SHwSetting::kGfxPattern: take = HwPatternMatches(s.pattern, rating.adapter.description); break;
      default: break;
    }
    if (take) selected.push_back(SHwSettingValue{s.section, s.option, s.value});
  }
  return selected;
}

void RateHardware(const CHwDatabase& database, const SBaseCpuInfo& cpu, const SHwAdapterInfo& adapter,
                  SHwRating& rating) {
  rating.cpu = cpu;
  rating.adapter = adapter;
  rating.cpuClockMHz = 0;
  rating.cpuPoints = 100;
  rating.gfxPoints = 100;
  rating.messages = CheckDriverHazards(database.hazards, adapter);
  rating.settings = SelectHardwareSettings(database.settings, rating);
}

void SetHardwareTextLookup(HwTextLookup lookup) { g_textLookup = std::move(lookup); }

std::u16string GetHardwareText(const std::string& tag) {
  std::u16string text;
  if (g_textLookup && g_textLookup(tag, text)) return text;
  for (const SFallbackText& f : kFallbackTexts) {
    if (StringEqualsNoCase(tag, f.tag)) return f.text;
  }
  return AnsiToWide(tag);
}
