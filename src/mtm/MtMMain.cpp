/*
 * Holds the parts of the matchmaking interface that do not depend on a protocol: result texts, the
 * callback list, delivery of queued events and the service settings. Events wait in m_posted until
 * DeliverPosted hands them over, and callbacks may change the list or post more events while that
 * runs.
 */
#include "mtm/MtMMain.h"

#include <algorithm>

#include "base/Config.h"

// Returns string literals, so the caller frees nothing. Code 14 has no text of its own and gives
// "Unknown".
const char* MtMResultText(uint32_t code) {
  switch (code) {
    case 0: return "Ok";
    case 1: return "Failed";
    case 2: return "Connection failed";
    case 3: return "Invalid server address";
    case 4: return "Already connected";
    case 5: return "Timeout";
    case 6: return "Connection resetted";
    case 7: return "Invalid username";
    case 8: return "Invalid password";
    case 9: return "Username already exists";
    case 10: return "User already logged in";
    case 11: return "Account disabled";
    case 12: return "Account expired";
    case 13: return "Service unavailable";
    case 15: return "Script error (server)";
    case 16: return "Invalid parameter";
    case 17: return "Joining channel failed";
    case 18: return "Already in channel";
    default: return "Unknown";
  }
}

// A null pointer or one already listed is ignored. The list does not own its callbacks, so each
// must be removed before it is destroyed.
void CMtMMain::AddCallbacks(CMtMCallbacks* callbacks) {
  if (callbacks && std::find(m_callbacks.begin(), m_callbacks.end(), callbacks) == m_callbacks.end())
    m_callbacks.push_back(callbacks);
}

void CMtMMain::RemoveCallbacks(CMtMCallbacks* callbacks) {
  m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callbacks), m_callbacks.end());
}

void CMtMMain::DeliverPosted() {
  std::vector<std::function<void(CMtMCallbacks&)>> events;
  // The swap empties the queue first, so a callback that posts does not grow the vector being
  // walked.
  events.swap(m_posted);
  const std::vector<CMtMCallbacks*> callbacks = m_callbacks;
  for (const auto& event : events) {
    for (CMtMCallbacks* c : callbacks) {
      // The copy may hold a pointer whose owner has since removed it; looking it up in the live
      // list before each call avoids touching a destroyed object.
      if (std::find(m_callbacks.begin(), m_callbacks.end(), c) != m_callbacks.end()) event(*c);
    }
  }
}

SMtMServiceParams SMtMServiceParams::FromConfig() {
  // Settings, not built in: a service moves, and its key is not ours to publish.
  CConfig* config = CConfig::Instance();
  SMtMServiceParams p;
  p.host = config->GetString("pregame", "mtm_host", "");
  const uint32_t port = config->GetUInt("pregame", "mtm_port", 30140);
  // A port outside 1 to 65535 falls back to the default instead of being truncated: 65537 would
  // otherwise become 1.
  p.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : uint16_t{30140};
  p.accessKey = config->GetString("pregame", "mtm_access_key", "kq4tz");
  p.tls = config->GetUInt("pregame", "mtm_tls", 1) != 0;
  p.tlsCaFile = config->GetString("pregame", "mtm_tls_ca_file", "");
  p.tlsPinSha256 = config->GetString("pregame", "mtm_tls_pin_sha256", "");
  p.onlineName = config->GetString("pregame", "mtm_online_name", "");
  return p;
}
