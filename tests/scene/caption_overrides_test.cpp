// The caption-override table read from "scenes\scenes.txt" or its converted twin.
#include <gtest/gtest.h>

#include <string>

#include "scene/caption_overrides.h"
#include "support/data_files.h"
#include "support/scene_files.h"

namespace {

// The buffer starts as "stale" so that a miss must write an empty string itself. A lookup that
// left the buffer alone would return "stale" and fail the comparisons with "".
std::string Lookup(const char* text) {
  char out[256] = "stale";
  LookupCaptionOverride(text, out);
  return out;
}

TEST(CaptionOverrides, FirstWholeKeyWinsIgnoringCase) {
  TempDataDir dir;
  // The value of "a=b=c" stops at the second equals sign, giving "b". "noequals" still takes a
  // place in the table, hence four entries, though looking it up gives an empty text.
  dir.WriteText("scenes\\scenes.txt", "Lamp=Old lamp\nlamp=Other\na=b=c\nnoequals\n");
  LoadCaptionOverrides();
  struct Case {
    const char* text;
    const char* want;
  };
  for (Case c : {Case{"LAMP", "Old lamp"}, Case{"Lamp post", ""}, Case{"lam", ""}, Case{"a", "b"},
                 Case{"noequals", ""}, Case{"", ""}}) {
    EXPECT_EQ(Lookup(c.text), c.want) << c.text;
  }
  EXPECT_EQ(TheCaptionOverrides.size(), 4u);
  FreeCaptionOverrides();
  EXPECT_EQ(Lookup("LAMP"), "");
}

TEST(CaptionOverrides, AShortLineEndsTheTable) {
  TempDataDir dir;
  // The middle line holds nothing but its newline, so reading stops there and the Lamp line after
  // it is not found.
  dir.WriteText("scenes\\scenes.txt", "Door=Oak door\n\nLamp=Old lamp\n");
  LoadCaptionOverrides();
  EXPECT_EQ(Lookup("door"), "Oak door");
  EXPECT_EQ(Lookup("lamp"), "");
  FreeCaptionOverrides();

  // In a converted twin "x=y" has no newline and so only three characters.
  WriteConvertedTextFile("scenes/scenes.dkt", {"Door=Oak door", "x=y", "Lamp=Old lamp"});
  LoadCaptionOverrides();
  EXPECT_EQ(Lookup("door"), "Oak door");
  EXPECT_EQ(Lookup("x"), "");
  EXPECT_EQ(Lookup("lamp"), "");
}

TEST(CaptionOverrides, LongTextsAreCutAndAMissingFileGivesNoOverrides) {
  TempDataDir dir;
  LoadCaptionOverrides();
  EXPECT_TRUE(TheCaptionOverrides.empty());
  EXPECT_EQ(Lookup("anything"), "");
  // Both sides exceed the 255 characters kept. The key's surplus must be dropped without spilling
  // into the value, which still reads "short".
  dir.WriteText("scenes\\scenes.txt", std::string(300, 'k') + "=short\nkey=" + std::string(300, 'v') + "\n");
  LoadCaptionOverrides();
  ASSERT_EQ(TheCaptionOverrides.size(), 2u);
  EXPECT_EQ(std::string(TheCaptionOverrides[0].key).size(), 255u);
  EXPECT_STREQ(TheCaptionOverrides[0].value, "short");
  EXPECT_EQ(std::string(TheCaptionOverrides[1].value).size(), 255u);
}

}  // namespace
