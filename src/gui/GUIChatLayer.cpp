/*
 * Carries chat between the network session and three widgets of the layout: the edit, the output
 * view and the target label. Outgoing text starts at OpenInput, which only leaves a request;
 * Update opens the edit, and OnInputEntered passes the text to SendChatLine and closes the edit
 * again. Incoming messages go through OnMessage to AddChatLine, which appends a label and an entry
 * to m_lines, and Update later fades them. m_session turns null through Unbind, so the code that
 * sends or opens the input checks it first.
 */
#include "gui/GUIChatLayer.h"

#include <algorithm>

#include "base/BaseFormat.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/StringConversion.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIVisualWorld.h"
#include "net/NetChatMessage.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UILabelExt.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScrollView.h"

namespace {

// The first four values are alpha, red, green and blue as two hex digits each: 0xFF336699 gives
// #ff336699.
constexpr const char16_t* kLineFormat =
    u"<body><span style=\"color:#%1$02x%2$02x%3$02x%4$02x\">%5% (%6%): %7%</span></body>";
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

float Now() { return CBaseTimer::Instance()->GetTime(); }

// Channel by channel, each truncated.
uint32_t MixColour(uint32_t from, uint32_t to, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((from >> shift) & 0xFF);
    const float b = static_cast<float>((to >> shift) & 0xFF);
    // Halfway from alpha 255 to 0 the sum is 127.5, stored as 127.
    out |= static_cast<uint32_t>(a * (1.0f - t) + b * t) << shift;
  }
  return out;
}

}  // namespace

CGUIChatLayer::CGUIChatLayer(CGUIGameWidget* gameWidget, CNetJoinedSession* session, const SGameSetup& setup)
    : CGUIChatLayer(gameWidget, session, setup, CUILayoutFile(kLayout, false, "GUI")) {}

// The layout comes as a temporary of the public constructor and lives until this one returns, long
// enough for InitControls to use its path.
CGUIChatLayer::CGUIChatLayer(CGUIGameWidget* gameWidget, CNetJoinedSession* session, const SGameSetup& setup,
                             CUILayoutFile&& layout)
    : CUIScreenLayer(nullptr, layout.Root()), m_session(session), m_setup(setup), m_gameWidget(gameWidget) {
  InitControls(layout);
}

CGUIChatLayer::~CGUIChatLayer() { Unbind(); }

void CGUIChatLayer::InitControls(const CUILayoutFile& layout) {
  if (m_session) m_session->AddListener(this, kListenerTag);
  m_active = m_session ? 1 : 0;
  SetVisible(static_cast<int32_t>(m_active));
  m_edit = &UIRequireWidget<CUIEdit>(*this, layout.GetPath(), "gui_chat_edit");
  m_edit->SetEnabled(0);
  // PlayerColour looks the player up in m_setup, which the initializer list has already filled.
  CGdPlayerBase* local = m_gameWidget ? m_gameWidget->GetLocalPlayer() : nullptr;
  if (local) m_edit->SetTextColor(PlayerColour(local->GetGlobalPlayer()));
  m_edit->SetExcludedChars(u"&<>");
  m_edit->SetSubmitDelegate(
      CBaseDelegateImpl2<CGUIChatLayer, CUIEdit*, const std::u16string&>(this, &CGUIChatLayer::OnInputEntered));
  m_edit->SetRecord<kRecLostFocus>(
      CBaseDelegateImpl2<CGUIChatLayer, CUIWidget*, CUIWidget*>(this, &CGUIChatLayer::OnInputLostFocus));
  m_output = &UIRequireWidget<CUIScrollView>(*this, layout.GetPath(), "gui_chat_output_view");
  m_output->SetLayout(new CUILayoutList(0, -1));
  m_output->SetEnabled(0);
  m_output->SetVerticalBarHidden(1);
  m_output->SetHorizontalBarHidden(1);
  m_targetLabel = &UIRequireWidget(*this, layout.GetPath(), "gui_chat_output_info");
  m_targetLabel->SetVisible(0);
  m_targetLabel->SetFontColor(kWhite);
  m_targetLabel->SetFontOutlineColor(kBlack);
}

