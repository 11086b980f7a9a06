/*
 * Checks the graphics adapter and its driver against an XML database at start-up, asks the user
 * about what it finds and records the outcome in the configuration. CheckHardwareDatabase drives
 * this: it loads the database, lets RateHardware turn it into warnings and settings, compares the
 * adapter with the values stored last time, and then asks through the platform's message box.
 * Questions that no dialog could show go back to the caller, and AnswerDeferredHardwareQuestion
 * later applies the answers. Prompt texts come from one shared lookup, which must be set before
 * the check for its texts to appear.
 */
#include "base/HwDatabase.h"

#include <pcre.h>

#include <optional>

#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "base/XmlDomDocument.h"
#include "base/XmlDomElement.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* kDatabasePath = "base/data/hwdb.xml";
constexpr const char* kMeta = "meta";

// "testcase" bits.
constexpr uint32_t kTestNoSettingsPrompt = 1;
// The question is still asked with this bit set, but OK writes no settings.
constexpr uint32_t kTestNeverApplySettings = 2;
// Guards the "meta" values only; settings accepted with OK are written all the same.
constexpr uint32_t kTestStoreNothing = 4;

// Empty until SetHardwareTextLookup is called, so GetHardwareText tests it first: calling an empty
// std::function throws.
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

// Relies on GetAttributeString leaving the string as it is when the attribute is missing, which is
// why the fallback goes in first.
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
    // The upper bound is exclusive, so a hazard that gives neither bound covers every version
    // except 65535.65535.65535.65535 itself.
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
      // Unknown elements are dropped before the push, so they leave no half-filled entry in the
      // list.
      continue;
    }
    s.section = ReadString(*e, "section");
    s.option = ReadString(*e, "option");
    s.value = ReadString(*e, "value");
    database.settings.push_back(std::move(s));
  }
}

}  // namespace

// Compiles the pattern anew on each call and frees it before returning. An empty pattern is found
// in any text, so a hazard with one is decided by its version range alone.
bool HwPatternMatches(const std::string& pattern, const std::string& text) {
  const char* error = nullptr;
  int errorOffset = 0;
  pcre* re = pcre_compile(pattern.c_str(), PCRE_CASELESS, &error, &errorOffset, nullptr);
  if (!re) return false;
  int ovector[30];
  const int rc = pcre_exec(re, nullptr, text.data(), static_cast<int>(text.size()), 0, 0, ovector, 30);
  pcre_free(re);
  // PCRE returns a negative number both for no match and for an error, so a failed search counts
  // as no match. Zero is still a match, one with more groups than ovector can hold.
  return rc >= 0;
}

namespace {

// The database, or an empty one when the file is missing or broken: the game
// must start without it (a build without game data runs too).
CHwDatabase LoadHardwareDatabase() {
  CHwDatabase database;
  try {
    CXmlDomDocument doc;
    doc.Load(kDatabasePath);
    ParseHardwareDatabase(doc.GetRootElement(), database);
  } catch (const CBaseStreamException& e) {  // the file system's exceptions too
    // Only this exception type and those derived from it end here; any other leaves the function
    // and stops the check.
    CDbgLogger::Instance()->Log(kLogWarn, "app", std::string("No hardware database: ") + e.GetMessage());
  }
  return database;
}

// The platform box's answer. Where it could show no dialog: nothing when the
// question can wait for the game's own box, else the headless box's answer.
std::optional<plat::EMessageBoxAnswer> AskPlatformBox(const std::string& text, const std::string& caption,
                                                      plat::EMessageBoxButtons buttons, plat::EMessageBoxIcon icon,
                                                      bool canDefer) {
  if (std::optional<plat::EMessageBoxAnswer> answer = plat::AskMessageBox(text, caption, buttons, icon)) return answer;
  if (canDefer) return std::nullopt;
  return plat::GetHeadlessMessageBox().Show(text, caption, buttons, icon);
}

// Shows a driver warning until it is answered with Continue or Cancel;
// nothing when no dialog could be shown and the warning can wait.
std::optional<bool> ConfirmDriverWarning(const SHwMessage& message, bool canDefer) {
  // TryAgain shows the same box again, so the loop ends only with no dialog, Continue or Cancel.
  for (;;) {
    const std::optional<plat::EMessageBoxAnswer> answer =
        AskPlatformBox(WideToUtf8(message.text), WideToUtf8(message.caption),
                       plat::EMessageBoxButtons::CancelTryContinue, plat::EMessageBoxIcon::Warning, canDefer);
    if (!answer) return std::nullopt;
    if (*answer == plat::EMessageBoxAnswer::TryAgain) continue;
    return *answer != plat::EMessageBoxAnswer::Cancel;
  }
}

constexpr const char* kSettingsCaption = "Mythbinder 2";

}  // namespace

