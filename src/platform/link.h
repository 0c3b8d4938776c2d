// Pointers that forget what they point at when it is deleted. A performer keeps the queue it will
// notify when its action ends, and a queue keeps its owner and actor, without owning them; either
// side may go first (a queue with its conversation, an object with its scene).
#pragma once

#include <vector>

class LinkBase;

// The pointed-at side: deleting it sets every link to it to none.
class Linkable {
 protected:
  Linkable() = default;
  Linkable(const Linkable&) = delete;
  Linkable& operator=(const Linkable&) = delete;
  ~Linkable();

 private:
  friend class LinkBase;
  std::vector<LinkBase*> links_;
};

class LinkBase {
 protected:
  LinkBase() = default;
  LinkBase(const LinkBase&) = delete;
  LinkBase& operator=(const LinkBase&) = delete;
  ~LinkBase() { Attach(nullptr); }
  void Attach(Linkable* target);
  Linkable* target_ = nullptr;

 private:
  friend class Linkable;
};

// A pointer to a T (a class derived from Linkable) that reads none once the T is deleted.
template <class T>
class Link : LinkBase {
 public:
  Link() = default;
  explicit Link(T* target) { Attach(target); }
  Link(const Link& other) : LinkBase() { Attach(other.target_); }
  Link& operator=(const Link& other) {
    Attach(other.target_);
    return *this;
  }
  Link& operator=(T* target) {
    Attach(target);
    return *this;
  }
  T* get() const { return static_cast<T*>(target_); }
  operator T*() const { return get(); }  // NOLINT: stands in for a plain pointer
  T* operator->() const { return get(); }
};
