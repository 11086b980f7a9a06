#pragma once
// The Internet client rooms: the LAN rooms' machinery, joined through the
// host addresses the lobby channel published. A room makes the Internet
// connection when there is none and tries the host's addresses in turn
// behind a "Connecting" box (Cancel leaves), offers Retry once every address
// failed, and goes back to the lobby; losing the lobby service ends it.

#include <cstdint>

#include "pg/PGLANPrepareClient.h"
#include "pg/PGMtMListener.h"

class CUIDialog;
enum EMessageBoxResult : int32_t;

class CPGINetPrepareClient : public CPGLANPrepareClient, public CPGMtMListener {
 public:
  ~CPGINetPrepareClient() override;

  // Tries the next address when asked to, else the LAN room's update.
  void Update() override;
  // Starts the next join attempt: 1 when one was started, 0 when every
  // address failed (the failure box is then open).
  uint32_t Connect();
  void OnJoinFailed(uint32_t reason) override;
  void OnJoinSucceeded() override;
  void OnConnectingClosed(CUIDialog* dialog, EMessageBoxResult result);
  void OnConnectFailedClosed(CUIDialog* dialog, EMessageBoxResult result);
  void OnDisconnected() override;

  const SINetClientSetup& GetINetSetup() const { return m_inetSetup; }
  CUIDialog* GetBox() const { return m_box; }

 protected:
  CPGINetPrepareClient(const SINetClientSetup& setup, CPGMain* main, int32_t previousMenuId,
                       const SPGLANClientNames& names, bool coop, const char* mtmTag, const char* connectTag);
  CPGMenuBase* NewReturnMenu() override;

 private:
  void RemoveBox();
  void ShowBox(const char* textTag, int32_t buttons,
               void (CPGINetPrepareClient::*closed)(CUIDialog*, EMessageBoxResult));

  SINetClientSetup m_inetSetup;
  const char* m_connectTag;
  CUIDialog* m_box = nullptr;
  uint32_t m_nextCandidate = 0;
  bool m_connectRequested = true;
};

class CPGMenuINetCoopPrepareClient final : public CPGINetPrepareClient {
 public:
  static const SPGLANClientNames kNames;
  CPGMenuINetCoopPrepareClient(CUIWidget* desktop, const SINetClientSetup& setup, CPGMain* main,
                               int32_t previousMenuId);
  int32_t GetMenuId() const override { return kPGMenuINetCoopPrepareClient; }
};

class CPGMenuINetPvPPrepareClient final : public CPGINetPrepareClient {
 public:
  static const SPGLANClientNames kNames;
  CPGMenuINetPvPPrepareClient(CUIWidget* desktop, const SINetClientSetup& setup, CPGMain* main,
                              int32_t previousMenuId);
  int32_t GetMenuId() const override { return kPGMenuINetPvPPrepareClient; }

 protected:
  bool SavesAvatar() const override { return false; }
};
