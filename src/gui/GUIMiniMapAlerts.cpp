/*
 * Keeps a list of alert places with a cursor, runs the life and alpha of the markers, and builds
 * the rich texts of the outcries; these three groups share no state. In the buffer, the Select
 * methods move the cursor, GetSelected reads the entry under it, and Add and Age can both reset
 * it. CreateMiniMapAlertMarker picks the marker class for a kind; that class's Update works out an
 * alpha from the time left and hands it to Tick, which stores it and counts down. Each text
 * builder fills a paragraph and wraps it with OutcryBody.
 */
#include "gui/GUIMiniMapAlerts.h"

#include <cmath>
#include <numbers>

#include "base/BaseFormat.h"
#include "base/StringConversion.h"
#include "gui/GUILocalization.h"
#include "res/ResLocaString.h"
#include "res/ResMain.h"

// ---- Buffer -------------------------------------------------------------------------------

void CGUIMiniMapAlertBuffer::Add(const SGUIMiniMapAlertEntry& entry) {
  m_entries.push_back(entry);
  if (m_entries.size() <= kCapacity) return;
  const size_t dropped = m_entries.size() - kCapacity;
  // With eleven entries one is dropped: a cursor of 0 pointed at it and becomes -1, while a cursor
  // of 3 stays 3.
  if (m_cursor >= 0 && static_cast<size_t>(m_cursor) < dropped) m_cursor = -1;
  m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(dropped));
}

bool CGUIMiniMapAlertBuffer::SelectNewest() {
  // An empty buffer gives -1 and false, so a cursor left from before is cleared too.
  m_cursor = m_entries.empty() ? -1 : static_cast<int32_t>(m_entries.size()) - 1;
  return m_cursor >= 0;
}

// With five entries and no cursor, repeated calls give 3, 2, 1, 0, then false with the cursor back
// at -1; the next call starts at 3 again. A single entry is reached through SelectNewest, never
// from here without a cursor.
bool CGUIMiniMapAlertBuffer::SelectOlder() {
  if (m_cursor > 0) {
    --m_cursor;
    return true;
  }
  if (m_cursor == -1 && m_entries.size() >= 2) {
    m_cursor = static_cast<int32_t>(m_entries.size()) - 2;
    return true;
  }
  m_cursor = -1;
  return false;
}

// The pointer leads into the vector, so it must not be held across Add or Age, which can move or
// remove the entries.
const SGUIMiniMapAlertEntry* CGUIMiniMapAlertBuffer::GetSelected() const {
  return m_cursor >= 0 && static_cast<size_t>(m_cursor) < m_entries.size() ? &m_entries[static_cast<size_t>(m_cursor)]
                                                                            : nullptr;
}

// The cursor keeps its number, not its entry: with five entries and the cursor at 2, losing the
// two oldest leaves it on what was entry 4.
void CGUIMiniMapAlertBuffer::Age(float seconds) {
  std::vector<SGUIMiniMapAlertEntry> kept;
  for (SGUIMiniMapAlertEntry e : m_entries) {
    e.remaining -= seconds;
    if (e.remaining > 0.0f) kept.push_back(e);
  }
  // Indices shift with the removals: a cursor past the end names nothing.
  if (m_cursor >= static_cast<int32_t>(kept.size())) m_cursor = -1;
  // Has to follow the cursor test, which needs the size of the kept list before it is moved away.
  m_entries = std::move(kept);
}

// ---- Markers ------------------------------------------------------------------------------

