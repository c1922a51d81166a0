// ProgramModel: the state that several windows share, owned by App. Each
// piece has a change signal, so that whoever shows or uses it follows it
// instead of being told by hand: the program-wide settings, the current user
// agent, the redirect mode, the language file the captions come from, and
// the feed, user-agent and favorites lists.
//
// It lives beside the main window because the settings it holds are the
// main configuration's; it includes only core headers, so any window and the
// unit tests can use it.
#pragma once

#include <functional>
#include <string>

#include "common/observable.h"
#include "favorites/list_file.h"
#include "shell/download_list.h"
#include "shell/main_config.h"

namespace orv {

class ProgramModel {
 public:
  ProgramModel();
  ProgramModel(const ProgramModel&) = delete;
  ProgramModel& operator=(const ProgramModel&) = delete;

  // The settings as they are now. Writes through MutableSettings are the
  // main window's own bookkeeping and are announced by the next
  // ChangeSettings or SetSettings that finds the settings different from
  // what the observers last heard.
  const MainConfig& Settings() const { return settings_; }
  MainConfig& MutableSettings() { return settings_; }
  void SetSettings(const MainConfig& settings);
  void ChangeSettings(const std::function<void(MainConfig&)>& change);
  Signal<const MainConfig&> SettingsChanged;

  // Set to the built-in default at every start; never stored.
  Observable<std::string> UserAgent{kDefaultUserAgent};
  // Every page a page opens goes to the side panel while this is on.
  Observable<bool> RedirectMode{false};
  // The language file the captions are read from; empty reads none.
  Observable<std::string> LanguageFile;

  // The optional user agents, in the sorted order the Options window keeps.
  ObservableList<std::string> UserAgents;
  // The feeds and the favorites, each in the user's order.
  ObservableList<ListEntry> Feeds;
  ObservableList<ListEntry> Favorites;
  // The downloads of this run.
  DownloadList Downloads;

 private:
  void AnnounceSettings();

  MainConfig settings_;
  // What SettingsChanged last told.
  MainConfig announced_;
};

}  // namespace orv
