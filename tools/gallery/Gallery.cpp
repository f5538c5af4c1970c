// The gallery: every control of the library in its states, in one window, as a user sees them.
//
//   gallery.exe
//
// The window is titled "KVCL Gallery"; screenshot.sh takes its picture under Xvfb.

#include "GalleryPage.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <algorithm>

using namespace vcl;

std::vector<TGalleryPage>& GalleryPages() {
  static std::vector<TGalleryPage> pages;
  return pages;
}

namespace {

constexpr int kColumnWidth = 500;
constexpr int kColumns = 2;
constexpr int kMargin = 8;

class TGalleryForm : public TForm {
public:
  explicit TGalleryForm(TComponent* owner) : TForm(owner) {
    SetCaption(L"KVCL Gallery");
    SetBorderStyle(bsSingle);
    Position = poScreenCenter;
    SetColor(clBtnFace);
    std::vector<TGalleryPage> pages = GalleryPages();
    std::stable_sort(pages.begin(), pages.end(),
                     [](const TGalleryPage& a, const TGalleryPage& b) { return a.Order < b.Order; });
    int columnTop[kColumns] = {kMargin, kMargin};
    for (const TGalleryPage& page : pages) {
      const int column = columnTop[0] <= columnTop[1] ? 0 : 1;
      auto* title = new TLabel(this);
      title->SetParent(this);
      title->Font().SetStyle(fsBold);
      title->SetCaption(page.Title);
      title->SetBounds(kMargin + column * (kColumnWidth + kMargin), columnTop[column], kColumnWidth, 16);
      auto* area = new TPanel(this);
      area->SetParent(this);
      area->SetBevelOuter(bvNone);
      area->SetBounds(kMargin + column * (kColumnWidth + kMargin), columnTop[column] + 18, kColumnWidth, 60);
      page.Build(*this, *area);
      columnTop[column] += 18 + area->Height() + kMargin;
    }
    SetClientSize(kColumns * (kColumnWidth + kMargin) + kMargin, std::max(columnTop[0], columnTop[1]));
  }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  TApplication application;
  application.Title = L"KVCL Gallery";
  try {
    application.CreateForm<TGalleryForm>();
    application.Run();
  } catch (...) {
    application.HandleException();
  }
  return 0;
}
