#include "net/NetEnumeratedSessionDPlay.h"

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "net/NetJoinPendingSessionDPlay.h"

// The session's name is the host's text, shown in the browser's row: it
// drops what a chat line drops.
CNetEnumeratedSessionDPlay::CNetEnumeratedSessionDPlay(CNetConnectionDPlay* connection, const SNetAddress& hostAddress,
                                                       const SNetAddress& deviceAddress, const SNetAppDesc& desc)
    : m_connection(connection),
      m_hostAddress(hostAddress),
      m_deviceAddress(deviceAddress),
      m_instance(desc.instance),
      m_name(WideDropDisplayControls(desc.sessionName)),
      m_passwordFlag(desc.flags & kNetSessionRequirePassword),
      m_maxPlayers(desc.maxPlayers),
      m_currentPlayers(desc.currentPlayers),
      m_applicationData(desc.reservedData) {}

CNetJoinPendingSession* CNetEnumeratedSessionDPlay::Join(const std::u16string& password,
                                                         const CBaseMemoryStreamInput& connectData, bool internet) {
  // The connection takes the join over in its JoinSession.
  return new CNetJoinPendingSessionDPlay(m_connection, password, connectData, m_hostAddress, m_deviceAddress,
                                         internet);
}

void CNetEnumeratedSessionDPlay::GetApplicationData(CBaseStreamOutput& out) const {
  if (!m_applicationData.empty()) out.Write(m_applicationData.data(), uint32_t(m_applicationData.size()));
}
