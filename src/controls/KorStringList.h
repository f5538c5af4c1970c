#pragma once
// A non-visual component that owns a list of strings (duplicates accepted), optionally kept
// sorted; the wizard keeps its package name lists in it.

#include "vcl/Classes.h"

class TKorStringList : public vcl::TComponent {
public:
  VCL_CLASS_NAME(TKorStringList)
  explicit TKorStringList(vcl::TComponent* owner);
  ~TKorStringList() override;

  vcl::TStringList& Lines() { return lines_; }
  const vcl::TStringList& Lines() const { return lines_; }
  // Replaces the strings with a copy of `lines`, sorted when Sorted is on.
  void SetLines(const vcl::TStringList& lines);
  bool Sorted() const { return lines_.Sorted(); }
  void SetSorted(bool sorted);

  // Fire around every change of Lines, with this component as sender.
  vcl::TNotifyEvent OnChange;
  vcl::TNotifyEvent OnChanging;

protected:
  // Called by the owned list after it changed.
  virtual void Change();
  // Called by the owned list before it changes.
  virtual void Changing();

private:
  vcl::TStringList lines_;
};
