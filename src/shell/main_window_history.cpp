// The history in the main window: the suggestion list under the address bar
// and the history window's command.
#include "app/app.h"
#include "common/text.h"
#include "history/history_store.h"
#include "history/history_window.h"
#include "history/suggestion_popup_widget.h"
#include "shell/main_window.h"

namespace orv {

void TMainForm::History1Click() { app_.fhistory().ShowHistory(); }

// Each favorite with at least one sub item is offered, pairing its first sub item with its
// caption; favorites with no sub items are skipped.
std::vector<Suggestion> TMainForm::FindSuggestions(const std::string& typed) {
  std::vector<Suggestion> favorites;
  for (const ListEntry& entry : app_.Model().Favorites.Items()) {
    if (!entry.sub_items.empty()) favorites.push_back({entry.sub_items[0], entry.caption});
  }
  return orv::FindSuggestions(app_.History(), std::move(favorites), typed, HistoryNow());
}

void TMainForm::e3Edited() {
  const std::string typed = e3.get_text();
  // Text that is empty or only blanks closes the list instead of asking for suggestions that match
  // nothing.
  if (TrimBlanks(typed).empty()) {
    CloseSuggestions();
    return;
  }
  // The history handler is connected on the first edit that shows a list and reused after that; it
  // searches again with the text the list stored, not whatever the address bar holds now.
  if (!history_changed_.Connected()) {
    // A title or a visit written while the list shows is in it at once.
    history_changed_ = app_.History().Changed.Connect([this] {
      if (!suggestions_.IsOpen()) return;
      suggestions_.Refresh(FindSuggestions(suggestions_.Typed()));
      ShowSuggestionPopup();
    });
  }
  suggestions_.Show(typed, FindSuggestions(typed));
  ShowSuggestionPopup();
}

void TMainForm::ShowSuggestionPopup() {
  // The popup is made only when the list is open, then kept: closing only hides it.
  if (!suggestion_popup_) {
    if (!suggestions_.IsOpen()) return;
    suggestion_popup_ = std::make_unique<TSuggestionPopup>(suggestions_);
    // A row click goes through the list's own Click, so its outcome is applied the same way as a
    // key's.
    suggestion_popup_->OnClick = [this](int row) { ApplySuggestion(suggestions_.Click(row)); };
  }
  suggestion_popup_->Follow(e3);
  suggestion_popup_->Redraw();
}

void TMainForm::CloseSuggestions() {
  suggestions_.Close();
  if (suggestion_popup_) suggestion_popup_->hide();
}

bool TMainForm::SuggestionKey(const GdkEventKey& event) {
  // Returning false lets the key reach the address bar as usual; any key held with Ctrl, Alt or
  // Shift is never taken.
  if (!suggestions_.IsOpen() || !e3.is_focus()) return false;
  if (event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) return false;
  SuggestionList::Key key;
  switch (event.keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      key = SuggestionList::Key::kUp;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      key = SuggestionList::Key::kDown;
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      key = SuggestionList::Key::kEnter;
      break;
    case GDK_KEY_Escape:
      key = SuggestionList::Key::kEscape;
      break;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      key = SuggestionList::Key::kDelete;
      break;
    default:
      return false;
  }
  const SuggestionList::Outcome outcome = suggestions_.Press(key);
  ApplySuggestion(outcome);
  // The outcome is applied whether or not it was handled; handled only decides whether the key is
  // consumed.
  return outcome.handled;
}

void TMainForm::ApplySuggestion(const SuggestionList::Outcome& outcome) {
  // A removal is done first, even when the same outcome also opens a page or sets text.
  if (outcome.forget) app_.History().RemovePage(*outcome.forget);
  if (outcome.open) {
    // The chosen page opens as it is: it was visited, so there is nothing
    // to check and nothing to search.
    CloseSuggestions();
    const std::string address = *outcome.open;
    address_typed_ = false;
    e3.set_text(address);
    TWebBrowser* wb = GetCurrentWB();
    // With no current browser the address bar still shows the chosen address, but nothing loads.
    if (!wb) return;
    wb->GrabFocus();
    wb->Navigate(address);
    return;
  }
  if (outcome.text) {
    e3.set_text(*outcome.text);
    // Position -1 puts the cursor after the last character.
    e3.set_position(-1);
  }
  // The popup follows the list's state after the key: redrawn while the list is open, hidden once
  // it has closed.
  if (suggestions_.IsOpen()) {
    ShowSuggestionPopup();
  } else if (suggestion_popup_) {
    suggestion_popup_->hide();
  }
}

}  // namespace orv
