/*
 * Builds and advances trees of animation nodes. Each node mixes an outgoing element (m_out) and an
 * incoming one (m_in) into m_top, using three element slots stored inside the node. Play,
 * SetTwoClips, Blend and the speech setters wire the elements and fill the timing records; Update
 * then adds the time passed, writes phases and weights into the elements and removes finished
 * cross-fades. Elements may point into the slots of other nodes, so a node about to be reused must
 * first be cut out of the others, which Forget does.
 */
#include "vis/anim/VisAnimationNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dsp/sk/SkAnimation.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"

namespace {

// Draws and the clock come from the rooms of the system that owns the node.
SVisRoomContext OwnerRooms(const CVisAnimationSystem* owner) {
  return owner ? owner->GetRoomContext() : SVisRoomContext{};
}
const CVisTime* AnimationOwnerClock(const CVisAnimationSystem* owner) { return VisTimeOf(OwnerRooms(owner)); }

float ClipLength(const CSkAnimation* clip) { return clip ? clip->GetLength() : 0.0f; }

// A record of the given mode and length that keeps the rest of `r`.
SVisAnimationPlay Derived(const SVisAnimationPlay& r, uint32_t mode, float length, bool withVariants) {
  SVisAnimationPlay out = r;
  out.mode = mode;
  out.length = length;
  out.offset = 0.0f;
  if (!withVariants) out.variants = nullptr;
  return out;
}


}  // namespace

void VisMakeSampler(SSkAnimNode& e, const CSkAnimation* clip) {
  e = SSkAnimNode();
  e.kind = kVisElementSampler;
  e.clip = clip;
}

// Keeps the element's parameter and clip; without a child the element becomes empty.
void VisMakeSingle(SSkAnimNode& e, SSkAnimNode* child) {
  e.kind = child ? kVisElementSingle : kVisElementEmpty;
  e.left = child;
  e.right = nullptr;
}

// Parameter 0 shows a alone and 1 shows b alone. With one side missing the other becomes a single
// child, and with both missing the element is empty.
void VisMakeBlend(SSkAnimNode& e, SSkAnimNode* a, SSkAnimNode* b) {
  if (a && b) {
    e.kind = kVisElementBlend;
    e.left = a;
    e.right = b;
    e.parameter = 0.0f;
    return;
  }
  VisMakeSingle(e, a ? a : b);
}

void VisMakeSpeech(SSkAnimNode& e, const CSkAnimation* clip, const CSkAnimation* speechClip) {
  e = SSkAnimNode();
  e.kind = clip ? kVisElementSpeech : kVisElementEmpty;
  e.clip = clip;
  e.secondClip = speechClip;
}

// Without a clock time stands at 0, so Update adds nothing to m_elapsed.
double CVisAnimationNode::Now() const {
  const CVisTime* time = AnimationOwnerClock(m_owner);
  return time ? time->GetTime() : 0.0;
}

double CVisAnimationNode::StepNow() const {
  const CVisTime* time = AnimationOwnerClock(m_owner);
  return time ? time->GetStepTime() : 0.0;
}

CVisAnimationNode::CVisAnimationNode(CVisAnimationSystem* owner) : m_owner(owner) {
  m_inSlot.kind = m_outSlot.kind = m_topSlot.kind = kVisElementEmpty;
}

// Slots and records keep their old contents; with the element pointers null they are not read.
// Taking the time here keeps the first Update from adding the time since the node's last use.
void CVisAnimationNode::Reset(CVisAnimationNode* left) {
  m_in = m_out = m_top = nullptr;
  m_inOffset = 0.0f;
  m_lastTime = Now();
  m_fixedWeight = 0;
  m_changed = 0;
  m_right = nullptr;
  m_elapsed = 0.0;
  m_left = left;
}

