// The wizard's pictures, as the program holds them: bitmap resources loaded by name.

#include "GuiSupport.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <ostream>
#include <string>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kPanelBlue = 0x00B4763F;

struct PictureCase {
  const wchar_t* name;
  int width;
  int height;
  // Drawn transparent: magenta around the design, and in the bottom-left pixel that image
  // controls take as their transparent colour.
  bool transparent;
};

void PrintTo(const PictureCase& picture, std::ostream* out) {
  *out << std::string(picture.name, picture.name + std::wcslen(picture.name));
}

const PictureCase kPictures[] = {
    {L"VERSIONIMAGE", 64, 64, false},
    {L"IDE_D6", 16, 16, true},          {L"IDE_D7", 16, 16, true},          {L"IDE_D2005", 16, 16, true},
    {L"IDE_D2006", 16, 16, true},       {L"IDE_D2007", 16, 16, true},       {L"IDE_D2009", 16, 16, true},
    {L"IDE_D2010", 16, 16, true},       {L"IDE_XE", 16, 16, true},          {L"IDE_XE2", 16, 16, true},
    {L"IDE_XE3", 16, 16, true},         {L"TASK_INSTALL", 32, 32, true},    {L"TASK_REBUILD", 32, 32, true},
    {L"TASK_UNINSTALL", 32, 32, true},  {L"TREE_GROUP", 16, 16, true},      {L"TREE_COMPONENT", 16, 16, true},
    {L"STATE_UNCHECKED", 15, 15, true}, {L"STATE_CHECKED", 15, 15, true},
};

std::unique_ptr<TBitmap> LoadPicture(const wchar_t* name) {
  auto picture = std::make_unique<TBitmap>();
  picture->LoadFromResourceName(::GetModuleHandleW(nullptr), name);
  return picture;
}

class WizardPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(WizardPicture, HasItsSizeAndBackground) {
  const PictureCase& expected = GetParam();
  const auto picture = LoadPicture(expected.name);
  ASSERT_EQ(picture->Width(), expected.width);
  ASSERT_EQ(picture->Height(), expected.height);
  const int bottom = expected.height - 1;
  if (expected.transparent) {
    EXPECT_EQ(picture->TransparentColor(), clFuchsia) << ColorText(picture->TransparentColor());
    // Every corner lies outside the design: a picture that filled its square would lose its
    // outline to the key colour or show a magenta-less edge.
    const POINT corners[] = {{0, 0}, {expected.width - 1, 0}, {expected.width - 1, bottom}};
    for (const POINT& corner : corners)
      EXPECT_EQ(PixelOf(*picture, corner.x, corner.y), clFuchsia) << corner.x << ", " << corner.y;
    // ... and there is a design.
    const auto design = test::BoundsOfPoints(Rect(0, 0, expected.width, expected.height),
                                             [&](int x, int y) { return PixelOf(*picture, x, y) != clFuchsia; });
    ASSERT_TRUE(design.has_value());
    EXPECT_GE(RectWidth(*design), expected.width / 2);
    EXPECT_GE(RectHeight(*design), expected.height / 2);
  } else {
    // Drawn on the left panel's blue, it looks the same drawn transparent or not.
    EXPECT_EQ(PixelOf(*picture, 0, bottom), kPanelBlue) << ColorText(PixelOf(*picture, 0, bottom));
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, WizardPicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& param) {
                           const std::wstring name = param.param.name;
                           return std::string(name.begin(), name.end());
                         });

TEST(WizardPictures, AnUnknownNameIsReportedAsAMissingResource) {
  EXPECT_THROW(LoadPicture(L"IDE_D8"), EResNotFound);
}

// The tree's two check boxes: the same light-blue frame around white, the checked one with a
// dark-blue tick inside, so that toggling a node changes nothing but the tick.
TEST(WizardPictures, CheckedStateDiffersFromUncheckedOnlyByTheTickInsideTheBox) {
  const auto unchecked = LoadPicture(L"STATE_UNCHECKED");
  const auto checked = LoadPicture(L"STATE_CHECKED");
  const TRect whole = Rect(0, 0, unchecked->Width(), unchecked->Height());
  const auto box = test::BoundsOfPoints(whole, [&](int x, int y) { return PixelOf(*unchecked, x, y) != clFuchsia; });
  ASSERT_TRUE(box.has_value());
  const TRect inside = Rect(box->left + 1, box->top + 1, box->right - 1, box->bottom - 1);
  ASSERT_GE(RectWidth(inside), 9);

  const TColor frame = PixelOf(*unchecked, box->left, box->top);
  const auto isLightBlue = [](TColor c) {
    const int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
    return blue > red + 40 && blue > green && blue >= 0xC0;
  };
  EXPECT_TRUE(isLightBlue(frame)) << ColorText(frame);
  for (int y = 0; y < whole.bottom; ++y) {
    for (int x = 0; x < whole.right; ++x) {
      const bool onFrame = PtInRect(&*box, POINT{x, y}) && !PtInRect(&inside, POINT{x, y});
      if (onFrame) {
        EXPECT_EQ(PixelOf(*unchecked, x, y), frame) << "frame at " << x << ", " << y;
      } else if (PtInRect(&inside, POINT{x, y})) {
        EXPECT_EQ(PixelOf(*unchecked, x, y), clWhite) << x << ", " << y;
      }
    }
  }

  const auto changed = test::DifferenceBox(*unchecked, *checked);
  ASSERT_TRUE(changed.has_value()) << "the checked box has no tick";
  EXPECT_GE(changed->left, inside.left);
  EXPECT_GE(changed->top, inside.top);
  EXPECT_LE(changed->right, inside.right);
  EXPECT_LE(changed->bottom, inside.bottom);
  // The tick is dark blue, and wide enough to be seen.
  int darkBlue = 0;
  for (int y = inside.top; y < inside.bottom; ++y) {
    for (int x = inside.left; x < inside.right; ++x) {
      const TColor c = PixelOf(*checked, x, y);
      const int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
      if (blue >= 0x60 && blue <= 0xB0 && red < 0x40 && green < 0x60) ++darkBlue;
    }
  }
  EXPECT_GE(darkBlue, 10);
  EXPECT_GE(RectWidth(*changed), RectWidth(inside) / 2);
}

}  // namespace
