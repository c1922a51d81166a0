/*
 * Drives a SuggestionList through Show, Refresh, Press and Click, and checks what each call
 * reports: whether the key was handled, the text the address bar should show, and any address to
 * open or to forget. Each case starts from a fresh list shown for the typed text "ex", so the
 * chosen index begins at -1, meaning no row is chosen. The list keeps the typed text so that
 * Escape, wrapping past the last row and forgetting the only row can put it back.
 */
#include "history/suggestion_list.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Key = SuggestionList::Key;

// Builds rows that differ only by address, with the other fields fixed, so only the address can
// affect choosing, opening and forgetting.
std::vector<Suggestion> Rows(std::initializer_list<const char*> addresses) {
  std::vector<Suggestion> rows;
  for (const char* a : addresses) rows.push_back({a, "", 1, 0, false});
  return rows;
}

// A sequence of keys on a list of three rows typed as "ex": what the
// address bar shows and what opens or is forgotten after each.
TEST(SuggestionList, KeysMoveOpenRestoreAndForget) {
  struct Step {
    Key key;
    bool handled;
    const char* text;  // nullptr: unchanged
    int chosen;
    // nullptr in open or forget means nothing opened or forgotten; the loop compares those as "".
    const char* open;
    const char* forget;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool open_after;
  } cases[] = {
      {"down moves and wraps through the typed text",
       {{Key::kDown, true, "http://a/", 0, nullptr, nullptr},
        {Key::kDown, true, "http://b/", 1, nullptr, nullptr},
        {Key::kDown, true, "http://c/", 2, nullptr, nullptr},
        {Key::kDown, true, "ex", -1, nullptr, nullptr}},
       true},
      {"up from the text goes to the last row",
       {{Key::kUp, true, "http://c/", 2, nullptr, nullptr},
        {Key::kUp, true, "http://b/", 1, nullptr, nullptr}},
       true},
      {"enter opens the chosen row",
       {{Key::kDown, true, "http://a/", 0, nullptr, nullptr},
        {Key::kDown, true, "http://b/", 1, nullptr, nullptr},
        {Key::kEnter, true, nullptr, -1, "http://b/", nullptr}},
       false},
      {"enter without a chosen row is the address bar's",
       {{Key::kEnter, false, nullptr, -1, nullptr, nullptr}},
       false},
      {"escape restores the typed text",
       {{Key::kDown, true, "http://a/", 0, nullptr, nullptr},
        {Key::kEscape, true, "ex", -1, nullptr, nullptr}},
       false},
      {"delete without a chosen row edits the text",
       {{Key::kDelete, false, nullptr, -1, nullptr, nullptr}},
       true},
      {"delete forgets the chosen row and the next one takes its place",
       {{Key::kDown, true, "http://a/", 0, nullptr, nullptr},
        {Key::kDelete, true, "http://b/", 0, nullptr, "http://a/"}},
       true},
      {"delete of the last row chooses the one above",
       {{Key::kUp, true, "http://c/", 2, nullptr, nullptr},
        {Key::kDelete, true, "http://b/", 1, nullptr, "http://c/"}},
       true},
  };
  for (const Case& c : cases) {
    SuggestionList list;
    list.Show("ex", Rows({"http://a/", "http://b/", "http://c/"}));
    for (const Step& step : c.steps) {
      const auto out = list.Press(step.key);
      EXPECT_EQ(out.handled, step.handled) << c.name;
      // An absent optional and a nullptr expectation both become "(unchanged)", so they compare
      // equal and nullptr is never read.
      EXPECT_EQ(out.text.value_or("(unchanged)"), step.text ? step.text : "(unchanged)") << c.name;
      EXPECT_EQ(list.Chosen(), step.chosen) << c.name;
      EXPECT_EQ(out.open.value_or(""), step.open ? step.open : "") << c.name;
      EXPECT_EQ(out.forget.value_or(""), step.forget ? step.forget : "") << c.name;
    }
    EXPECT_EQ(list.IsOpen(), c.open_after) << c.name;
  }
}

TEST(SuggestionList, ForgettingTheOnlyRowClosesAndRestores) {
  SuggestionList list;
  list.Show("ex", Rows({"http://a/"}));
  list.Press(Key::kDown);
  // With the only row chosen, Delete forgets it and leaves no row to move to, so the list closes
  // and the typed text "ex" comes back.
  const auto out = list.Press(Key::kDelete);
  EXPECT_EQ(out.text.value_or(""), "ex");
  EXPECT_FALSE(list.IsOpen());
  // A closed list takes no key.
  EXPECT_FALSE(list.Press(Key::kDown).handled);
}

TEST(SuggestionList, NewRowsKeepTheChosenAddressAndClicksOpen) {
  SuggestionList list;
  list.Show("ex", Rows({"http://a/", "http://b/"}));
  list.Press(Key::kDown);
  list.Press(Key::kDown);
  list.Refresh(Rows({"http://new/", "http://a/", "http://b/"}));
  EXPECT_EQ(list.Chosen(), 2);
  // When the chosen address is gone the choice is cleared to -1 rather than moved to a neighbour.
  list.Refresh(Rows({"http://a/"}));
  EXPECT_EQ(list.Chosen(), -1);
  // Index 5 is past the single row, so the click is not handled; a click in range opens its
  // address and closes the list.
  EXPECT_FALSE(list.Click(5).handled);
  EXPECT_EQ(list.Click(0).open.value_or(""), "http://a/");
  EXPECT_FALSE(list.IsOpen());
  // Showing with no rows leaves the list closed.
  list.Show("ex", {});
  EXPECT_FALSE(list.IsOpen());
}

}  // namespace
}  // namespace orv
