/*
 * Hands the turn from chain to chain in a single list whose front is the running one. Most orders
 * change the list first and then tell the front chain to end, because that call can come straight
 * back into OnJobChainFinished, which removes the chain and continues the next in line. The
 * successor must therefore be in place beforehand. Pushing works the other way round: the front is
 * interrupted, stays in the list and is resumed when the pushed chain is done.
 */
#include "gd/job/GdJobManager.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobFactory.h"

namespace {
// The smallest chain record: type, version, flags, cancel flag, interrupt
// step, job count and follower flag.
constexpr uint64_t kMinChainBytes = 1 + 1 + 2 + 4 + 4 + 2 + 1;
}  // namespace

CGdJobManager::CGdJobManager(CGdFigure* owner) : m_owner(owner) {}

CGdJobManager::~CGdJobManager() {
  // Set before the first Cancel, so that a chain finishing below neither starts a successor nor
  // brings in a new idle chain.
  m_closing = true;
  DropQueuedJobChains();
  while (!m_chains.empty()) {
    m_chains.front()->Cancel();
    // Cancel may already have removed the chain through OnJobChainFinished, and front() on an
    // empty list is undefined.
    if (m_chains.empty()) break;
    std::unique_ptr<CGdJobChain> gone = std::move(m_chains.front());
    m_chains.erase(m_chains.begin());
  }
}