// Starts a clip and returns the node that now heads the tree, which the caller must go on with. If
// this node already plays something and has an owner, a pool node takes the clip and fades over
// from this one.
CVisAnimationNode* CVisAnimationNode::Play(const CSkAnimation* clip, const SVisAnimationPlay& r, uint32_t restart) {
  m_changed = 1;
  CVisAnimationNode* node = this;
  if ((m_in || m_out) && m_owner) {
    node = m_owner->NextPoolNode();
    // Detaching comes first because the slots are about to be refilled, and an element still
    // pointing at them would show the new clip.
    m_owner->DetachNode(node);
    node->Reset(this);
    node->m_changed = 1;
    restart = 1;
  }
  const float duration = ClipLength(clip);
  if (!node->m_left) {
    // Time runs from now, not from the node's last use.
    node->m_elapsed = 0.0;
    node->m_lastTime = Now();
    if (restart && r.mode == kVisPlayLoop) {
      // A first loop starts at a random hundredth within the clip; one
      // shorter than a hundredth starts at 0.
      const uint32_t hundredths = duration > 0.0f ? static_cast<uint32_t>(std::min(duration * 100.0f, 4.0e9f)) : 0u;
      // No random number is drawn for a clip too short to need one.
      const uint32_t draw = hundredths > 0 ? VisAnimationDraw(OwnerRooms(m_owner)) : 0u;
      // A clip of 2.5 s has 250 hundredths; a draw of 1234 leaves 234 and starts it at 2.34 s.
      if (hundredths > 0) node->m_elapsed = static_cast<double>(draw % hundredths) * 0.01;
    }
    node->m_inRecord = Derived(r, r.mode, duration, true);
    node->m_weight = Derived(r, r.mode, duration, false);
    VisMakeSampler(node->m_inSlot, clip);
    node->m_in = &node->m_inSlot;
    VisMakeSingle(node->m_topSlot, node->m_in);
    node->m_top = &node->m_topSlot;
  } else {
    CVisAnimationNode* left = node->m_left;
    // Here r.length is the fade time, while the clip runs at its own duration. With 0.5 s the
    // weight reaches 0.4 after 0.2 s.
    node->m_weight = Derived(r, kVisPlayOnce, r.length, false);
    node->m_outRecord = left->m_weight;
    // Points into the left node instead of copying, so the old animation keeps moving during the
    // fade as that node is updated.
    node->m_out = left->m_top;
    VisMakeSampler(node->m_inSlot, clip);
    node->m_in = &node->m_inSlot;
    node->m_inRecord = Derived(r, r.mode, duration, true);
    VisMakeBlend(node->m_topSlot, node->m_out, node->m_in);
    node->m_top = &node->m_topSlot;
  }
  return node;
}

void CVisAnimationNode::SetTwoClips(const CSkAnimation* clip1, const CSkAnimation* clip2, const SVisAnimationPlay& r) {
  m_elapsed = 0.0;
  const float duration = ClipLength(clip1);
  // Both run at clip 1's length, so that the two clips keep one phase.
  m_outRecord = Derived(r, r.mode, duration, true);
  VisMakeSampler(m_outSlot, clip1);
  m_out = &m_outSlot;
  m_inRecord = m_outRecord;
  if (clip2) {
    VisMakeSampler(m_inSlot, clip2);
  } else {
    // An empty element still counts as a side, so the top becomes a blend and not a single child.
    m_inSlot = SSkAnimNode();
    m_inSlot.kind = kVisElementEmpty;
  }
  m_in = &m_inSlot;
  m_weight = Derived(r, kVisPlayOnce, r.length, false);
  VisMakeBlend(m_topSlot, m_out, m_in);
  m_top = &m_topSlot;
}

