#pragma once
// Listener lists of the simulation: entries {listener, tag}, where the tag
// names the registering site ("Load" for links restored after loading) and is
// kept as the pointer given, never copied.
//
// Unlike CBaseListenerList, a listener may be entered twice, and notification
// runs over a plain copy: a listener added meanwhile is first told next time,
// one removed meanwhile still receives the current call.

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
  ~CGdListenerList() override { Clear(); }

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
  }

  template <class Fn>
  void Notify(Fn&& fn) const {
    // The copy of a short list stays on the stack: lists are notified on
    // every move and change of their entity.
    constexpr size_t kOnStack = 8;
    const size_t count = m_entries.size();
    if (count <= kOnStack) {
      TListener* copy[kOnStack];
      for (size_t i = 0; i < count; ++i) copy[i] = m_entries[i].listener;
      for (size_t i = 0; i < count; ++i) fn(*copy[i]);
      return;
    }
    const std::vector<SEntry> copy = m_entries;
    for (const SEntry& e : copy) fn(*e.listener);
  }

 protected:
  void DropRoot(const CGdListener* root) override {
    std::erase_if(m_entries, [root](const SEntry& e) { return e.root == root; });
  }

 private:
  std::vector<SEntry> m_entries;
};