// Compares addresses without looking into the chain, so it also works for a pointer that is no
// longer in the list.
ptrdiff_t CGdJobManager::IndexOf(const CGdJobChain* chain) const {
  for (size_t i = 0; i < m_chains.size(); ++i) {
    if (m_chains[i].get() == chain) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

// From A, B, C with new order D, the list becomes A, D; A is told to end, and D starts once A has
// finished.
void CGdJobManager::SetNextJobChain(std::unique_ptr<CGdJobChain> chain, bool force) {
  DropQueuedJobChains();
  m_chains.push_back(std::move(chain));
  if (m_chains.size() < 2) return;
  CGdJobChain* current = m_chains.front().get();
  if (force) {
    current->Cancel();
  } else {
    current->RequestEnd();
  }
}

void CGdJobManager::PushJobChain(std::unique_ptr<CGdJobChain> chain) {
  if (!m_chains.empty()) m_chains.front()->Interrupt();
  // Kept because the move empties the parameter. The chain is in the list before it starts, so a
  // finish reported from within Start finds it.
  CGdJobChain* pushed = chain.get();
  m_chains.insert(m_chains.begin(), std::move(chain));
  pushed->Start(this);
}

void CGdJobManager::AppendJobChain(std::unique_ptr<CGdJobChain> chain) { m_chains.push_back(std::move(chain)); }

void CGdJobManager::InsertBehindCurrent(std::unique_ptr<CGdJobChain> chain) {
  if (m_chains.empty()) {
    m_chains.push_back(std::move(chain));
  } else {
    m_chains.insert(m_chains.begin() + 1, std::move(chain));
  }
}

void CGdJobManager::InsertNextJobChain(std::unique_ptr<CGdJobChain> chain) { InsertBehindCurrent(std::move(chain)); }

void CGdJobManager::InsertJobChainAndCancel(std::unique_ptr<CGdJobChain> chain) {
  // Must be read before the insertion: in an empty list the new chain becomes the front and would
  // otherwise cancel itself.
  const bool hadCurrent = !m_chains.empty();
  InsertBehindCurrent(std::move(chain));
  if (hadCurrent) m_chains.front()->Cancel();
}

void CGdJobManager::RequestEndCurrentJobChain() {
  if (!m_chains.empty()) m_chains.front()->RequestEnd();
}

// Deletes the waiting chains without cancelling them; the front is not touched. Each is taken out
// of the list before it is destroyed.
void CGdJobManager::DropQueuedJobChains() {
  while (m_chains.size() >= 2) {
    std::unique_ptr<CGdJobChain> gone = std::move(m_chains[1]);
    m_chains.erase(m_chains.begin() + 1);
  }
}

void CGdJobManager::AbortJobChains() {
  // The queue goes first, else the aborted chain's end would start the next waiting order.
  DropQueuedJobChains();
  if (!m_chains.empty()) m_chains.front()->Abort();
}

void CGdJobManager::OnJobChainFinished(uint32_t /*result*/, CGdJobChain* chain) {
  const ptrdiff_t index = IndexOf(chain);
  if (index < 0) return;
  // A chain that cancels its own job when it is interrupted finishes while
  // it still stands in front: it stays, to be resumed.
  if (index == 0 && chain->HasFlag(CGdJobChain::kFlagInterrupted)) return;
  {
    // The chain is deleted at the end of this block, while the call that reported its end is still
    // running; that caller must not use its members afterwards.
    std::unique_ptr<CGdJobChain> gone = std::move(m_chains[static_cast<size_t>(index)]);
    m_chains.erase(m_chains.begin() + index);
  }
  // A chain that ends further back just leaves the list, and the front runs on undisturbed.
  if (index != 0 || m_closing) return;
  if (m_chains.empty()) {
    const GdIdleChainCreator create = GdGetPlugins().createIdleChain;
    if (!create || !m_owner) return;
    m_chains.push_back(create(*m_owner));
  }
  ContinueFront();
}

void CGdJobManager::ContinueFront() {
  CGdJobChain* front = m_chains.front().get();
  // An interrupted chain has started before and is resumed; a queued or new idle one is started.
  // The list must not be empty here.
  if (front->HasFlag(CGdJobChain::kFlagStarted)) {
    front->Resume();
  } else {
    front->Start(this);
  }
}

void CGdJobManager::EnsureChain() {
  if (!m_chains.empty() || !m_owner) return;
  const GdIdleChainCreator create = GdGetPlugins().createIdleChain;
  if (!create) return;
  m_chains.push_back(create(*m_owner));
  m_chains.front()->Start(this);
}

bool CGdJobManager::IsAttacking() const {
  // Looks at the front chain alone; a waiting attack does not count.
  const CGdJobChain* current = GetCurrentJobChain();
  if (!current) return false;
  switch (current->GetType()) {
    case kGdJobChainAttackMelee:
    case kGdJobChainAttackRanged:
    case kGdJobChainCastSpell:
    case kGdJobChainRod:
      return true;
    default:
      return false;
  }
}

void CGdJobManager::GetJobChainTypes(std::vector<uint32_t>& types) const {
  for (const auto& chain : m_chains) types.push_back(chain->GetType());
}

void CGdJobManager::WriteCrc(CBaseStreamOutput& out) {
  for (const auto& chain : m_chains) chain->WriteCrc(out);
}

void CGdJobManager::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_chains.size()));
  for (const auto& chain : m_chains) chain->Save(out, mode, save);
}

void CGdJobManager::Load(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // The chains of another version would be read as the figure's next fields.
  if (version != kVersion) {
    throw std::runtime_error("CGdJobManager::Load: savegame: unhandled version! (Version: " +
                             std::to_string(version) + ")\n");
  }
  const uint16_t count = StreamRead<uint16_t>(in);
  // The smallest record is 15 bytes, so a count of 100 needs at least 1500 bytes left. A count
  // that cannot fit is refused before any memory is reserved.
  StreamCheckRemaining(in, count * kMinChainBytes);
  m_chains.reserve(m_chains.size() + count);
  for (uint16_t i = 0; i < count; ++i) {
    m_chains.emplace_back(CreateJobChainFromStream(m_owner, in, mode, load));
  }
}

void CGdJobManager::Dump(CBaseStreamTextOutput& out) {
  out.Write("# CGdJobManager #\n");
  GdDumpLine(out, "vJobChain size", static_cast<uint32_t>(static_cast<uint16_t>(m_chains.size())));
  for (const auto& chain : m_chains) chain->Dump(out);
  GdDumpLine(out, "Owner: id, category",
             m_owner ? std::to_string(m_owner->GetId()) + ", " + std::to_string(m_owner->GetCategory()) : "0, 0");
  out.Write("# \\CGdJobManager #\n");
}
