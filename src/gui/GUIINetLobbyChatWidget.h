#pragma once
// The Internet lobby's chat panel, one instance shared by every layout that
// places it, built from its control file: the chat channels with their
// occupancy, the current channel's title, its chat log and members, and the
// line being typed. Everything it shows comes from the matchmaking service's
// events; everything the player does in it becomes a request.
//
// A layout does not hold the panel itself but a slot widget that lends it
// its place: a widget has one parent and is deleted with it, and the panel
// must outlive every layout that showed it. The widget factory that made the
// slots ends the panel (DestroyInstance) at the end of the application cycle.

#include <cstdint>
#include <map>
#include <string>

#include "mtm/MtMMain.h"
#include "ui/UIWidget.h"

class CMtMMain;
class CUIEdit;
class CUIScrollView;
class CUIMouseEvent;

class CGUIINetLobbyChatWidget final : public CUIWidget, public CMtMCallbacks {
 public:
  static constexpr const char* kName = "GUIINetLobbyChatWidget";
  static constexpr const char* kControlFile = "base\\ui\\controls\\pg_lobby_chatwidget.xml";
  static constexpr const char* kLineSound = "base/sound/07_ui/ui_goto.wav";
  static constexpr uint32_t kEntryColor = 0xFFBFB6A0;

  // The shared panel, or null before the first layout asked for it.
  static CGUIINetLobbyChatWidget* GetInstance();
  // The shared panel, built on the first call.
  static CGUIINetLobbyChatWidget* Acquire();
  // Takes the panel off whatever holds it and deletes it.
  static void DestroyInstance();
  // Attaches the panel to a service (once; another while one is attached is
  // ignored), or with null detaches it.
  static void SetMatchmaking(CMtMMain* matchmaking);
  static CMtMMain* GetMatchmaking();

  ~CGUIINetLobbyChatWidget() override;

  void DetachMatchmaking();
  // Empties the log, the members and the channel's title; the channels stay.
  void Reset();
  // Sends a non-empty text and empties the edit.
  void SendChatText(const std::u16string& text);
  // The rich text of a received line: the member form with the sender's
  // name (never taken from the text), else the text itself split at its
  // first "] " when it starts with "[", else the plain form.
  static std::u16string FormatChatLine(const std::string& sender, const std::string& text);

  void OnChannelList(const std::vector<SMtMChannel>& channels) override;
  void OnChannelJoined(uint32_t result, uint32_t idLow, uint32_t idHigh,
                       const std::vector<std::string>& hostAddresses) override;
  void OnKicked(uint32_t reason) override;
  void OnChannelUserList(const std::vector<uint64_t>& users) override;
  void OnChatMessage(const std::string& sender, const std::string& text) override;

  CUIScrollView* GetChannelList() const { return m_channels; }
  CUIScrollView* GetChatLog() const { return m_chatLog; }
  CUIScrollView* GetMemberList() const { return m_members; }
  CUIEdit* GetChatEdit() const { return m_edit; }
  CUIWidget* GetChannelLabel() const { return m_channelLabel; }
  uint64_t GetCurrentChannel() const { return m_current; }

 private:
  CGUIINetLobbyChatWidget();
  struct SControl;
  explicit CGUIINetLobbyChatWidget(SControl&& control);
  void Bind();
  void OnChatEditReturn(CUIEdit* edit, const std::u16string& text);
  void OnChannelEntryClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMemberEntryDoubleClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void ClearChatLog();
  float EntryWidth(const CUIScrollView* view) const;

  CUIScrollView* m_channels = nullptr;
  CUIScrollView* m_chatLog = nullptr;
  CUIEdit* m_edit = nullptr;
  CUIWidget* m_channelLabel = nullptr;
  CUIScrollView* m_members = nullptr;
  uint64_t m_current = 0;
  std::map<uint64_t, SMtMChannel> m_channelTable;
  std::map<uint64_t, CUIWidget*> m_channelEntries;
  std::map<CUIWidget*, uint64_t> m_channelOfEntry;
  std::map<uint64_t, CUIWidget*> m_memberEntries;
  std::map<CUIWidget*, uint64_t> m_memberOfEntry;
};

// The name of the panel's slot in the lobby's layouts.
inline constexpr const char* kGUILobbyChatContainer = "lobby_chat_container_widget";
// Takes the slot named kGUILobbyChatContainer off `layout` and deletes it,
// which hands the panel back undeleted for the next layout to take.
void GUIReleaseLobbyChat(CUIWidget& layout);

// The place of the shared panel in one layout: it takes the panel over while
// it lives (sized to itself) and hands it back, undeleted, when it goes.
class CGUISharedWidgetSlot final : public CUIWidget {
 public:
  CGUISharedWidgetSlot(CUIWidget* parent, CXmlHandle& element, CUIWidget* shared);
  ~CGUISharedWidgetSlot() override;

 private:
  CUIWidget* m_shared;
};
