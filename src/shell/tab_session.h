// The open tabs, kept in Session.cfg in the Orvindel folder while the
// program runs, so that an end that was not a close (a crash, a kill, power
// lost) loses none of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

inline constexpr char kSessionFile[] = "Session.cfg";

struct SessionTab {
  std::string address;
  // The engine's back/forward history of the tab (TWebBrowser::SessionState).
  std::string state;
  bool operator==(const SessionTab&) const = default;
};

struct TabSession {
  // In the strip's order; the first is the first tab.
  std::vector<SessionTab> tabs;
  int active = 0;
  // Written as false while the program runs and true by its close: a file
  // still false at start-up was left by an end that was not a close.
  bool closed = false;
  bool operator==(const TabSession&) const = default;
};

// At most this many tabs are kept; a larger file is read up to it.
inline constexpr size_t kSessionTabsKept = 500;

std::string SerializeSession(const TabSession& session);
// Nullopt for a file that is no session; tabs without an address, and
// histories that are not base64, are left out (the tab keeps its address).
std::optional<TabSession> ParseSession(std::string_view bytes);

}  // namespace orv
