// The icon label: the picture at its top-left corner, the caption beside it in each vertical
// alignment, embossed when disabled, the widening on each picture assignment, its mouse notices.

#include "KorIconLabel.h"
#include "KorLabelsTestSupport.h"
#include "KorModernGroupBox.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kBackground = 0x00123456;

// A 32 x 32 red picture whose bottom-left pixel, lime, is its transparent colour.
std::unique_ptr<TPicture> RedPicture() {
  auto picture = std::make_unique<TPicture>();
  TBitmap& bitmap = picture->Bitmap();
  bitmap.SetSize(32, 32);
  bitmap.Canvas().Brush().SetColor(clRed);
  bitmap.Canvas().FillRect(Rect(0, 0, 32, 32));
  bitmap.Canvas().SetPixel(0, 31, clLime);
  return picture;
}

TKorIconLabel* NewLabel(test::THostForm& host, const std::wstring& caption) {
  host->SetColor(kBackground);
  auto* label = new TKorIconLabel(&host.Form());
  label->SetParent(&host.Form());
  label->SetBounds(10, 10, 200, 33);
  label->SetCaption(caption);
  label->Font().SetColor(clBlack);
  return label;
}

TEST(KorIconLabel, CaptionStartsBesideThePictureInEachVerticalAlignment) {
  test::THostForm host;
  const std::wstring caption = L"Installer";
  auto picture = RedPicture();
  const struct {
    bool withPicture;
    TVerticalAlignment alignment;
    int height;
  } kCases[] = {
      {false, vaTop, 33}, {true, vaTop, 33}, {true, vaCenter, 33}, {true, vaBottom, 33},
      {true, vaCenter, 50}, {true, vaBottom, 50},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "picture " << c.withPicture << ", alignment " << int(c.alignment)
                                    << ", height " << c.height);
    TKorIconLabel* label = NewLabel(host, caption);
    EXPECT_EQ(label->VerticalAlignment(), vaTop);
    label->SetHeight(c.height);
    // As a stored form fills it: straight into Icon, the size kept.
    if (c.withPicture) label->Icon().Assign(*picture);
    label->SetVerticalAlignment(c.alignment);
    auto image = test::PaintToBitmap(*label);

    const SIZE text = test::MeasureText(label->Font(), caption);
    const TRect inkInCell = test::InkInCell(label->Font(), caption);
    const int textLeft = c.withPicture ? 37 : 0;
    // Centred text may round either way when the free height is odd.
    int highest = 0;
    int lowest = 0;
    if (c.alignment == vaCenter) {
      highest = (c.height - text.cy) / 2;
      lowest = (c.height - text.cy + 1) / 2;
    }
    if (c.alignment == vaBottom) highest = lowest = c.height - text.cy;
    const TRect ink = test::BoundsWhere(*image, Rect(c.withPicture ? 32 : 0, 0, 200, c.height),
                                        [](TColor pixel) { return pixel != kBackground; });
    EXPECT_EQ(ink.left, textLeft + inkInCell.left);
    const int textTop = ink.top - inkInCell.top;
    EXPECT_GE(textTop, highest);
    EXPECT_LE(textTop, lowest);
    EXPECT_EQ(ink.bottom - ink.top, inkInCell.bottom - inkInCell.top);

    if (c.withPicture) {  // at the top-left corner whatever the alignment, transparent
      EXPECT_EQ(PixelOf(*image, 5, 5), clRed);
      EXPECT_EQ(PixelOf(*image, 31, 0), clRed);
      EXPECT_EQ(PixelOf(*image, 0, 31), kBackground);
      if (c.height > 32) {
        EXPECT_EQ(PixelOf(*image, 5, 32), kBackground);
      }
    }
    TComponent::Free(label);
  }
}

TEST(KorIconLabel, DisabledCaptionIsEmbossedBesideTheUsualPicture) {
  test::THostForm host;
  TKorIconLabel* label = NewLabel(host, L"R\u00e9parer la librairie");
  label->Icon().Assign(*RedPicture());
  label->SetVerticalAlignment(vaCenter);
  label->SetEnabled(false);
  auto image = test::PaintToBitmap(*label);
  test::ExpectEmbossed(*image, Rect(32, 0, 200, 33));
  EXPECT_EQ(PixelOf(*image, 5, 5), clRed);
}

