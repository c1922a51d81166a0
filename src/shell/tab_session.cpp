/*
 * Turns a tab session into the text of an INI file and back. A [Session] section holds the active
 * index, the closed flag and the count, followed by one TabN section per tab with its address and
 * its base64 history.
 */
#include "shell/tab_session.h"

#include <algorithm>

#include "common/ini_file.h"
#include "common/text.h"

namespace orv {

namespace {
constexpr char kSection[] = "Session";
std::string TabSection(size_t index) { return "Tab" + std::to_string(index); }
}  // namespace

std::string SerializeSession(const TabSession& session) {
  IniFile file;
  file.WriteInteger(kSection, "Active", session.active);
  file.WriteBool(kSection, "Closed", session.closed);
  const size_t count = std::min(session.tabs.size(), kSessionTabsKept);
  file.WriteInteger(kSection, "Count", static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    // An address is one line of the file whatever it holds.
    std::string address = session.tabs[i].address;
    std::replace_if(
        address.begin(), address.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    file.WriteString(TabSection(i), "Address", address);
    file.WriteString(TabSection(i), "History", Base64Encode(session.tabs[i].state));
  }
  return file.Serialize();
}

std::optional<TabSession> ParseSession(std::string_view bytes) {
  const IniFile file = IniFile::Parse(bytes);
  // The Count key marks a session file; bytes without it are not taken as one.
  if (!file.HasKey(kSection, "Count")) return std::nullopt;
  TabSession session;
  session.closed = file.ReadBool(kSection, "Closed", false);
  const int count =
      std::clamp(file.ReadInteger(kSection, "Count", 0), 0, static_cast<int>(kSessionTabsKept));
  const int active = file.ReadInteger(kSection, "Active", 0);
  for (int i = 0; i < count; ++i) {
    SessionTab tab;
    tab.address = file.ReadString(TabSection(i), "Address", "");
    if (TrimBlanks(tab.address).empty()) continue;
    tab.state = Base64Decode(file.ReadString(TabSection(i), "History", "")).value_or("");
    // Active is re-indexed over the tabs that are kept. With tab 1 blank and Active=2, the active
    // tab becomes index 1. If Active names a skipped or missing tab, active stays 0.
    if (i == active) session.active = static_cast<int>(session.tabs.size());
    session.tabs.push_back(std::move(tab));
  }
  return session;
}

}  // namespace orv
