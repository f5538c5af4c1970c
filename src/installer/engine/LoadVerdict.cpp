// The end text that follows from the reasons found.

#include "LoadVerdict.h"

std::optional<std::wstring> TLoadVerdict::EndText() const {
  if (other_) return kNotLoadedText;
  if (offThePath_) return kNotLoadableText;
  return std::nullopt;
}