TEST(KorIconLabel, EachPictureAssignmentWidensTheLabel) {
  test::THostForm host;
  TKorIconLabel* label = NewLabel(host, L"Installer");
  label->SetBounds(10, 10, 100, 20);
  TPicture picture;
  picture.Icon().SetHandle(::CopyIcon(::LoadIconW(nullptr, IDI_INFORMATION)));
  ASSERT_EQ(picture.Width(), 32);
  ASSERT_EQ(picture.Height(), 32);

  label->SetIcon(picture);
  EXPECT_TRUE(label->BoundsRect() == Bounds(10, 10, 137, 32));
  EXPECT_NE(label->Icon().Graphic(), picture.Graphic());  // a copy
  EXPECT_TRUE(dynamic_cast<TIcon*>(label->Icon().Graphic()) != nullptr);
  label->SetIcon(picture);
  EXPECT_TRUE(label->BoundsRect() == Bounds(10, 10, 174, 32));
  label->SetIcon(label->Icon());  // its own picture
  EXPECT_TRUE(label->BoundsRect() == Bounds(10, 10, 174, 32));
  EXPECT_TRUE(label->Icon().HasGraphic());

  // The icon is drawn at its own size in the top-left corner.
  auto image = test::PaintToBitmap(*label);
  const TRect drawn = test::BoundsWhere(*image, Rect(0, 0, 37, 32), [](TColor p) { return p != kBackground; });
  EXPECT_GT(drawn.right, drawn.left);
  EXPECT_LE(drawn.right, 32);

  // An empty picture clears the icon and leaves the size alone.
  label->SetIcon(TPicture());
  EXPECT_FALSE(label->Icon().HasGraphic());
  EXPECT_TRUE(label->BoundsRect() == Bounds(10, 10, 174, 32));
}

TEST(KorIconLabel, MouseNoticesFireItsEventsAndGoOnToTheParent) {
  test::THostForm host;
  auto* box = new TKorModernGroupBox(&host.Form());
  box->SetParent(&host.Form());
  box->SetBounds(0, 0, 300, 100);
  auto* label = new TKorIconLabel(&host.Form());
  label->SetParent(box);
  label->SetBounds(20, 30, 200, 33);
  std::vector<std::string> events;
  box->OnMouseEnter = [&](TObject*) { events.push_back("box enter"); };
  box->OnMouseLeave = [&](TObject*) { events.push_back("box leave"); };
  label->OnMouseEnter = [&](TObject* sender) { events.push_back(sender == label ? "label enter" : "?"); };
  label->OnMouseLeave = [&](TObject* sender) { events.push_back(sender == label ? "label leave" : "?"); };

  test::SendMouse(*label, WM_MOUSEMOVE, 5, 5);
  test::SendMouse(*box, WM_MOUSEMOVE, 5, 80);
  EXPECT_EQ(events, (std::vector<std::string>{"label enter", "box enter", "label leave", "box leave", "box enter"}));
}

TEST(KorIconLabel, RepeatedPaintsLeakNoGdiObjects) {
  test::THostForm host;
  TKorIconLabel* label = NewLabel(host, L"Installer");
  TPicture icon;
  icon.Icon().SetHandle(::CopyIcon(::LoadIconW(nullptr, IDI_INFORMATION)));
  auto bitmap = RedPicture();
  label->Icon().Assign(icon);
  test::PaintToBitmap(*label);
  const int before = test::GdiObjectCount();
  for (int i = 0; i < 60; ++i) {
    label->Icon().Assign(i % 2 == 0 ? *bitmap : icon);
    label->SetEnabled(i % 4 < 2);
    label->SetVerticalAlignment(static_cast<TVerticalAlignment>(i % 3));
    test::PaintToBitmap(*label);
  }
  EXPECT_LE(test::GdiObjectCount(), before + 2);
}

}  // namespace
