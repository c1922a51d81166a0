// Where a click on a link opens it.
#pragma once

namespace orv {

enum class LinkOpening { kHere, kBackgroundTab, kForegroundTab };

// The middle button or Ctrl opens a link in a new tab behind the current
// one; with Shift the new tab is shown. Shift alone asks for a window of
// its own, which is a tab that is shown.
constexpr LinkOpening LinkOpeningFor(unsigned button, bool ctrl, bool shift) {
  if (button == 2 || ctrl) return shift ? LinkOpening::kForegroundTab : LinkOpening::kBackgroundTab;
  if (shift) return LinkOpening::kForegroundTab;
  return LinkOpening::kHere;
}

}  // namespace orv
