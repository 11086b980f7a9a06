#pragma once
// The Internet host rooms: the LAN rooms' machinery, with the game announced
// in a lobby channel of the matchmaking service. A room makes the Internet
// connection when there is none, hosts the session, publishes the host's
// addresses in the channel (the clients connect through them), keeps the
// channel's member limit at the places humans may take, closes the channel
// when the game starts, and leaves channel, session and connection on Back
// or when the service is lost.

#include <cstdint>

#include "pg/PGCoopPrepareHost.h"
#include "pg/PGMtMListener.h"
#include "pg/PGPvPPrepareHost.h"

// What both Internet rooms add to their LAN room's machinery; `Room` is the
// versus or cooperative host room.
template <class Room>
class CPGINetPrepareHost : public Room, public CPGMtMListener {
 public:
  ~CPGINetPrepareHost() override;

  // Leaves the lobby channel, closes the session, ends the connection and
  // goes back to the set-up menu.
  void Back() override;
  void OnDisconnected() override;
  void PublishHumanPlaces() override;
  void OnHostedGameStarting() override;

  // The connection's addresses into the channel's description ("natresolvedip").
  void PublishAddresses();

 protected:
  template <class Names>
  CPGINetPrepareHost(CUIWidget* desktop, const SPGHostSetup& setup, CPGMain* main, int32_t previousMenuId,
                     const Names& names, uint8_t gameMode, const char* mtmTag);
  void LeaveAfterGame() override;

 private:
  uint8_t m_gameMode;
};

class CPGMenuINetPvPPrepareHost final : public CPGINetPrepareHost<CPGPvPPrepareHost> {
 public:
  static const SPGPvPHostNames kNames;
  // Throws when the session cannot be hosted (the set-up menu stays).
  CPGMenuINetPvPPrepareHost(CUIWidget* desktop, const SPGHostSetup& setup, CPGMain* main, int32_t previousMenuId);
  int32_t GetMenuId() const override { return kPGMenuINetPvPPrepareHost; }
};

class CPGMenuINetCoopPrepareHost final : public CPGINetPrepareHost<CPGCoopPrepareHost> {
 public:
  static const SPGCoopHostNames kNames;
  // Throws when the session cannot be hosted (the set-up menu stays).
  CPGMenuINetCoopPrepareHost(CUIWidget* desktop, const SPGHostSetup& setup, CPGMain* main, int32_t previousMenuId);
  int32_t GetMenuId() const override { return kPGMenuINetCoopPrepareHost; }
};