bool CheckHardwareDatabase(const SHwAdapterInfo& adapter, std::vector<SHwDeferredQuestion>* deferred) {
  CConfig* config = CConfig::Instance();
  const uint32_t testcase = config->GetUInt(kMeta, "testcase", 0);
  const CHwDatabase database = LoadHardwareDatabase();
  SBaseCpuInfo cpu;
  cpu.Detect();

  const uint32_t lastVendor = config->GetUInt(kMeta, "lastvendorid", 0);
  const uint32_t lastDevice = config->GetUInt(kMeta, "lastdeviceid", 0);
  SBaseVersion lastDriver;
  // A stored version that cannot be parsed counts as a changed driver below.
  const bool lastDriverRead = lastDriver.FromString(config->GetString(kMeta, "lastdriverversion", ""));
  const bool adapterChanged = lastVendor != adapter.vendorId || lastDevice != adapter.deviceId;
  const bool driverChanged = !lastDriverRead || !(lastDriver == adapter.driverVersion);
  // The force flags default to 1, so a first start runs both checks whatever the ids say. A new
  // driver on the same adapter brings back the warnings, but not the settings question.
  bool checkDriver = config->GetInt(kMeta, "forcecheckdriver", 1) != 0 || driverChanged || adapterChanged;
  bool checkSettings = config->GetInt(kMeta, "forcechecksettings", 1) != 0 || adapterChanged;

  SHwRating rating;
  RateHardware(database, cpu, adapter, rating);
  CDbgLogger* log = CDbgLogger::Instance();
  log->LogFormatted(kLogInfo, "app", "CPU clock speed is ~%d MHz.", static_cast<int>(rating.cpuClockMHz));
  log->LogFormatted(kLogInfo, "app", "CPU rating is %d points.", static_cast<int>(rating.cpuPoints));
  log->LogFormatted(kLogInfo, "app", "GFX rating is %d points.", static_cast<int>(rating.gfxPoints));

  const bool store = !(testcase & kTestStoreNothing);
  const std::u16string settingsText = GetHardwareText("ConfigPromptDetectSettings");
  bool result = true;
  // Set once a question waits for the game's own box: the ones after it wait too.
  bool deferring = false;
  bool deferredDriver = false;
  if (checkDriver) {
    for (size_t i = 0; i < rating.messages.size(); ++i) {
      const SHwMessage& message = rating.messages[i];
      if (!deferring) {
        const std::optional<bool> go = ConfirmDriverWarning(message, deferred != nullptr);
        if (go && *go) continue;
        if (go) {
          // Both flags stay as they were computed, so the next start asks again.
          result = false;
          break;
        }
        // Reached only when `deferred` is set: without it AskPlatformBox falls back to the
        // headless box and always has an answer. That is why the pushes below need no null test.
        deferring = true;
      }
      deferredDriver = true;
      // The last-warning flag goes by position in the full list. With three warnings, the first
      // answered by Continue and the second without a dialog, the second and third are queued and
      // only the third carries the flag.
      deferred->push_back(SHwDeferredQuestion{SHwDeferredQuestion::kDriverWarning, message.caption, message.text, {},
                                              i + 1 == rating.messages.size(), store});
    }
  }
  bool deferredSettings = false;
  if (result) {
    if (checkSettings && !(testcase & kTestNoSettingsPrompt)) {
      // Stays empty when a warning was already put off, so the settings question queues behind it
      // and the order of questions is kept.
      std::optional<plat::EMessageBoxAnswer> answer;
      if (!deferring) {
        answer = AskPlatformBox(WideToUtf8(settingsText), kSettingsCaption, plat::EMessageBoxButtons::OkCancel,
                                plat::EMessageBoxIcon::Information, deferred != nullptr);
      }
      if (!answer) {
        deferredSettings = true;
        SHwDeferredQuestion q;
        q.kind = SHwDeferredQuestion::kSettings;
        q.caption = AnsiToWide(kSettingsCaption);
        q.text = settingsText;
        if (!(testcase & kTestNeverApplySettings)) q.settings = rating.settings;
        q.store = store;
        deferred->push_back(std::move(q));
      } else if (*answer == plat::EMessageBoxAnswer::Ok && !(testcase & kTestNeverApplySettings)) {
        // Cancel applies nothing but still counts as an answer, so the flag is cleared below
        // either way.
        for (const SHwSettingValue& s : rating.settings) config->SetString(s.section, s.option, s.value);
      }
    }
    // From here the flags mean "ask again at the next start", and only questions put off keep
    // them. If no hazard matched and the settings question was answered, both become 0. A settings
    // prompt suppressed by testcase ends at 0 too.
    checkDriver = deferredDriver;
    checkSettings = deferredSettings;
  }

  if (deferring || deferredSettings) {
    log->Log(kLogInfo, "app",
             "No dialog could ask the hardware check's questions; the game asks them once its desktop is up.");
  }
  // Runs after a cancelled warning as well. The next start then sees an unchanged adapter and
  // driver, and it is the force flag, still 1, that brings the warning back.
  if (store) {
    config->SetUInt(kMeta, "lastvendorid", adapter.vendorId);
    config->SetUInt(kMeta, "lastdeviceid", adapter.deviceId);
    config->SetString(kMeta, "lastdriverversion", adapter.driverVersion.ToString());
    config->SetInt(kMeta, "forcecheckdriver", checkDriver ? 1 : 0);
    config->SetInt(kMeta, "forcechecksettings", checkSettings ? 1 : 0);
  }
  return result;
}

