// The shared program state: every change signal fires once for a real
// change and never for an equal value, and an observer whose connection has
// gone is not called.
#include "shell/program_model.h"

#include <gtest/gtest.h>

#include <memory>

namespace orv {
namespace {

// A new model holds the built-in agent, redirect off, an empty language path and empty lists.
TEST(ProgramModel, StartsOnTheBuiltInAgentWithEmptyLists) {
  ProgramModel model;
  EXPECT_EQ(model.UserAgent, kDefaultUserAgent);
  EXPECT_FALSE(model.RedirectMode);
  EXPECT_TRUE(model.LanguageFile.empty());
  EXPECT_TRUE(model.UserAgents.empty());
  EXPECT_TRUE(model.Feeds.empty());
  EXPECT_TRUE(model.Favorites.empty());
}

TEST(ProgramModel, ValuesTellOncePerRealChange) {
  ProgramModel model;
  std::vector<std::string> agents, languages;
  std::vector<bool> modes;
  Connection a =
      model.UserAgent.Changed.Connect([&](const std::string& v) { agents.push_back(v); });
  Connection r = model.RedirectMode.Changed.Connect([&](bool v) { modes.push_back(v); });
  Connection l =
      model.LanguageFile.Changed.Connect([&](const std::string& v) { languages.push_back(v); });

  // Assigning the default agent tells nothing, the first My Browser tells once and its repeats
  // stay silent, and Set reports whether it changed. RedirectMode false is already held, the
  // toggle tells true, and setting true again is silent; the first clear of the language tells the
  // empty string, the second nothing.
  model.UserAgent = kDefaultUserAgent;
  model.UserAgent = "My Browser";
  model.UserAgent = "My Browser";
  EXPECT_FALSE(model.UserAgent.Set("My Browser"));
  EXPECT_TRUE(model.UserAgent.Set("X was here"));
  model.RedirectMode = false;
  model.RedirectMode = !model.RedirectMode;
  model.RedirectMode = true;
  model.LanguageFile = "/l/Slovenscina.jez";
  model.LanguageFile.clear();
  model.LanguageFile.clear();

  EXPECT_EQ(agents, (std::vector<std::string>{"My Browser", "X was here"}));
  EXPECT_EQ(modes, std::vector<bool>{true});
  EXPECT_EQ(languages, (std::vector<std::string>{"/l/Slovenscina.jez", ""}));
  // The signal tells the value as it is once changed.
  EXPECT_EQ(model.UserAgent.Get(), "X was here");
}

TEST(ProgramModel, SettingsTellWhatDiffersFromWhatWasLastTold) {
  ProgramModel model;
  std::vector<std::string> homes;
  Connection c = model.SettingsChanged.Connect(
      [&](const MainConfig& settings) { homes.push_back(settings.HomePage); });
  // Neither an edit that changes nothing nor storing the current settings back tells anything; the
  // first HomePage edit tells once and its repeat is silent.
  model.ChangeSettings([](MainConfig&) {});
  model.SetSettings(model.Settings());
  model.ChangeSettings([](MainConfig& s) { s.HomePage = "http://home.test/"; });
  model.ChangeSettings([](MainConfig& s) { s.HomePage = "http://home.test/"; });
  // A write that told nobody is told with the next change.
  model.MutableSettings().HomePage = "http://quiet.test/";
  EXPECT_EQ(homes.size(), 1u);
  // This edit changes nothing yet still tells, because the comparison is against the settings last
  // told, not the stored ones, so the quietly written HomePage goes out now; resetting to defaults
  // then tells an empty HomePage.
  model.ChangeSettings([](MainConfig& s) { s.PopupsAllowed = s.PopupsAllowed; });
  MainConfig back;
  model.SetSettings(back);
  EXPECT_EQ(homes, (std::vector<std::string>{"http://home.test/", "http://quiet.test/", ""}));
}

TEST(ProgramModel, ListsTellEachChangeAndKeepTheirEntriesIdentities) {
  ProgramModel model;
  int feeds = 0;
  Connection c = model.Feeds.Changed.Connect([&] { ++feeds; });
  const ListEntries two = {{"A", 0, {"a"}}, {"B", 0, {"b"}}};
  // Assigning an equal list is silent. Below, Append, Erase(0) and the first Replace each tell,
  // while the repeated Replace and the out-of-range Erase(7) do not, giving 4.
  EXPECT_TRUE(model.Feeds.Assign(two));
  EXPECT_FALSE(model.Feeds.Assign(two));
  EXPECT_EQ(feeds, 1);

  // IdAt gives an identity that follows the entry as indexes shift, and IndexOf answers -1 once
  // that entry is gone, or for an id taken past the end.
  const auto b = model.Feeds.IdAt(1);
  model.Feeds.Append({"C", 0, {"c"}});
  model.Feeds.Erase(0);
  EXPECT_EQ(model.Feeds.IndexOf(b), 0) << "B moved up when A went, and is still B";
  model.Feeds.Replace(0, {"B2", 0, {"b"}});
  model.Feeds.Replace(0, {"B2", 0, {"b"}});
  model.Feeds.Erase(7);
  EXPECT_EQ(feeds, 4);
  EXPECT_EQ(model.Feeds.Items(), (ListEntries{{"B2", 0, {"b"}}, {"C", 0, {"c"}}}));
  EXPECT_EQ(model.Feeds.IndexOf(b), 0);
  model.Feeds.Erase(0);
  EXPECT_EQ(model.Feeds.IndexOf(b), -1);
  EXPECT_EQ(model.Feeds.IndexOf(model.Feeds.IdAt(5)), -1);
  // A new list is new entries, even where one equals an old one.
  const auto c_id = model.Feeds.IdAt(0);
  model.Feeds.Assign({{"C", 0, {"c"}}, {"D", 0, {}}});
  EXPECT_EQ(model.Feeds.IndexOf(c_id), -1);

  int agents = 0, favorites = 0;
  Connection u = model.UserAgents.Changed.Connect([&] { ++agents; });
  Connection f = model.Favorites.Changed.Connect([&] { ++favorites; });
  model.UserAgents.Assign({"My Browser"});
  model.UserAgents.Assign({"My Browser"});
  model.Favorites.Append({"Home", 0, {"http://h/"}});
  EXPECT_EQ(agents, 1);
  EXPECT_EQ(favorites, 1);
  // Feeds reached 6 through the Erase and the Assign above; changes to the other lists do not
  // count towards it.
  EXPECT_EQ(feeds, 6);
}

TEST(Signal, ADisconnectedObserverIsNotCalled) {
  Signal<int> signal;
  std::vector<std::string> calls;
  Connection first = signal.Connect([&](int v) { calls.push_back("first " + std::to_string(v)); });
  auto second = std::make_unique<Connection>(
      signal.Connect([&](int v) { calls.push_back("second " + std::to_string(v)); }));
  signal.Emit(1);
  // Destroying a Connection ends its observer just as Disconnect does, so once both are gone the
  // signal holds no connections.
  second.reset();
  signal.Emit(2);
  first.Disconnect();
  EXPECT_FALSE(first.Connected());
  signal.Emit(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
  EXPECT_EQ(signal.ConnectionCount(), 0u);

  // A connection moved on keeps its observer; the one it came from does not.
  Connection moved = signal.Connect([&](int v) { calls.push_back("moved " + std::to_string(v)); });
  Connection keeper = std::move(moved);
  moved.Disconnect();
  signal.Emit(4);
  EXPECT_EQ(calls.back(), "moved 4");
}

TEST(Signal, ObserversMayLeaveDuringAnEmissionAndOutliveTheSignal) {
  auto signal = std::make_unique<Signal<>>();
  int later_calls = 0;
  Connection later;
  // The first observer ends the second one's turn: it is not called.
  Connection first = signal->Connect([&] { later.Disconnect(); });
  later = signal->Connect([&] { ++later_calls; });
  // A disconnection made during an emission takes effect within it, so the later observer is
  // skipped on that same Emit.
  signal->Emit();
  EXPECT_EQ(later_calls, 0);
  signal.reset();
  first.Disconnect();  // harmless once the signal has gone
  EXPECT_FALSE(first.Connected());
}

}  // namespace
}  // namespace orv
