/*
 * Builds the shared lobby chat panel and keeps two globals, the panel and the matchmaking service
 * it listens to. Acquire has to come before SetMatchmaking, which registers the panel for the
 * service's callbacks. From then on the service's events fill the channel buttons, member buttons
 * and chat log, while clicks and typed lines go back as requests. The channel and member lists
 * keep a pair of maps, id to widget and widget to id, that must change together with the widgets.
 * CGUISharedWidgetSlot lends the panel a place in a layout and takes it out again when the slot
 * dies.
 */
#include "gui/GUIINetLobbyChatWidget.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gui/GUILocalization.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UILabelExt.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScrollView.h"

namespace {

// Interface state of the running application cycle; DestroyInstance clears it.
CGUIINetLobbyChatWidget* g_lobbyChat = nullptr;
// Not owned. It is set together with the callback registration in SetMatchmaking, so a non-null
// value means the panel is registered there.
CMtMMain* g_lobbyChatMatchmaking = nullptr;

// %1% is the sender and %2% the text. Both go into markup, so they have to be escaped before they
// are filled in.
constexpr const char16_t* kLobbyChatMemberLine =
    u"<body><span style=\"color:#ffc36400\">%1%:</span><span style=\"color:#ffffffff\"> %2%</span></body>";
constexpr const char16_t* kLobbyChatPlainLine = u"<body><span style=\"color:#ffc36400\">%1%</span></body>";

// "%1%" ... "%3%" of a format text; the values are not searched again.
std::u16string LobbyChatFormat(std::u16string_view format, std::initializer_list<std::u16string> values) {
  // Copies the format once from left to right, so a channel titled "%2%" keeps that title. With
  // the format "%1% (%2%/%3%)" and the values Lobby, 3 and 50 the result is "Lobby (3/50)".
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // 99 marks "no placeholder" and is larger than any list passed here. "%0%" gives -1, which
    // becomes a huge size_t, so it fails the test below as well and is copied literally.
    const size_t n = format[i] == u'%' && i + 2 < format.size() && format[i + 2] == u'%' ? format[i + 1] - u'1' : 99;
    if (n < values.size()) {
      out += values.begin()[n];
      // Skips the digit and the closing percent sign; the loop's own increment skips the opening
      // one.
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

CUIButton* LobbyChatEntry(float width) {
  auto* entry = new CUIButton("", u"", SUIRect{0, 0, width, 18}, nullptr);
  entry->SetFontColor(CGUIINetLobbyChatWidget::kEntryColor);
  entry->SetFontByName("Small");
  return entry;
}

}  // namespace

// The control file, open while the panel is built from it; none when it is
// missing (the panel is then empty and inert, with the reason logged).
struct CGUIINetLobbyChatWidget::SControl {
  std::unique_ptr<CUILayoutFile> file;
};

// The lambda opens the control file before the widget base exists and passes it to the other
// constructor. The temporary holding it lives until that constructor is done, then the file
// closes. An exception is caught here, so a bad file leaves the widget pointers null instead of
// ending the program.
CGUIINetLobbyChatWidget::CGUIINetLobbyChatWidget() : CGUIINetLobbyChatWidget([] {
  SControl control;
  try {
    control.file = std::make_unique<CUILayoutFile>(kControlFile, false, "GUI");
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->Log(kLogError, "GUI", std::string("The lobby chat panel stays empty: ") + e.what());
  }
  return control;
}()) {}

CGUIINetLobbyChatWidget::CGUIINetLobbyChatWidget(SControl&& control)
    : CUIWidget(kName, u"", SUIRect{0, 0, 1, 1}, nullptr) {
  if (control.file) {
    // The root element of the control file is the panel's own.
    ReadXmlAttributes(control.file->Root());
    // Set again because the attributes just read may have brought another name along.
    SetName(kName);
    Bind();
  }
}

// Looks up the child widgets by name. A child that is missing or of another type gives null, which
// is logged once at the end; the methods using these pointers check them, so the remaining widgets
// keep working.
void CGUIINetLobbyChatWidget::Bind() {
  m_chatLog = dynamic_cast<CUIScrollView*>(FindChild(std::string(kChatWidgetNames[1])));
  if (m_chatLog) m_chatLog->SetLayout(new CUILayoutList(0, -1));
  m_edit = dynamic_cast<CUIEdit*>(FindChild(std::string(kChatWidgetNames[2])));
  if (m_edit) {
    m_edit->SetTextColor(kEntryColor);
    m_edit->SetSubmitDelegate(CBaseDelegateImpl2<CGUIINetLobbyChatWidget, CUIEdit*, const std::u16string&>(
        this, &CGUIINetLobbyChatWidget::OnChatEditReturn));
    m_edit->SetFontByName("Small");
  }
  m_channels = dynamic_cast<CUIScrollView*>(FindChild("channels_view"));
  if (m_channels) m_channels->SetLayout(new CUILayoutList(0, -1));
  m_channelLabel = FindChild(std::string(kChatWidgetNames[0]));
  m_members = dynamic_cast<CUIScrollView*>(FindChild(std::string(kChatWidgetNames[3])));
  if (m_members) m_members->SetLayout(new CUILayoutList(0, -1));
  if (!m_chatLog || !m_edit || !m_channels || !m_channelLabel || !m_members) {
    CDbgLogger::Instance()->Log(kLogError, "GUI", std::string(kControlFile) + ": a widget of the chat panel is missing");
  }
}

CGUIINetLobbyChatWidget::~CGUIINetLobbyChatWidget() {
  // DestroyInstance has cleared the global already; the comparison covers a panel deleted in
  // another way, such as by its parent.
  if (g_lobbyChat == this) g_lobbyChat = nullptr;
  if (g_lobbyChatMatchmaking) {
    // Without this the service would go on calling a deleted object.
    g_lobbyChatMatchmaking->RemoveCallbacks(this);
    g_lobbyChatMatchmaking = nullptr;
  }
}

CGUIINetLobbyChatWidget* CGUIINetLobbyChatWidget::GetInstance() { return g_lobbyChat; }

CGUIINetLobbyChatWidget* CGUIINetLobbyChatWidget::Acquire() {
  if (!g_lobbyChat) g_lobbyChat = new CGUIINetLobbyChatWidget();
  return g_lobbyChat;
}

// The panel leaves its parent with flag 0, which does not delete it, so that the delete below is
// the single one.
void CGUIINetLobbyChatWidget::DestroyInstance() {
  CGUIINetLobbyChatWidget* chat = g_lobbyChat;
  if (!chat) return;
  g_lobbyChat = nullptr;
  if (CUIWidget* parent = chat->GetParent()) parent->RemoveChild(chat, 0);
  delete chat;
}

void CGUIINetLobbyChatWidget::SetMatchmaking(CMtMMain* matchmaking) {
  // Null detaches through the panel when there is one, since its labels, log and registration have
  // to be cleaned up too.
  if (!matchmaking) {
    if (g_lobbyChat) {
      g_lobbyChat->DetachMatchmaking();
    } else {
      g_lobbyChatMatchmaking = nullptr;
    }
    return;
  }
  // A service offered before the panel exists is not remembered, so the call must be repeated
  // after Acquire. To change services, pass null first and then the new one.
  if (g_lobbyChatMatchmaking || !g_lobbyChat) return;
  g_lobbyChatMatchmaking = matchmaking;
  matchmaking->AddCallbacks(g_lobbyChat);
}

CMtMMain* CGUIINetLobbyChatWidget::GetMatchmaking() { return g_lobbyChatMatchmaking; }

void CGUIINetLobbyChatWidget::DetachMatchmaking() {
  if (g_lobbyChatMatchmaking) {
    g_lobbyChatMatchmaking->RemoveCallbacks(this);
    if (m_channelLabel) m_channelLabel->SetText(u"");
    m_channelTable.clear();
    ClearChatLog();
  }
  // In no channel of a service we no longer hear: the lobbies' ids are the
  // same on every connection, so entering the same one again must show it.
  m_current = 0;
  g_lobbyChatMatchmaking = nullptr;
}

void CGUIINetLobbyChatWidget::ClearChatLog() {
  if (m_chatLog) m_chatLog->RemoveAllChildren(1);
}

void CGUIINetLobbyChatWidget::Reset() {
  if (m_channels) m_channels->ClearSelection();
  ClearChatLog();
  if (m_members) m_members->RemoveAllChildren(1);
  if (m_channelLabel) m_channelLabel->SetText(u"");
  // Both maps hold pointers to the member buttons removed above and have to be emptied with them.
  m_memberEntries.clear();
  m_memberOfEntry.clear();
  if (m_current != 0 && g_lobbyChatMatchmaking) m_current = 0;
}

void CGUIINetLobbyChatWidget::SendChatText(const std::u16string& text) {
  if (text.empty()) return;
  if (g_lobbyChatMatchmaking) g_lobbyChatMatchmaking->SendChatMessage(WideToUtf8(text));
  // Cleared after sending, because the text is a reference and may belong to the edit itself.
  if (m_edit) m_edit->SetText(u"");
}

void CGUIINetLobbyChatWidget::OnChatEditReturn(CUIEdit* /*edit*/, const std::u16string& text) { SendChatText(text); }

// The view's width less 15, or 0 without a view: a view from 10 to 210 gives entries 185 wide.
float CGUIINetLobbyChatWidget::EntryWidth(const CUIScrollView* view) const {
  if (!view) return 0;
  const SUIRect& r = view->GetRect();
  return r.right - r.left - 15;
}

void CGUIINetLobbyChatWidget::OnChannelList(const std::vector<SMtMChannel>& channels) {
  if (!m_channels) return;
  std::map<uint64_t, SMtMChannel> previous;
  // The old table moves into a local one, from which the channels still listed are struck; what is
  // left has gone. With 1, 2, 3 before and 2, 3, 4 now, 4 gets a new button and 1 loses its own.
  previous.swap(m_channelTable);
  const float width = EntryWidth(m_channels);
  for (const SMtMChannel& channel : channels) {
    // Game channels belong to the lobby's list, not here.
    if (channel.Type != kMtMChannelTypeChat) continue;
    // A reference into the map, so storing the button below fills the map as well. A known channel
    // keeps its button and just gets new text.
    CUIWidget*& entry = m_channelEntries[channel.Id];
    if (!entry) {
      CUIButton* button = LobbyChatEntry(width);
      const CBaseDelegateImpl2<CGUIINetLobbyChatWidget, CUIWidget*, const CUIMouseEvent*> clicked(
          this, &CGUIINetLobbyChatWidget::OnChannelEntryClicked);
      button->SetRecord<kRecClick>(clicked);
      button->SetRecord<kRecDoubleClick>(clicked);
      m_channels->AddChild(button);
      entry = button;
      m_channelOfEntry[button] = channel.Id;
    }
    entry->SetText(LobbyChatFormat(u"%1% (%2%/%3%)", {Utf8ToWide(channel.Title), Utf8ToWide(std::to_string(channel.NumUsers)),
                                                      Utf8ToWide(std::to_string(channel.MaxUsers))}));
    m_channelTable[channel.Id] = channel;
    previous.erase(channel.Id);
  }
  for (const auto& [id, channel] : previous) {
    const auto it = m_channelEntries.find(id);
    if (it == m_channelEntries.end()) continue;
    // The reverse entry goes first, while the pointer is still valid; the next line deletes the
    // button.
    m_channelOfEntry.erase(it->second);
    m_channels->RemoveChild(it->second, 1);
    m_channelEntries.erase(it);
  }
}

void CGUIINetLobbyChatWidget::OnChannelJoined(uint32_t /*result*/, uint32_t idLow, uint32_t idHigh,
                                              const std::vector<std::string>& /*hostAddresses*/) {
  const uint64_t id = SMtMChannel::MakeId(idLow, idHigh);
  // A repeated event for the current channel ends here, so the greeting is not sent again.
  if (id == m_current) return;
  if (m_channelLabel) m_channelLabel->SetText(u"");
  SMtMChannel current;
  // Only a chat channel that the service says we are in becomes current.
  if (!g_lobbyChatMatchmaking || !g_lobbyChatMatchmaking->GetCurrentChannelData(current) ||
      current.Type != kMtMChannelTypeChat) {
    return;
  }
  // The service's record: a channel just created is in no list yet.
  if (m_channelLabel) m_channelLabel->SetText(Utf8ToWide(current.Title));
  SendChatText(GetLocalizedText("PGInetLobbyChatHereIAm"));
  g_lobbyChatMatchmaking->GetChannelUser();
  m_current = id;
}

void CGUIINetLobbyChatWidget::OnKicked(uint32_t /*reason*/) {
  if (m_channelLabel) m_channelLabel->SetText(u"");
  m_current = 0;
}

void CGUIINetLobbyChatWidget::OnChannelUserList(const std::vector<uint64_t>& users) {
  if (!m_members || !g_lobbyChatMatchmaking) return;
  const float width = EntryWidth(m_channels);
  for (const uint64_t user : users) {
    std::string name;
    // Skipped before the map is touched: operator[] would otherwise leave a null entry, which the
    // removal loop below would hand to RemoveChild.
    if (!g_lobbyChatMatchmaking->FindUserName(user, name)) continue;
    CUIWidget*& entry = m_memberEntries[user];
    if (!entry) {
      CUIButton* button = LobbyChatEntry(width);
      button->SetRecord<kRecDoubleClick>(CBaseDelegateImpl2<CGUIINetLobbyChatWidget, CUIWidget*, const CUIMouseEvent*>(
          this, &CGUIINetLobbyChatWidget::OnMemberEntryDoubleClicked));
      m_memberOfEntry[button] = user;
      m_members->AddChild(button);
      entry = button;
    }
    entry->SetText(Utf8ToWide(name));
  }
  // Drops the members who are no longer listed. With entries 5, 7, 9 and users 7, 9, 11, the entry
  // of 5 goes; erase returns the next iterator, so the loop advances just in the other branch.
  for (auto it = m_memberEntries.begin(); it != m_memberEntries.end();) {
    if (std::find(users.begin(), users.end(), it->first) != users.end()) {
      ++it;
      continue;
    }
    m_memberOfEntry.erase(it->second);
    m_members->RemoveChild(it->second, 1);
    it = m_memberEntries.erase(it);
  }
}

std::u16string CGUIINetLobbyChatWidget::FormatChatLine(const std::string& sender, const std::string& text) {
  // Escaped before the markup is put around it, so tags typed by a player are not taken as
  // formatting.
  const std::u16string escaped = EscapeRichText(Utf8ToWide(text));
  if (!sender.empty()) return LobbyChatFormat(kLobbyChatMemberLine, {EscapeRichText(Utf8ToWide(sender)), escaped});
  const size_t split = escaped.find(u"] ");
  if (!escaped.empty() && escaped.front() == u'[' && split != std::u16string::npos) {
    // For "[Ann] hi" the split is at 4: the name is the 3 characters from 1, the text starts at 6.
    // As the first character is "[", the split is at least 1 and the length cannot go below 0.
    return LobbyChatFormat(kLobbyChatMemberLine, {escaped.substr(1, split - 1), escaped.substr(split + 2)});
  }
  return LobbyChatFormat(kLobbyChatPlainLine, {escaped});
}

void CGUIINetLobbyChatWidget::OnChatMessage(const std::string& sender, const std::string& text) {
  if (!m_chatLog) return;
  const SUIRect& r = m_chatLog->GetRect();
  auto* line = new CUILabelExt("", u"", SUIRect{0, 0, r.right - r.left - 15, 18}, nullptr);
  line->SetFontByName("Small");
  line->SetText(FormatChatLine(sender, text));
  m_chatLog->AddChild(line);
  // Scrolls after the line is added, so that the end includes it.
  m_chatLog->ScrollToEnd();
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(kLineSound, 1);
}

void CGUIINetLobbyChatWidget::OnChannelEntryClicked(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const auto it = m_channelOfEntry.find(sender);
  // Clicking the current channel requests nothing. m_current is not set here but in
  // OnChannelJoined, once the service confirms the channel.
  if (it == m_channelOfEntry.end() || it->second == m_current || !g_lobbyChatMatchmaking) return;
  g_lobbyChatMatchmaking->JoinChannel(it->second, std::string());
}

void CGUIINetLobbyChatWidget::OnMemberEntryDoubleClicked(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  // The member is looked up; nothing more is done with it.
  (void)m_memberOfEntry.count(sender);
}

void GUIReleaseLobbyChat(CUIWidget& layout) {
  CUIWidget* slot = layout.FindChild(kGUILobbyChatContainer);
  if (!slot) return;
  if (CUIWidget* parent = slot->GetParent()) parent->RemoveChild(slot, 1);
}

// The shared widget must not be null. It is taken from its previous parent undeleted, then placed
// at the slot's own origin: a slot from 20 to 320 across gives it 0 to 300.
CGUISharedWidgetSlot::CGUISharedWidgetSlot(CUIWidget* parent, CXmlHandle& element, CUIWidget* shared)
    : CUIWidget(parent, element), m_shared(shared) {
  SetBackgroundColor(0);
  if (CUIWidget* previous = m_shared->GetParent()) previous->RemoveChild(m_shared, 0);
  const SUIRect& r = GetRect();
  m_shared->SetRect(SUIRect{0, 0, r.right - r.left, r.bottom - r.top}, 1);
  AddChild(m_shared);
}

CGUISharedWidgetSlot::~CGUISharedWidgetSlot() {
  // Another layout may have taken the panel over since, or it may be gone:
  // only a pointer comparison, never a look at it.
  if (IndexOfChild(m_shared) >= 0) RemoveChild(m_shared, 0);
}