// Continue at any warning but the last changes nothing in the configuration, so a game that ends
// between two warnings shows them again next time.
bool AnswerDeferredHardwareQuestion(const SHwDeferredQuestion& question, bool ok) {
  CConfig* config = CConfig::Instance();
  if (question.kind == SHwDeferredQuestion::kDriverWarning) {
    // Cancel leaves both flags set: the next start warns again.
    if (ok && question.lastWarning && question.store) config->SetInt(kMeta, "forcecheckdriver", 0);
    return ok;
  }
  if (ok) {
    for (const SHwSettingValue& s : question.settings) config->SetString(s.section, s.option, s.value);
  }
  // Cleared after Cancel too: a declined offer is not repeated until the adapter changes.
  if (question.store) config->SetInt(kMeta, "forcechecksettings", 0);
  return true;
}

// Entries are appended, so several lists of the same name add up. A null root leaves the database
// as it was.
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
    // Comes last because it compiles a regular expression; the kind and version tests above are
    // cheap.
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
      // The rating must be strictly below the limit: at 100 points a limit of 101 applies and one
      // of 100 does not. A limit of 0 never applies, as the points are unsigned.
      case SHwSetting::kCpuPoints: take = rating.cpuPoints < limit; break;
      case SHwSetting::kGfxPoints: take = rating.gfxPoints < limit; break;
      case SHwSetting::kGfxPattern: take = HwPatternMatches(s.pattern, rating.adapter.description); break;
      default: break;
    }
    // Keeps the database order. The check writes the settings in that order, so of two entries for
    // one option the later is written last.
    if (take) selected.push_back(SHwSettingValue{s.section, s.option, s.value});
  }
  return selected;
}

void RateHardware(const CHwDatabase& database, const SBaseCpuInfo& cpu, const SHwAdapterInfo& adapter,
                  SHwRating& rating) {
  rating.cpu = cpu;
  rating.adapter = adapter;
  rating.cpuClockMHz = 0;
  // Both ratings are fixed rather than measured, so point limits act alike on every machine.
  rating.cpuPoints = 100;
  rating.gfxPoints = 100;
  rating.messages = CheckDriverHazards(database.hazards, adapter);
  // Needs rating.adapter and the points filled in above, since the selection reads them from the
  // rating.
  rating.settings = SelectHardwareSettings(database.settings, rating);
}

// Replaces the earlier lookup; an empty function brings back the built-in texts.
void SetHardwareTextLookup(HwTextLookup lookup) { g_textLookup = std::move(lookup); }

std::u16string GetHardwareText(const std::string& tag) {
  std::u16string text;
  // The lookup wins over the built-in texts, but only when it returns true; otherwise whatever it
  // wrote is ignored.
  if (g_textLookup && g_textLookup(tag, text)) return text;
  for (const SFallbackText& f : kFallbackTexts) {
    if (StringEqualsNoCase(tag, f.tag)) return f.text;
  }
  return AnsiToWide(tag);
}