// Fades between two existing trees. Their own nodes keep driving the elements; this node computes
// just the weight, which with a blendTime of 0.4 s stands at 0.25 after 0.1 s. A missing tree
// gives a null side, and the top shrinks to the other.
void CVisAnimationNode::Blend(CVisAnimationNode* from, CVisAnimationNode* to, float blendTime) {
  m_fixedWeight = 0;
  m_changed = 1;
  m_inOffset = 0.0f;
  m_lastTime = Now();
  m_elapsed = 0.0;
  m_outRecord = from ? from->m_weight : SVisAnimationPlay();
  m_inRecord = to ? to->m_weight : SVisAnimationPlay();
  m_out = from ? from->GetTreeElement() : nullptr;
  m_in = to ? to->GetTreeElement() : nullptr;
  VisMakeBlend(m_topSlot, m_out, m_in);
  m_top = &m_topSlot;
  m_left = from;
  m_right = to;
  m_weight = SVisAnimationPlay();
  m_weight.mode = kVisPlayOnce;
  m_weight.length = blendTime;
}

void CVisAnimationNode::SetSpeechEyes(const CSkAnimation* speech, const CSkAnimation* eyebrow,
                                      const CSkAnimation* blink) {
  VisMakeSpeech(m_outSlot, eyebrow, speech);
  m_out = &m_outSlot;
  VisMakeSampler(m_inSlot, blink);
  m_in = &m_inSlot;
  m_outRecord = SVisAnimationPlay();
  m_outRecord.mode = kVisPlayOnce;
  m_outRecord.length = ClipLength(speech);
  m_inRecord = SVisAnimationPlay();
  m_inRecord.mode = kVisPlayOnce;
  m_inRecord.length = ClipLength(blink);
  m_fixedWeight = 1;
  VisMakeBlend(m_topSlot, m_out, m_in);
  m_top = &m_topSlot;
  m_left = m_right = nullptr;
  // Held mode stops Update from ending the blend or computing its weight.
  m_weight.mode = kVisPlayHeld;
}

// The eyes node must be set up first, because its top element is taken over here as the incoming
// side. Keeping it in m_right lets Update advance it.
void CVisAnimationNode::SetSpeechMouth(const CSkAnimation* speech, const CSkAnimation* mouth,
                                       CVisAnimationNode* eyes) {
  VisMakeSpeech(m_outSlot, mouth, speech);
  m_out = &m_outSlot;
  m_in = eyes ? eyes->m_top : nullptr;
  m_outRecord = SVisAnimationPlay();
  m_outRecord.mode = kVisPlayOnce;
  m_outRecord.length = ClipLength(speech);
  m_inRecord = eyes ? eyes->m_weight : SVisAnimationPlay();
  m_fixedWeight = 1;
  VisMakeBlend(m_topSlot, m_out, m_in);
  m_top = &m_topSlot;
  m_left = nullptr;
  m_right = eyes;
  m_weight.mode = kVisPlayHeld;
}

void CVisAnimationNode::SetMain(CVisAnimationNode* main) {
  if (main) {
    // VisMakeBlend sets the parameter to 0, so the weight has to be set after it.
    VisMakeBlend(m_topSlot, main->GetTreeElement(), m_in);
    m_top = &m_topSlot;
    // The facial layer overrides the bones it animates.
    SetTopWeight(1.0f);
  }
  m_left = main;
  m_out = nullptr;
}