namespace {

// One pulse over the duration: 0 at both ends, 255 at the middle, and 180 with 0.75 of 1 second
// left. The duration must be positive. The cast goes through int32_t because turning a negative
// float directly into an unsigned type is undefined.
uint32_t SineAlpha(float remaining, float duration) {
  return static_cast<uint32_t>(static_cast<int32_t>(255.0f * std::sin(std::numbers::pi_v<float> * remaining / duration)));
}

// A straight fade from 255 to 0: with 1.5 of 3 seconds left, 127.5 is cut to 127.
uint32_t LinearAlpha(float remaining, float duration) {
  return static_cast<uint32_t>(static_cast<int32_t>(255.0f * remaining / duration));
}

class CGUIMiniMapAlertMarkerDefault : public CGUIMiniMapAlertMarker {
 public:
  CGUIMiniMapAlertMarkerDefault(uint32_t kind = 1, uint32_t colour = 0xFFFF0000, uint8_t halfSize = 50,
                                float duration = 1.0f)
      : CGUIMiniMapAlertMarker(kind, colour, halfSize, duration, duration) {}
  bool Update(float seconds) override { return Tick(SineAlpha(m_remaining, m_duration), seconds); }
};

class CGUIMiniMapAlertMarkerQuest final : public CGUIMiniMapAlertMarkerDefault {
 public:
  // The negative duration is what makes Tick restart the marker instead of ending it. The base
  // constructor copies it into the time left as well, so that is set to one full second here.
  CGUIMiniMapAlertMarkerQuest() : CGUIMiniMapAlertMarkerDefault(2, 0xFFFF0000, 10, -1.0f) { m_remaining = 1.0f; }
  // The period is given as 1 second because m_duration is only the endless mark here and cannot
  // serve as a divisor.
  bool Update(float seconds) override { return Tick(SineAlpha(m_remaining, 1.0f), seconds); }
};

class CGUIMiniMapAlertOutcry final : public CGUIMiniMapAlertMarkerDefault {
 public:
  CGUIMiniMapAlertOutcry() : CGUIMiniMapAlertMarkerDefault(4, 0xFFBE91E6, 15, 5.0f) {}
};

class CGUIMiniMapAlertMarkerQuickSelect final : public CGUIMiniMapAlertMarkerDefault {
 public:
  CGUIMiniMapAlertMarkerQuickSelect() : CGUIMiniMapAlertMarkerDefault(5, 0xFF00E600, 6, 3.0f) {}
  bool Update(float seconds) override { return Tick(LinearAlpha(m_remaining, m_duration), seconds); }
};

class CGUIMiniMapAlertDead final : public CGUIMiniMapAlertMarkerDefault {
 public:
  CGUIMiniMapAlertDead() : CGUIMiniMapAlertMarkerDefault(6, 0xFFBE91E6, 15, 5.0f) {}
  bool Update(float seconds) override { return Tick(LinearAlpha(m_remaining, m_duration), seconds); }
};

}  // namespace

CGUIMiniMapAlertMarker::CGUIMiniMapAlertMarker(uint32_t kind, uint32_t colour, uint8_t halfSize, float duration,
                                               float remaining)
    : m_kind(kind), m_halfSize(halfSize), m_colour(colour), m_duration(duration), m_remaining(remaining) {}

// Goes by the kind the marker's constructor stored, which is not always the one given to the
// factory: an attack marker stores 1 and a quest marker 2, and both get the Alert icon.
CGUIMiniMapAlertMarker::EIcon CGUIMiniMapAlertMarker::GetIcon() const {
  switch (m_kind) {
    case 4: return EIcon::Script;
    case 5: return EIcon::Selected;
    case 6: return EIcon::Dead;
    default: return EIcon::Alert;
  }
}

