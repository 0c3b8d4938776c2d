// Screen pictures: tiling into the cache, drawing read back from the front buffer, scrolling,
// hit tests and the stored record.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

#include "host/d3d8/d3d8.h"
#include "host/d3d8/d3d8_testing.h"
#include "objects2d/object2d.h"
#include "platform/resource_cache.h"
#include "scene/record_io.h"
#include "scene/scene_object_list.h"
#include "support/picture_frames.h"

namespace {

class Object2DTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the stage and its
  // device without checking again.
  void SetUp() override { ASSERT_TRUE(stage_.ok()) << stage_.why(); }

  // A named, active picture of the given file.
  std::unique_ptr<Object2D> Picture(const std::string& path, float x = 0, float y = 0) {
    auto picture = std::make_unique<Object2D>();
    // Set by hand because these pictures belong to no scene; an inactive one is neither drawn nor
    // hit.
    picture->active = 1;
    picture->position[0] = x;
    picture->position[1] = y;
    EXPECT_EQ(picture->SetName(path.c_str()), 1) << path;
    return picture;
  }

  // Texel (x, y) of a tile, 0xAARRGGBB.
  static std::uint32_t Texel(IDirect3DTexture8* tile, int x, int y) {
    D3DLOCKED_RECT lr;
    EXPECT_EQ(tile->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const BYTE* p = static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch + x * 4;
    // The bytes lie in memory as blue, green, red, alpha. Alpha is widened to unsigned first, as
    // shifting 128 or more by 24 bits would overflow a signed int.
    const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
    tile->UnlockRect(0);
    return v;
  }

  PictureStage stage_;
};

// The expected cut of one picture size. Across and down are the sizes divided by 256 and rounded
// up, so 1100 x 300 gives 5 x 2; tiles is their product, but at most 16.
struct TilingCase {
  int width, height;
  int across, down, tiles;
  std::uint32_t alphaBlend;
};

TEST_F(Object2DTest, PicturesAreCutIntoTiles) {
  const TilingCase cases[] = {
      {300, 200, 2, 1, 2, 1},   // the last column holds 44 x 200 pixels
      {512, 256, 2, 1, 2, 0},   // whole tiles: alpha blending stays as stored
      {800, 600, 4, 3, 12, 1},
      {256, 256, 1, 1, 1, 0},
      {1100, 300, 5, 2, 10, 1},
      {2048, 1024, 8, 4, 16, 0},  // needs 32 tiles: the first 16 (two rows) are kept
  };
  for (const TilingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const RgbaPicture source = MakeOpaquePicture(c.width, c.height);
    // The width is part of the file name and differs in each case, so no case can be handed the
    // cached picture of another.
    const std::string file = stage_.WritePicture("p" + std::to_string(c.width) + ".png", source);
    ASSERT_FALSE(file.empty());
    auto picture = Picture(file);
    ASSERT_NE(picture->image, nullptr);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->alphaBlend, c.alphaBlend);
    EXPECT_EQ(picture->image->tilesAcross, c.across);
    EXPECT_EQ(picture->image->tilesDown, c.down);
    ASSERT_EQ(picture->image->tileCount, c.tiles);
    EXPECT_NE(picture->quadBuffer, nullptr);
    for (int i = 0; i < c.tiles; ++i) {
      IDirect3DTexture8* tile = picture->image->tiles[i];
      ASSERT_NE(tile, nullptr);
      D3DSURFACE_DESC d;
      tile->GetLevelDesc(0, &d);
      // Tiles on the right and bottom edges are full-sized too; the picture fills only a part of
      // them.
      EXPECT_EQ(d.Width, 256u);
      EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
      EXPECT_EQ(tile->GetLevelCount(), 1u);
      // Tiles are stored row by row. With four across, tile 5 is the second of the second row and
      // starts at source pixel (256, 256).
      const int left = (i % c.across) * 256, top = (i / c.across) * 256;
      // The part of the tile the picture fills: for 300 x 200, tile 1 starts at column 256 and
      // holds 44 x 200 pixels.
      const int w = std::min(256, c.width - left), h = std::min(256, c.height - top);
      EXPECT_EQ(Texel(tile, 0, 0), source.Argb(left, top)) << "tile " << i;
      // Together with the first texel, the opposite corner of the filled part shows that the tile
      // was copied from the right place without a shift.
      EXPECT_EQ(Texel(tile, w - 1, h - 1), source.Argb(left + w - 1, top + h - 1)) << "tile " << i;
      if (w < 256) {
        EXPECT_EQ(Texel(tile, w, 0), 0u) << "tile " << i;  // fully transparent margin
      }
      if (h < 256) {
        EXPECT_EQ(Texel(tile, 0, h), 0u) << "tile " << i;
      }
    }
  }
}