// Returns a position from 0 to 1 for a clip or a fade. The mode picks the source: distance, step
// time or elapsed time. The record is not const because a new variant changes its length and
// offset.
float CVisAnimationNode::ComputePhase(SVisAnimationPlay& r, double t, float d, SSkAnimNode* element) {
  if (r.mode == kVisPlayDistance) {
    // A stride of 0 has no cycle: phase 0.
    if (r.stride == 0.0f) return 0.0f;
    // With d 5.2 and a stride of 2 the quotient is 2.6 and the phase 0.6. Taking the floor keeps
    // backward movement in range: -0.25 becomes 0.75.
    const float phi = d / r.stride;
    if (!std::isfinite(phi)) return 0.0f;
    return phi - std::floor(phi);
  }
  if (r.mode == kVisPlayStepRange) {
    const double now = StepNow();
    // From 10 to 14, a step time of 11 gives 0.25. A range without extent jumps from 0 to 1 at its
    // end.
    const double span = r.endStep - r.startStep;
    if (!(span > 0.0)) return now >= r.endStep ? 1.0f : 0.0f;
    return static_cast<float>(std::clamp((now - r.startStep) / span, 0.0, 1.0));
  }
  float phi;
  if (!(r.length > 0.0f)) {
    // A clip without length: at its end once, at its start in a loop.
    phi = r.mode == kVisPlayOnce ? 1.0f : 0.0f;
  } else {
    // With offset 0.5, t 3 and length 2 the result is 1.75: playing once stops at 1, a loop goes
    // on at 0.75.
    phi = static_cast<float>((static_cast<double>(r.offset) + t) / r.length);
    if (r.mode == kVisPlayOnce)
      phi = std::min(phi, 1.0f);
    else
      phi -= std::floor(phi);
  }
  if (r.variants && r.mode == kVisPlayLoop) {
    // A phase lower than the last one, such as 0.03 after 0.98, marks the wrap.
    if (m_lastPhase > phi) {
      // The loop wrapped: a new variant goes on at the same phase.
      const uint32_t draw = VisAnimationDraw(OwnerRooms(m_owner));
      SVisAnimationVariantEntry* entry = CVisAnimationSet::PickFrom(*r.variants, draw % 100);
      const CVisAnimationSet* set = m_owner ? m_owner->GetAnimationSet() : nullptr;
      const CSkAnimation* clip =
          entry ? (set ? set->GetVariantAnimation(entry->variant) : entry->variant.animation) : nullptr;
      // Without a clip to switch to, the present one simply loops on.
      if (clip && element) {
        element->clip = clip;
        r.length = clip->GetLength();
        // Solves the phase formula for the offset. With a new length of 4, phase 0.1, 10 s elapsed
        // and m_inOffset 0 it gives -9.6, and (-9.6 + 10) / 4 is 0.1 again.
        r.offset = static_cast<float>(r.length * phi - m_elapsed - m_inOffset);
        if (m_owner) m_owner->OnVariantChanged(this, entry->variant);
        m_changed = 1;
      }
    }
    m_lastPhase = phi;
  }
  return phi;
}

// Advances this node, then its children, and returns true when the tree or a clip has changed.
// While sync is non-zero, the first distance-driven clip computes its phase, stores it in
// syncPhase and clears sync; later ones copy that phase, so their strides stay together.
bool CVisAnimationNode::Update(float d, uint32_t& sync, float& syncPhase) {
  const double now = Now();
  m_elapsed += now - m_lastTime;
  bool changed = false;
  // Requiring a blend makes this run once per fade. m_elapsed is not reset, so the incoming clip
  // goes on without a jump.
  if (m_weight.mode != kVisPlayHeld && m_elapsed >= m_weight.length && m_in && m_top &&
      m_top->kind == kVisElementBlend) {
    // The cross-fade is over: the old subtree goes.
    VisMakeSingle(m_topSlot, m_in);
    m_top = &m_topSlot;
    // From here the weight record describes the remaining clip, since a later Play or Blend copies
    // it as the record of its source.
    m_weight.mode = m_inRecord.mode;
    m_weight.length = m_inRecord.length;
    m_weight.offset = m_inRecord.offset;
    m_weight.stride = m_inRecord.stride;
    m_weight.variants = m_inRecord.variants;
    if (m_left) {
      m_left = nullptr;
      m_out = nullptr;
    }
    changed = true;
  }
  // With a right node, m_in belongs to that node's tree and gets its phase there. The same holds
  // below for m_out and the left node.
  if (m_in && !m_right) {
    if (m_inRecord.mode == kVisPlayDistance && sync == 0) {
      m_in->parameter = syncPhase;
    } else {
      m_in->parameter = ComputePhase(m_inRecord, m_elapsed + m_inOffset, d, m_in);
      if (sync && m_inRecord.mode == kVisPlayDistance) {
        sync = 0;
        syncPhase = m_in->parameter;
      }
    }
  }
  if (m_out && !m_left) {
    if (m_outRecord.mode == kVisPlayDistance && sync == 0) {
      m_out->parameter = syncPhase;
    } else {
      m_out->parameter = ComputePhase(m_outRecord, m_elapsed, d, m_out);
      if (sync && m_outRecord.mode == kVisPlayDistance) {
        sync = 0;
        syncPhase = m_out->parameter;
      }
    }
  }
  // A single child has no weight; fixed and held weights are left as they were set.
  if (m_top && m_weight.mode != kVisPlayHeld && !m_fixedWeight && m_top->kind != kVisElementSingle)
    m_top->parameter = ComputePhase(m_weight, m_elapsed, d, m_top);
  // The call comes before the flag is touched, so both children advance even when a change is
  // already known.
  if (m_left && m_left->Update(d, sync, syncPhase)) changed = true;
  if (m_right && m_right->Update(d, sync, syncPhase)) changed = true;
  m_lastTime = now;
  // Reported once: the flag covers changes made since the last Update and is cleared here.
  if (m_changed) {
    m_changed = 0;
    return true;
  }
  return changed;
}