// The end is tested before the step is taken off, so a marker outlives the step that crosses zero
// and is reported over on the next call. With 1 second and steps of 0.4, three calls leave about
// -0.2 and the fourth returns true.
bool CGUIMiniMapAlertMarker::Tick(uint32_t alpha, float seconds) {
  m_colour = (m_colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
  if (m_remaining <= 0.0f) {
    if (m_duration > 0.0f) return true;
    // An endless marker starts a new full second; the overshoot is dropped, not carried into the
    // next pulse.
    m_remaining = 1.0f;
  }
  m_remaining -= seconds;
  return false;
}

std::unique_ptr<CGUIMiniMapAlertMarker> CreateMiniMapAlertMarker(uint32_t kind) {
  switch (kind) {
    case kGUIMiniMapAlertScript: return std::make_unique<CGUIMiniMapAlertMarkerDefault>();
    case kGUIMiniMapAlertAttack: {
      // The same look and one-second pulse as the script alert; only the sound sets it apart.
      auto marker = std::make_unique<CGUIMiniMapAlertMarkerDefault>();
      marker->SetSound("base\\sound\\07_ui\\minimap_alert_attack.wav");
      return marker;
    }
    case kGUIMiniMapAlertQuest: return std::make_unique<CGUIMiniMapAlertMarkerQuest>();
    case kGUIMiniMapAlertOutcry: return std::make_unique<CGUIMiniMapAlertOutcry>();
    case kGUIMiniMapAlertQuickSelect: return std::make_unique<CGUIMiniMapAlertMarkerQuickSelect>();
    case kGUIMiniMapAlertDead: return std::make_unique<CGUIMiniMapAlertDead>();
    default: return nullptr;
  }
}

// ---- Outcry texts -------------------------------------------------------------------------
// The paragraphs' markup stands as the outcry layer's texts always had it
// (an unclosed first style attribute, colours without their hash sign).

namespace {

// Joins by concatenation after the paragraph is formatted, so percent signs in the inserted texts
// are not read as placeholders here.
std::u16string OutcryBody(const std::u16string& paragraph) {
  return u"<body bgcolor=\"#888888\">" + paragraph + u"</body>";
}

constexpr char16_t kParagraphC[] =
    u"<p style=\"text-align:center><span style=\"color:ffffffff\">%1%</span></p>";
constexpr char16_t kParagraphE[] =
    u"<p style=\"text-align:center><span style=\"color:#ffffffff\">%1%: %2%</span></p>";

std::u16string OutcryTagLine(const char* tag) { return OutcryBody(FormatPositional(kParagraphC, {GetLocalizedText(tag)})); }

// The value may be a string or a number, as the XP text shows; the localized label goes in front
// of it.
std::u16string OutcryPair(const char* tag, CBaseFormatArg value) {
  return OutcryBody(FormatPositional(kParagraphE, {GetLocalizedText(tag), value}));
}

}  // namespace

std::u16string BuildOutcrySpeechText(const std::u16string& speaker, uint32_t colour, const std::u16string& text) {
  // The top byte of the colour is ignored, as the markup writes its own ff there. 0xFFBE91E6 gives
  // be, 91 and e6; the two-digit padding keeps a component such as 5 as 05, so the later digits
  // stay in place.
  const uint32_t r = (colour >> 16) & 0xFFu, g = (colour >> 8) & 0xFFu, b = colour & 0xFFu;
  if (!speaker.empty()) {
    return OutcryBody(FormatPositional(u"<p style=\"text-align:center><span style=\"color:#ffffba00\">%1%: </span><span "
                                       u"style=\"color:#ff%2$02x%3$02x%4$02x\">%5%</span></p>",
                                       {speaker, r, g, b, text}));
  }
  return OutcryBody(FormatPositional(
      u"<p style=\"text-align:center><span style=\"color:ff%1$02x%2$02x%3$02x\">%4%</span></p>", {r, g, b, text}));
}

std::u16string GetOutcrySpeechWords(const std::string& tag, const std::string& rawText) {
  // Asking HasInstance first lets the words fall back to the raw text when no resource data is
  // present. Tag "A1" with the text "Hello" then gives "[A1] Hello".
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  if (data && data->StringExistsDialog(tag)) return data->StringGetDialog(tag).GetText();
  return FormatPositional(u"[%1%] %2%", {AnsiToWide(tag), AnsiToWide(rawText)});
}

std::u16string BuildOutcryAvatarLevelUpText() { return OutcryTagLine("OCLvlUpAvatar"); }
std::u16string BuildOutcryHeroesLevelUpText() { return OutcryTagLine("OCLvlUpHeroes"); }
std::u16string BuildOutcryRTSLevelUpText() { return OutcryTagLine("OCLvlUpRTS"); }
std::u16string BuildOutcryQuestSolvedText(const std::u16string& quest) { return OutcryPair("OCQuestSolved", quest); }
std::u16string BuildOutcryXPText(uint32_t amount) { return OutcryPair("OCXPGained", amount); }
std::u16string BuildOutcryQuestNewText(const std::u16string& quest) { return OutcryPair("OCQuestNew", quest); }
std::u16string BuildOutcryQuestRewardText(const std::u16string& reward) { return OutcryPair("OCQuestReward", reward); }

std::u16string BuildOutcryKillCountText(const std::u16string& name, uint16_t count, uint16_t total) {
  // The localized string is itself a format that takes the name. Its result is then passed as a
  // value, so counts of 3 and 10 give the title followed by ": 3/10".
  const std::u16string title = FormatPositional(GetLocalizedText("OCQuestKillCountFmt"), {name});
  return OutcryBody(FormatPositional(
      u"<p style=\"text-align:center><span style=\"color:#ffffffff\">%1%: %2%/%3%</span></p>", {title, count, total}));
}

std::u16string BuildOutcryBindstoneText(const std::u16string& stone) {
  return OutcryBody(FormatPositional(u"<p style=\"text-align:center><span style=\"color:ffffffff\">%1% (%2%)</span></p>",
                                     {GetLocalizedText("OCBindstoneClaimed"), stone}));
}

std::u16string BuildOutcryItemText(const std::u16string& item, uint16_t count) {
  // Counts of 0 and 1 show the item alone; from 2 on the count follows in brackets, as in "(3)".
  if (count < 2) return OutcryPair("OCItemReceived", item);
  return OutcryBody(FormatPositional(
      u"<p style=\"text-align:center><span style=\"color:#ffffffff\">%1%: %2% (%3%)</span></p>",
      {GetLocalizedText("OCItemReceived"), item, count}));
}

std::u16string BuildOutcrySavegameText() {
  return OutcryBody(FormatPositional(u"<p style=\"text-align:center><span style=\"color:#ffffffff\">%1%</span></p>",
                                     {GetLocalizedText("OCSavegameSaved")}));
}

// Gives the same text as OutcryTagLine, but for a tag the caller chooses at run time.
std::u16string BuildOutcryTagText(const std::string& tag) {
  return OutcryBody(FormatPositional(kParagraphC, {GetLocalizedText(tag)}));
}
