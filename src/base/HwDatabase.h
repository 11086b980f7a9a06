#pragma once
// The hardware database "base/data/hwdb.xml" and the start-up check against it:
// known-bad graphics drivers are warned about, and recommended settings are
// offered whenever the graphics adapter changed since the last check.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/BaseCpuInfo.h"
#include "base/BaseVersion.h"

class CXmlDomElement;

// A graphics adapter as its driver describes it.
struct SHwAdapterInfo {
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  uint32_t subsystemId = 0;
  std::string deviceName;
  std::string description;  // the adapter's name, matched by the database's patterns
  std::string driverName;
  SBaseVersion driverVersion;
};

struct SHwHazard {
  uint32_t kind = 1;  // 1: driver hazard
  SBaseVersion lowerBound;  // inclusive
  SBaseVersion upperBound;  // exclusive
  std::string pattern;
  std::string rationale;  // text tag, may be empty
};

struct SHwSetting {
  enum EKind : uint32_t { kInit = 1, kCpuPoints = 2, kGfxPoints = 3, kGfxPattern = 4 };
  uint32_t kind = kInit;
  int32_t pointsLimit = 0;
  std::string pattern;
  std::string section;
  std::string option;
  std::string value;
};

struct CHwDatabase {
  std::vector<SHwHazard> hazards;
  std::vector<SHwSetting> settings;
};

struct SHwMessage {
  std::u16string caption;
  std::u16string text;
};

struct SHwSettingValue {
  std::string section;
  std::string option;
  std::string value;
};

struct SHwRating {
  SBaseCpuInfo cpu;
  SHwAdapterInfo adapter;
  uint32_t cpuClockMHz = 0;
  uint32_t cpuPoints = 100;
  uint32_t gfxPoints = 100;
  std::vector<SHwMessage> messages;
  std::vector<SHwSettingValue> settings;
};

// Case-insensitive regular expression search anywhere in the text; a pattern
// that does not compile matches nothing.
bool HwPatternMatches(const std::string& pattern, const std::string& text);

// Reads the "hazards" and "settings" lists below the root element.
void ParseHardwareDatabase(const CXmlDomElement* root, CHwDatabase& database);
std::vector<SHwMessage> CheckDriverHazards(const std::vector<SHwHazard>& hazards, const SHwAdapterInfo& adapter);
std::vector<SHwSettingValue> SelectHardwareSettings(const std::vector<SHwSetting>& settings, const SHwRating& rating);
void RateHardware(const CHwDatabase& database, const SBaseCpuInfo& cpu, const SHwAdapterInfo& adapter,
                  SHwRating& rating);

// The start-up check for the adapter the display driver reports: warns about
// its driver's known hazards whenever the adapter or driver changed (or a
// check was cancelled), offers the recommended settings whenever the adapter
// changed, and stores what it saw in section "meta" of the configuration.
// False when the user chose to quit at a driver warning.
// A missing or unreadable "base/data/hwdb.xml" is logged and counts as empty.
//
// Where the platform's message box can show no dialog (no fonts, no helper
// program), a question goes to `deferred` instead, with the ones after it,
// for the game's own box once its desktop is up; without `deferred` the
// headless box answers it. A deferred question keeps its force flag set
// until it is answered, so a game that ends first asks again next time.
struct SHwDeferredQuestion {
  enum EKind { kDriverWarning, kSettings };
  EKind kind = kSettings;
  std::u16string caption;
  std::u16string text;
  // kSettings: what OK applies (empty when testcase forbids applying).
  std::vector<SHwSettingValue> settings;
  // kDriverWarning: the last warning, whose Continue clears "forcecheckdriver".
  bool lastWarning = false;
  // False when testcase says to store nothing in "meta".
  bool store = true;
};
bool CheckHardwareDatabase(const SHwAdapterInfo& adapter, std::vector<SHwDeferredQuestion>* deferred = nullptr);
// The player's answer to a deferred question (`ok`: OK, or Continue at a
// driver warning), taken as the check takes the platform box's. False when
// the game must end (a driver warning cancelled).
bool AnswerDeferredHardwareQuestion(const SHwDeferredQuestion& question, bool ok);

// Texts of the check's prompts by tag. The check runs before anything else at
// first start, when no language file may be there: a tag the lookup does not
// know gets a built-in English text (the tag itself for unknown tags).
using HwTextLookup = std::function<bool(const std::string& tag, std::u16string& text)>;
void SetHardwareTextLookup(HwTextLookup lookup);
std::u16string GetHardwareText(const std::string& tag);