// Reached from the destructor and from both session callbacks; the null check makes the listener
// go only once and keeps a session that has ended from being touched again.
void CGUIChatLayer::Unbind() {
  if (!m_session) return;
  m_session->RemoveListener(this);
  m_session = nullptr;
}

void CGUIChatLayer::OnSessionTerminated(uint32_t /*result*/) { Unbind(); }

void CGUIChatLayer::OnSessionLeft() { Unbind(); }

void CGUIChatLayer::OpenInput(uint32_t team) {
  m_target = team ? 1 : 0;
  m_openRequest = 1;
}

bool CGUIChatLayer::IsInputOpen() const { return m_edit && m_edit->IsEnabled(); }

// Gives the same state when run twice, so a loss of focus that follows an entered line changes
// nothing more.
void CGUIChatLayer::CloseInput() {
  m_targetLabel->SetVisible(0);
  m_edit->SetEnabled(0);
  m_edit->SetText(u"");
}

void CGUIChatLayer::OnInputEntered(CUIEdit* /*edit*/, const std::u16string& text) {
  if (!m_session) return;
  if (!text.empty()) SendChatLine(text);
  CloseInput();
  ClearFocus();
}

void CGUIChatLayer::OnInputLostFocus(CUIWidget* /*widget*/, CUIWidget* /*next*/) { CloseInput(); }

void CGUIChatLayer::SendChatLine(const std::u16string& text) {
  if (!m_session) return;
  CBaseMemoryStreamOutput out;
  // The message's flag is the reverse of m_target: target 0 is sent as 1, to all, and target 1 as
  // 0.
  SChatMessage(text, m_target == 0 ? 1 : 0).Write(out);
  const CBaseMemoryStreamInput payload(out.GetData(), out.GetSize(), false);
  if (m_target == 0) {
    m_session->SendToAll(kNetChannelChat, kNetMsgChat, payload, 0);
    return;
  }
  // The session delivers to the sender too: a team's line comes back to it.
  for (const uint32_t recipient : GetTeamRecipients()) {
    m_session->SendTo(recipient, kNetChannelChat, kNetMsgChat, payload, 0);
  }
}

// Leaves team untouched when it returns false, so callers must test the result.
bool CGUIChatLayer::LocalTeam(uint8_t& team) const {
  if (CGdPlayerBase* local = m_gameWidget ? m_gameWidget->GetLocalPlayer() : nullptr) {
    team = local->GetTeam();
    return true;
  }
  // Without a running game (the tests' layers) the set-up names the team.
  const SGameSetupPlayer* own = m_session ? FindSetupPlayer(m_session->GetLocalPlayerId()) : nullptr;
  if (!own) return false;
  team = own->Team;
  return true;
}

std::set<uint32_t> CGUIChatLayer::GetTeamRecipients() const {
  std::set<uint32_t> recipients;
  uint8_t team = 0;
  if (!m_session || !LocalTeam(team)) return recipients;
  std::set<uint32_t> joined;
  for (CNetPlayer* player : m_session->GetPlayers()) {
    if (player) joined.insert(player->GetId());
  }
  // Both conditions count: with ids 3, 5 and 8 on the team and 5 no longer in the session, the
  // result is 3 and 8.
  for (const SGameSetupPlayer& player : m_setup.Players) {
    if (player.Team == team && joined.count(player.GlobalPlayer)) recipients.insert(player.GlobalPlayer);
  }
  return recipients;
}

const SGameSetupPlayer* CGUIChatLayer::FindSetupPlayer(uint32_t networkId) const {
  for (const SGameSetupPlayer& player : m_setup.Players) {
    if (player.GlobalPlayer == networkId) return &player;
  }
  return nullptr;
}

uint32_t CGUIChatLayer::PlayerColour(uint32_t networkId) const {
  const SGameSetupPlayer* player = FindSetupPlayer(networkId);
  if (!player) return kWhite;
  IGUIVisualWorld* world = m_gameWidget ? m_gameWidget->GetVisualWorld() : nullptr;
  // The alpha is forced to 255, because the fade starts from this colour.
  return (world ? world->GetTeamColor(player->Color) : kWhite) | 0xFF000000u;
}

