/*
 * Keeps each target's list of links matching the links' own pointers, so a deleted target leaves
 * none dangling.
 */
#include "platform/link.h"

#include <algorithm>

Linkable::~Linkable() {
  for (LinkBase* link : links_) link->target_ = nullptr;
}

void LinkBase::Attach(Linkable* target) {
  if (target == target_) return;
  if (target_) {
    auto& links = target_->links_;
    links.erase(std::find(links.begin(), links.end(), this));
  }
  target_ = target;
  if (target_) target_->links_.push_back(this);
}
