// Links that forget what they point at: either side may be deleted first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/link.h"

namespace {

struct Target : Linkable {
  int value = 7;
};

TEST(Link, DeletingTheTargetSetsEveryLinkToItToNone) {
  auto target = std::make_unique<Target>();
  Link<Target> a, b;
  a = target.get();
  b = a;
  const Link<Target> c(b);
  EXPECT_EQ(c->value, 7);
  target.reset();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(c.get(), nullptr);
}

TEST(Link, ALinkDeletedOrMovedFirstIsNoLongerTouchedByTheTarget) {
  auto first = std::make_unique<Target>();
  Target second;
  Link<Target> kept;
  kept = first.get();
  {
    Link<Target> gone;
    gone = first.get();
  }
  // Links held in a list that grows are copied to new places and the old ones go.
  std::vector<Link<Target>> grown;
  for (int i = 0; i < 20; ++i) grown.emplace_back(first.get());
  grown[3] = &second;
  first.reset();
  EXPECT_EQ(kept, nullptr);
  for (std::size_t i = 0; i < grown.size(); ++i) EXPECT_EQ(grown[i].get(), i == 3 ? &second : nullptr) << i;
  grown.clear();
  kept = &second;
  kept = &second;
  kept = nullptr;
}

}  // namespace