TEST_F(Object2DTest, SharedTilesSurviveOneOfTwoOwners) {
  // convert stores rows as it holds them and marks them bottom-up: -flip makes the file show the source.
  const std::string file = stage_.WritePicture("shared.tga", MakeOpaquePicture(300, 200), "-alpha off -flip");
  auto first = Picture(file, 10, 10);
  // Counted while the first picture is loaded, so that any difference later is what the second one
  // adds.
  const int live = d3d8test::LiveResourceCount(stage_.device());
  auto second = Picture(file, 400, 300);
  EXPECT_EQ(second->image, first->image);
  EXPECT_EQ(first->image->refs, 2);
  EXPECT_EQ(second->width, 300);  // from the file's information, no second decoding
  EXPECT_EQ(second->alphaBlend, 1u);
  EXPECT_EQ(d3d8test::LiveResourceCount(stage_.device()), live + 1);  // only its quad buffer

  // Giving up one reference must leave the tiles alive, which the drawing below proves by reading
  // back both far corners of the second picture.
  first.reset();
  EXPECT_EQ(second->image->refs, 1);
  const auto frame = stage_.Frame([&] { second->Render(); });
  EXPECT_EQ(frame[300 * 800 + 400], 0xFF000080u | (0u << 16));
  // Screen pixel (699, 499) is the last one of the picture: 400 + 299 across and 300 + 199 down.
  EXPECT_EQ(frame[499 * 800 + 699], MakeOpaquePicture(300, 200).Argb(299, 199));
  // The last reference removes the cache record, and a count of zero shows that the tiles and both
  // quad buffers went with it.
  second.reset();
  EXPECT_TRUE(TheResourceCache->images().empty());
  EXPECT_EQ(d3d8test::LiveResourceCount(stage_.device()), 0);
}

TEST_F(Object2DTest, NamingAgainGivesBackTheFirstPicture) {
  const std::string a = stage_.WritePicture("a.png", MakeOpaquePicture(100, 100));
  const std::string b = stage_.WritePicture("b.png", MakeOpaquePicture(300, 100));
  auto picture = Picture(a);
  // This count includes the single tile and the quad buffer of the first picture. The second is
  // 300 wide and needs two tiles, so the total may rise by one only.
  const int live = d3d8test::LiveResourceCount(stage_.device());
  EXPECT_EQ(picture->SetName(b.c_str()), 1);
  EXPECT_EQ(picture->width, 300);
  ASSERT_EQ(TheResourceCache->images().size(), 1u);  // a's record and tile are gone
  EXPECT_EQ(picture->image->refs, 1);
  EXPECT_EQ(d3d8test::LiveResourceCount(stage_.device()), live + 1);  // one tile more, the same one buffer
  EXPECT_EQ(picture->SetName(b.c_str()), 1);  // the same name again shares its own record
  // A count of 2 would mean that the old reference was not given back, and the record would then
  // outlive the picture.
  EXPECT_EQ(picture->image->refs, 1);
}

