#pragma once
// Listener lists of the simulation: entries {listener, tag}, where the tag
// names the registering site ("Load" for links restored after loading) and is
// kept as the pointer given, never copied.
//
// Unlike CBaseListenerList, a listener may be entered twice, and notification
// runs over a copy: a listener added meanwhile is first told next time. One
// removed meanwhile (or dying, or cleared with the list) is blanked in every
// notification in progress and not called again: a listener reacting to a
// death may delete another object's listener before that one's turn.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class CGdListenerListBase;

// Common root of every simulation listener interface (inherited virtually, so
// that an object implementing several interfaces has one root). Relinking
// after a load hands listeners around as this type.
//
// The root remembers the lists it stands in and leaves them when it dies: a
// damaged savegame can link a listener into a list it never removes itself
// from, and that list must not call it afterwards.
class CGdListener {
 public:
  CGdListener() = default;
  // A copy stands in no list.
  CGdListener(const CGdListener&) {}
  CGdListener& operator=(const CGdListener&) { return *this; }
  virtual ~CGdListener();

 private:
  friend class CGdListenerListBase;
  std::vector<CGdListenerListBase*> m_inLists;
};

class CGdListenerListBase {
 public:
  CGdListenerListBase() = default;
  CGdListenerListBase(const CGdListenerListBase&) = delete;
  CGdListenerListBase& operator=(const CGdListenerListBase&) = delete;
  virtual ~CGdListenerListBase() = default;
  // Enters a listener known only by its root; objects of another interface
  // are ignored. Returns whether it was entered.
  virtual bool Add(CGdListener* listener, const char* tag) = 0;

 protected:
  friend class CGdListener;
  // Every entry of the dying root leaves the list (its back links are gone).
  virtual void DropRoot(const CGdListener* root) = 0;
  void Entered(CGdListener* root) { root->m_inLists.push_back(this); }
  void Left(CGdListener* root) {
    auto& lists = root->m_inLists;
    auto it = std::find(lists.begin(), lists.end(), this);
    if (it != lists.end()) lists.erase(it);
  }
};

inline CGdListener::~CGdListener() {
  const std::vector<CGdListenerListBase*> lists = std::move(m_inLists);
  for (CGdListenerListBase* list : lists) list->DropRoot(this);
}

template <class TListener>
class CGdListenerList : public CGdListenerListBase {
 public:
  struct SEntry {
    TListener* listener;
    const char* tag;
    CGdListener* root;
  };

  CGdListenerList() = default;
  ~CGdListenerList() override {
    Clear();
    // A notification still running over this list must not restore its
    // chain into the dead list.
    for (SNotifying* n = m_notifying; n; n = n->outer) n->list = nullptr;
  }

  void Add(TListener* listener, const char* tag) {
    CGdListener* root = listener;
    m_entries.push_back({listener, tag, root});
    Entered(root);
  }
  bool Add(CGdListener* listener, const char* tag) override {
    auto* typed = dynamic_cast<TListener*>(listener);
    if (!typed) return false;
    Add(typed, tag);
    return true;
  }
  // Takes out the first entry of the listener; nothing when it is absent.
  void Remove(const TListener* listener) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [listener](const SEntry& e) { return e.listener == listener; });
    if (it == m_entries.end()) return;
    Left(it->root);
    m_entries.erase(it);
    if (!Contains(listener)) Blank([listener](const SEntry& e) { return e.listener == listener; });
  }
  bool Contains(const TListener* listener) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [listener](const SEntry& e) { return e.listener == listener; });
  }
  const std::vector<SEntry>& GetEntries() const { return m_entries; }
  size_t GetCount() const { return m_entries.size(); }
  bool IsEmpty() const { return m_entries.empty(); }
  void Clear() {
    for (const SEntry& e : m_entries) Left(e.root);
    m_entries.clear();
    Blank([](const SEntry&) { return true; });
  }

  template <class Fn>
  void Notify(Fn&& fn) const {
    // The copy of a short list stays on the stack: lists are notified on
    // every move and change of their entity.
    constexpr size_t kOnStack = 8;
    const size_t count = m_entries.size();
    SEntry onStack[kOnStack];
    std::vector<SEntry> onHeap;
    SEntry* copy = onStack;
    if (count > kOnStack) {
      onHeap = m_entries;
      copy = onHeap.data();
    } else {
      std::copy(m_entries.begin(), m_entries.end(), onStack);
    }
    SNotifying frame{copy, count, m_notifying, this};
    m_notifying = &frame;
    struct SPop {
      SNotifying& frame;
      ~SPop() {
        if (frame.list) frame.list->m_notifying = frame.outer;
      }
    } pop{frame};
    for (size_t i = 0; i < count; ++i) {
      if (copy[i].listener) fn(*copy[i].listener);
    }
  }

 protected:
  void DropRoot(const CGdListener* root) override {
    const auto ofRoot = [root](const SEntry& e) { return e.root == root; };
    std::erase_if(m_entries, ofRoot);
    Blank(ofRoot);
  }

 private:
  // A notification in progress: its copy of the entries, and the one it
  // interrupted (notifications nest when a listener triggers another).
  struct SNotifying {
    SEntry* entries;
    size_t count;
    SNotifying* outer;
    const CGdListenerList* list;
  };

  template <class Pred>
  void Blank(Pred&& pred) {
    for (SNotifying* n = m_notifying; n; n = n->outer) {
      for (size_t i = 0; i < n->count; ++i) {
        if (n->entries[i].listener && pred(n->entries[i])) n->entries[i].listener = nullptr;
      }
    }
  }

  std::vector<SEntry> m_entries;
  mutable SNotifying* m_notifying = nullptr;
};