// Counts pointers, so an element shared by two nodes counts twice. A node playing one clip gives
// 2; one fading over from it gives 3 + 2 = 5.
uint32_t CVisAnimationNode::CountElements() const {
  uint32_t n = (m_in ? 1u : 0u) + (m_out ? 1u : 0u) + (m_top ? 1u : 0u);
  if (m_left) n += m_left->CountElements();
  if (m_right) n += m_right->CountElements();
  return n;
}

// Prints the parameters of the top, outgoing and incoming elements, then the left and right
// subtrees by recursion. A missing top is left out, while the other two print 0.
std::string CVisAnimationNode::GetDebugText() const {
  char buffer[64];
  std::string text = "JAS(";
  if (m_top) {
    std::snprintf(buffer, sizeof buffer, " I:%g", static_cast<double>(m_top->parameter));
    text += buffer;
  }
  std::snprintf(buffer, sizeof buffer, " FO:%g", m_out ? static_cast<double>(m_out->parameter) : 0.0);
  text += buffer;
  std::snprintf(buffer, sizeof buffer, "FI:%g", m_in ? static_cast<double>(m_in->parameter) : 0.0);
  text += buffer;
  text += "<";
  text += " CO:";
  if (m_left) text += m_left->GetDebugText();
  text += " C1:";
  if (m_right) text += m_right->GetDebugText();
  text += "> )";
  return text;
}

void CVisAnimationNode::Forget(const CVisAnimationNode* node) {
  // A node's own slots would match the test below, and it would drop its own clips.
  if (node == this) return;
  auto slotOf = [node](const SSkAnimNode* e) {
    // Recognises elements by address, as this node may point straight into the slots of the other.
    return e && (e == &node->m_inSlot || e == &node->m_outSlot || e == &node->m_topSlot);
  };
  bool rebuild = false;
  if (m_left == node) m_left = nullptr;
  if (m_right == node) m_right = nullptr;
  if (slotOf(m_out)) {
    m_out = nullptr;
    rebuild = true;
  }
  if (slotOf(m_in)) {
    m_in = nullptr;
    rebuild = true;
  }
  if (rebuild && m_top == &m_topSlot) {
    // Saved because rebuilding the blend resets it to 0, which would make a running fade jump. If
    // one side is gone, the other becomes a single child and needs no weight.
    const float weight = m_topSlot.kind == kVisElementBlend ? m_topSlot.parameter : 0.0f;
    if (m_topSlot.kind == kVisElementBlend) {
      VisMakeBlend(m_topSlot, m_out, m_in);
      if (m_topSlot.kind == kVisElementBlend) m_topSlot.parameter = weight;
    } else if (m_topSlot.kind == kVisElementSingle) {
      // Falls back to the outgoing element, and to an empty top when both are gone.
      VisMakeSingle(m_topSlot, m_in ? m_in : m_out);
    }
    // Makes the next Update report the altered tree.
    m_changed = 1;
  }
}