TEST_F(Object2DTest, PointFilteredPictureCoversExactlyItsRectangle) {
  const RgbaPicture source = MakeOpaquePicture(300, 200);
  // At (37, 41) the picture covers columns 37 to 336 and rows 41 to 240. The seam between its two
  // tiles falls at screen column 293, so the comparison below also finds a gap or an overlap
  // there.
  auto picture = Picture(stage_.WritePicture("exact.bmp", source, "-alpha off"), 37, 41);
  const std::uint32_t background = 0xFF203040;
  const auto frame = stage_.Frame([&] { picture->Render(); }, background);
  // Checked first because the loops below index the frame without a range test.
  ASSERT_EQ(frame.size(), 800u * 600u);
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool inside = x >= 37 && x < 337 && y >= 41 && y < 241;
      const std::uint32_t want = inside ? source.Argb(x - 37, y - 41) : background;
      // The counter rises on wrong pixels alone. The first five are reported one by one, while the
      // rest are just counted.
      if (frame[y * 800 + x] != want && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " is " << frame[y * 800 + x] << " not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Object2DTest, AlphaBlendingKeepsTileMarginsInvisible) {
  // 300 x 200 with half-transparent pixels in its first column; the tiles reach to 512 x 256.
  RgbaPicture source = MakeOpaquePicture(300, 200);
  for (int y = 0; y < 200; ++y) {
    // First pixel of row y: 300 pixels of four bytes to a row, in the order red, green, blue,
    // alpha.
    std::uint8_t* p = &source.rgba[y * 300 * 4];
    p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 128;
  }
  auto picture = Picture(stage_.WritePicture("alpha.png", source), 100, 100);
  ASSERT_EQ(picture->alphaBlend, 1u);
  const auto frame = stage_.Frame([&] { picture->Render(); }, 0xFF000000);
  // Inside the picture, opaque pixels come through blending unchanged: screen (250, 150) is source
  // (150, 50).
  EXPECT_EQ(frame[150 * 800 + 250], source.Argb(150, 50));
  // The picture ends at column 399 but its tiles reach column 611, so all three columns lie in the
  // margin.
  for (int x : {400, 450, 611}) EXPECT_EQ(frame[150 * 800 + x], 0xFF000000u) << x;   // right margin
  // Likewise below: the picture ends at row 299 and the tile at row 355.
  for (int y : {300, 355}) EXPECT_EQ(frame[y * 800 + 150], 0xFF000000u) << y;       // bottom margin
  const std::uint32_t blended = frame[150 * 800 + 100];
  // White at alpha 128 over black gives 255 * 128 / 255 = 128; the tolerance allows for rounding
  // in the blend.
  EXPECT_NEAR(int((blended >> 16) & 0xFF), 128, 2);  // half of white over black
}

TEST_F(Object2DTest, OneTilePictureScaledIsDrawnAndHitScaled) {
  const RgbaPicture source = MakeOpaquePicture(256, 256);
  auto picture = Picture(stage_.WritePicture("one.png", source, "-alpha off"), 100, 200);
  picture->scale[0] = 2.0f;
  picture->scale[1] = 0.5f;
  const auto frame = stage_.Frame([&] { picture->Render(); });
  // The bounds start beyond the opposite edges, so the first covered pixel sets all four.
  int covered = 0, left = 800, right = -1, top = 600, bottom = -1;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if (frame[y * 800 + x] != 0xFF000000u) {
        ++covered;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // 256 * 2 by 256 * 0.5. As the bounds below span the same 512 x 128 area, the count also shows
  // that there are no holes.
  EXPECT_EQ(covered, 512 * 128);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(right, 611);
  EXPECT_EQ(top, 200);
  EXPECT_EQ(bottom, 327);
  // Across, two pixels a texel; down, each pixel centre falls between two texel rows.
  const std::uint32_t sample = frame[(200 + 10) * 800 + 100 + 2 * 30 + 1];
  // Pixel 61 across has its centre at 61.5 / 2 = 30.75, inside texel 30. Pixel 10 down has it at
  // 10.5 / 0.5 = 21, on the border of rows 20 and 21, so either row is accepted.
  EXPECT_TRUE(sample == source.Argb(30, 20) || sample == source.Argb(30, 21)) << std::hex << sample;
  // Hits end where the drawing ends: column 611 and row 327 are the last ones inside.
  EXPECT_EQ(picture->HitTest(611, 327), 1);
  EXPECT_EQ(picture->HitTest(612, 250), 0);
  EXPECT_EQ(picture->HitTest(300, 328), 0);

  // A two-tile picture ignores the scale, for drawing and for hits.
  auto wide = Picture(stage_.WritePicture("two.png", MakeOpaquePicture(300, 100), "-alpha off"), 0, 0);
  wide->scale[0] = 2.0f;
  wide->scale[1] = 0.5f;
  const auto plain = stage_.Frame([&] { wide->Render(); });
  // Scaled, the picture would be 600 x 50 and leave this pixel uncovered. It is covered, and the
  // pixels just right of and below 300 x 100 are not.
  EXPECT_NE(plain[99 * 800 + 299], 0xFF000000u);
  EXPECT_EQ(plain[99 * 800 + 300], 0xFF000000u);
  EXPECT_EQ(plain[100 * 800 + 10], 0xFF000000u);
  EXPECT_EQ(wide->HitTest(299, 99), 1);
  EXPECT_EQ(wide->HitTest(300, 50), 0);
}

TEST_F(Object2DTest, ScrollingLeftMovesFiftyPixelsASecondAndWrapsSeamlessly) {
  const RgbaPicture source = MakeOpaquePicture(400, 100);
  auto picture = Picture(stage_.WritePicture("sky.png", source, "-alpha off"), 0, 0);
  picture->scrollMode = kScrollLeft;
  // At this speed a picture moves 50 pixels a second, so one second takes the origin from 0 to
  // -50.
  picture->scrollSpeed = 1000;
  picture->Update(1.0f);
  EXPECT_FLOAT_EQ(picture->scrollOrigin[0], -50.0f);
  // The copies cover columns -50 to 349 and 350 to 749; the columns checked below include both
  // sides of that seam.
  const auto frame = stage_.Frame([&] { picture->Render(); });
  for (int x : {0, 100, 349, 350, 351, 700, 749}) {
    // Screen column x shows picture column (x + 50) mod 400: the copy drawn 400 to the right.
    EXPECT_EQ(frame[50 * 800 + x], source.Argb((x + 50) % 400, 50)) << "column " << x;
  }
  // Two copies only: a picture narrower than the screen leaves the rest uncovered.
  EXPECT_EQ(frame[50 * 800 + 750], 0xFF000000u);
  // The origin jumps from -400 back to 0.
  picture->Update(7.0f);
  // Seven seconds more are 350 pixels: -50 - 350 = -400, which is exactly one width and therefore
  // wraps to 0.
  EXPECT_FLOAT_EQ(picture->scrollOrigin[0], 0.0f);
  picture->Update(0.5f);
  EXPECT_FLOAT_EQ(picture->scrollOrigin[0], -25.0f);
  // The hit rectangle stays at the position.
  EXPECT_EQ(picture->HitTest(399, 0), 1);
}

TEST_F(Object2DTest, ScrollStepsInEveryDirection) {
  struct Case {
    std::int16_t mode;
    float dt;
    float x, y;
  } cases[] = {
      {kScrollNone, 1, 5, 7},
      {kScrollLeft, 2, 5 - 100, 7},
      {kScrollLeft, 9, -445 + 400, 7},  // at -400 or beyond, forward by the width
      {kScrollRight, 1, 5 + 50, 7},
      {kScrollRight, 16, 805 - 400, 7},  // at 800 or beyond, back by the width
      {kScrollUp, 1, 5, 7 - 50},
      {kScrollUp, 3, 5, 7 - 150 + 100},
      {kScrollDown, 12, 5, 607 - 100},
  };
  // No file is loaded here: the size is set by hand and the speed keeps its default, 50 pixels a
  // second. Left and up wrap once the picture has moved out by its own size, right and down at the
  // screen size of 800 or 600, and each wrap shifts by the picture's size. Up for 3 seconds gives
  // 7 - 150 = -143, then -43.
  for (const Case& c : cases) {
    Object2D picture;
    picture.width = 400;
    picture.height = 100;
    picture.scrollMode = c.mode;
    picture.scrollOrigin[0] = 5;
    picture.scrollOrigin[1] = 7;
    picture.Update(c.dt);
    EXPECT_FLOAT_EQ(picture.scrollOrigin[0], c.x) << c.mode;
    EXPECT_FLOAT_EQ(picture.scrollOrigin[1], c.y) << c.mode;
  }
  Object2D empty;  // no size: moves without wrapping
  empty.scrollMode = kScrollLeft;
  empty.Update(100);
  EXPECT_FLOAT_EQ(empty.scrollOrigin[0], -5000);
}

TEST_F(Object2DTest, HitTestEdgesHiddenAndInactive) {
  // The position is truncated to (10, 20), not rounded to (11, 20), so the picture is hit from
  // column 10 to 309 and from row 20 to 219.
  auto picture = Picture(stage_.WritePicture("hit.png", MakeOpaquePicture(300, 200)), 10.7f, 20.2f);
  struct Case {
    std::int16_t x, y;
    int hit;
  } cases[] = {
      {10, 20, 1},  {309, 219, 1}, {310, 100, 0}, {100, 220, 0},
      {9, 100, 0},  {100, 19, 0},  {-5, -5, 0},   {150, 120, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(picture->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  picture->Hide();
  EXPECT_EQ(picture->HitTest(150, 120), 0);
  // Shown again first, so that the next miss can come from the active flag alone.
  picture->Show();
  picture->active = 0;
  EXPECT_EQ(picture->HitTest(150, 120), 0);
  const auto frame = stage_.Frame([&] { picture->Render(); });
  EXPECT_EQ(frame[120 * 800 + 150], 0xFF000000u);  // inactive: not drawn either
}

// Positions of a damaged scene file (NaN, infinite, beyond the integers) hit nothing, and the
// scaled rectangle of one tile converts without overflow (the sanitizer build catches one).
TEST_F(Object2DTest, PositionsOutOfRangeHitNothing) {
  auto picture = Picture(stage_.WritePicture("far.png", MakeOpaquePicture(100, 100)));
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // 3e9 is already beyond the largest 32-bit integer, 2147483647, so none of these may be
  // converted without a range test.
  const float positions[][2] = {{nan, 0}, {0, nan}, {inf, 0}, {-inf, -inf}, {3e9f, 0}, {0, -3e9f}, {1e30f, 1e30f}};
  // Includes both ends of the 16-bit range that HitTest takes.
  const std::int16_t points[] = {0, 50, -32768, 32767};
  for (const auto& p : positions) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    picture->position[0] = p[0];
    picture->position[1] = p[1];
    for (std::int16_t c : points) EXPECT_EQ(picture->HitTest(c, c), 0) << c;
    picture->scale[0] = picture->scale[1] = 1e30f;
    // The result is left open here; the call only has to get through the conversion of a huge
    // scaled size.
    for (std::int16_t c : points) picture->HitTest(c, c);
    // Back to 1, because the next position is first tested unscaled.
    picture->scale[0] = picture->scale[1] = 1;
  }
}

TEST_F(Object2DTest, MissingOrDamagedPictureLeavesAnEmptyRecord) {
  const std::string missing = stage_.dir() / "none.png";
  Object2D picture;
  picture.active = 1;
  EXPECT_EQ(picture.SetName(missing.c_str()), 0);
  // A failed load still leaves the object with a record, one that has no tiles. Code that uses the
  // image must therefore look at tileCount and not just at the pointer.
  ASSERT_NE(picture.image, nullptr);
  EXPECT_EQ(picture.image->tileCount, 0);
  EXPECT_EQ(picture.HitTest(0, 0), 0);
  stage_.Frame([&] { picture.Render(); });  // draws nothing, does not fail

  const std::string damaged = stage_.dir() / "bad.png";
  // Seven bytes that begin like a PNG but hold no picture, so the file opens and the decoding
  // fails.
  WriteFileBytes(damaged, {0x89, 'P', 'N', 'G', 1, 2, 3});
  Object2D other;
  EXPECT_EQ(other.SetName(damaged.c_str()), 0);
  // Empty records are counted in the cache like loaded ones. Both objects live until the end of
  // the test, so they must let go explicitly before the check.
  picture.ReleaseImage();
  other.ReleaseImage();
  EXPECT_TRUE(TheResourceCache->images().empty());
}

TEST_F(Object2DTest, ConvertedTwinIsPreferred) {
  stage_.WritePicture("sign.tga", MakeOpaquePicture(20, 20), "-alpha off");
  const std::string twin = stage_.WritePicture("twin.tga", MakeOpaquePicture(40, 10), "-alpha off");
  // The twin lies beside sign.tga under the same base name. Its different size, 40 x 10 against 20
  // x 20, tells which of the two files was read.
  std::filesystem::rename(twin, stage_.dir() / "sign.dka");
  auto picture = Picture(stage_.dir() / "sign.tga");
  EXPECT_EQ(picture->width, 40);
  EXPECT_EQ(picture->height, 10);
}

TEST_F(Object2DTest, SpriteChunkRoundTripsAndSetsTheScrollOrigin) {
  const std::string file = stage_.WritePicture("rec.png", MakeOpaquePicture(64, 64));
  auto picture = Picture(file, 12, 34);
  // All three values differ from the defaults checked at the end, so a field that was not stored
  // or not read shows up.
  picture->scrollMode = kScrollDown;
  picture->scrollSpeed = 250;
  picture->filter = 2;
  const std::string path = stage_.dir() / "rec.dk4";
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  picture->Save(f);
  // Besides going back to the start, this is the repositioning that a stream opened for update
  // needs between writing and reading.
  std::rewind(f);
  std::uint32_t tag = 0;
  // Save writes the type tag first and Load expects it to be consumed already, as the factory
  // needs it to choose the class.
  ASSERT_TRUE(ReadU32(f, &tag));
  EXPECT_EQ(tag, kTagObject2D);
  Object2D loaded;
  loaded.Load(f);
  std::fclose(f);
  EXPECT_STREQ(loaded.name, file.c_str());
  // The saved picture is still alive, so its record is in the cache and both objects share it.
  EXPECT_EQ(loaded.image, picture->image);  // naming loaded the picture, from the cache
  EXPECT_EQ(loaded.scrollMode, kScrollDown);
  EXPECT_FLOAT_EQ(loaded.scrollSpeed, 250);
  EXPECT_EQ(loaded.filter, 2);
  // The origin was never set in this test; loading takes it from the stored position (12, 34).
  EXPECT_FLOAT_EQ(loaded.scrollOrigin[0], 12);
  EXPECT_FLOAT_EQ(loaded.scrollOrigin[1], 34);

  // A record without the chunk keeps the defaults and the origin.
  Object2D bare;
  // With the same flags, the common part of this record is written under the same choices as in
  // the first one.
  bare.saveFlags = picture->saveFlags;
  std::FILE* g = std::fopen(path.c_str(), "w+b");
  // Calling the base class directly writes the common part of the record without the sprite chunk.
  bare.SceneObject::Save(g);
  // Load thus meets a foreign tag where its own chunk would start, and not the end of the file.
  WriteU32(g, MakeTag("SPOT"));  // some other chunk follows
  std::rewind(g);
  ReadU32(g, &tag);
  Object2D plain;
  plain.Load(g);
  std::fclose(g);
  EXPECT_EQ(plain.scrollMode, kScrollNone);
  EXPECT_FLOAT_EQ(plain.scrollSpeed, 1000);
  EXPECT_EQ(plain.filter, 1);
  EXPECT_FLOAT_EQ(plain.scrollOrigin[0], 0);
}

TEST(Object2DFactoryTest, TheFactoryMakesPicturesFromTheirTag) {
  SceneObjectList list;
  // With 1 as the second argument the new object is counted in the list, and the test does not
  // delete it. The hot spot record test passes 0 and owns the result itself.
  SceneObject* object = list.CreateObject(kTagObject2D, 1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->typeTag, kTagObject2D);
  EXPECT_EQ(object->IsAbstract(), 0);
  EXPECT_EQ(object->saveFlags, 13u);
  EXPECT_EQ(object->material.Emissive.r, 1.0f);
  EXPECT_EQ(object->material.Diffuse.a, 0.0f);
  EXPECT_EQ(list.count, 1u);
}

}  // namespace