std::u16string CGUIChatLayer::BuildChatText(const std::u16string& name, const std::u16string& message,
                                            uint32_t toAll, uint32_t colour) const {
  // Peers' names and lines are text, never markup.
  return FormatPositional(kLineFormat, {colour >> 24, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                                        EscapeRichText(name),
                                        GetLocalizedText(toAll ? "ChatTargetAll" : "ChatTargetTeam"),
                                        EscapeRichText(message)});
}

void CGUIChatLayer::OnMessage(uint32_t senderId, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelChat || msg.GetKind() != kNetMsgChat) return;
  const SGameSetupPlayer* sender = FindSetupPlayer(senderId);
  const std::u16string name = sender ? Utf8ToWide(sender->Name) : std::u16string();
  // A negative maximum from the edit sets no bound here, so the payload size takes its place.
  const int32_t editMax = m_edit->GetMaxLength();
  const uint32_t maxLength = editMax >= 0 ? static_cast<uint32_t>(editMax) : CNetMsg::kMaxPayload;
  SChatMessage line;
  if (!NetReadChatLine(senderId, name, msg, maxLength, line, m_dropLog)) return;
  AddChatLine(senderId, line.ToAll, line.GetText());
}

void CGUIChatLayer::AddChatLine(uint32_t senderId, uint32_t toAll, const std::u16string& message) {
  auto* label = new CUILabelExt("gui_chat_entry", u"", SUIRect{0, 0, 280, 20}, nullptr);
  label->SetFontOutlineColor(kBlack);
  SGUIChatLine line;
  line.label = label;
  line.arrival = Now();
  line.colour = PlayerColour(senderId);
  // The same colour with alpha 0, so the fade changes only the transparency: 0xFF336699 goes to
  // 0x00336699.
  line.fadedColour = line.colour & 0x00FFFFFFu;
  const SGameSetupPlayer* sender = FindSetupPlayer(senderId);
  line.name = sender ? Utf8ToWide(sender->Name) : std::u16string();
  line.message = message;
  line.toAll = toAll ? 1 : 0;
  const std::u16string text = BuildChatText(line.name, message, line.toAll, line.colour);
  label->SetText(text);
  if (CGUIMessageLog* log = m_gameWidget ? m_gameWidget->GetMessageLog() : nullptr) log->AddMessage(kMessageLogKind, text);
  m_lines.push_back(line);
  m_output->AddChild(label);
  // Update writes through the label of each entry, so a label and its entry must go together,
  // oldest first.
  while (m_lines.size() > kMaxLines) {
    m_output->RemoveChild(m_lines.front().label, 1);
    m_lines.erase(m_lines.begin());
  }
  m_output->ScrollToEnd();
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(kLineSound, 1);
}

void CGUIChatLayer::Update() {
  if (m_openRequest && m_session) {
    m_targetLabel->SetText(GetLocalizedText(m_target == 1 ? "ChatTargetTeam" : "ChatTargetAll"));
    m_targetLabel->SetVisible(1);
    m_edit->SetEnabled(1);
    FocusChild(m_edit);
  }
  // Cleared even without a session, so a request does not wait for a later one.
  m_openRequest = 0;
  const float now = Now();
  for (SGUIChatLine& line : m_lines) {
    // fadeStart 0 means not fading yet. The fade starts at the first update after the 30 seconds:
    // a line from 100.0 that is next updated at 130.5 has t = 0.5 at 133.0 and t = 1 from 135.5
    // on.
    if (now - line.arrival >= kFadeAfter && line.fadeStart == 0.0f) line.fadeStart = now;
    if (line.fadeStart == 0.0f) continue;
    const float t = std::clamp((now - line.fadeStart) / kFadeSeconds, 0.0f, 1.0f);
    const uint32_t shown = MixColour(line.colour, line.fadedColour, t);
    line.label->SetFontOutlineColor(shown & 0xFF000000u);
    // The colour is part of the markup, so each step needs the whole text again; a line that is
    // fully faded stays in m_lines until newer ones push it out.
    line.label->SetText(BuildChatText(line.name, line.message, line.toAll, shown));
  }
  CUIScreenLayer::Update();
}
