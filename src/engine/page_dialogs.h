// The script dialogs of one page: shown in the page's own area, above the
// page, which takes no input meanwhile; the rest of the program goes on.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "engine/browser_backend.h"

namespace orv {

class PageDialogs {
 public:
  // After this many dialogs of a page in a row, the next one offers to stop
  // the page's dialogs.
  static constexpr int kOfferAfter = 3;
  // A page being left that asks this many more times holds its process
  // with a script that never ends.
  static constexpr int kHeldAfter = 3;
  static constexpr const char* kStopOffer = "Prevent this page from creating more dialogs";

  // `area` is the vertical box the page's view stands in; `view` answers
  // that view, which may change.
  PageDialogs(GtkWidget* area, std::function<GtkWidget*()> view);
  // Answers an open dialog with Cancel.
  ~PageDialogs();
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // Shows the dialog, or answers it at once when the page's dialogs are
  // stopped or the page is being left. A dialog still open is answered
  // Cancel first.
  void Ask(const ScriptDialogRequest& request, ScriptDialogAnswer answer);
  // The user leaves the page (an address, Refresh, Back, closing): the open
  // dialog is answered Cancel, and until the next page arrives the page's
  // further alerts, confirms and prompts are answered at once. When the
  // page keeps asking (kHeldAfter times), OnPageHeld runs, once: its script
  // does not let go, and the new page would never arrive.
  void Leave();
  std::function<void()> OnPageHeld;
  // A new page has arrived: its dialogs count from nothing and show again.
  void NewPage();
  // The load ended without a new page: dialogs show again, the count and a
  // stop stay.
  void LoadEnded() {
    leaving_ = false;
    asked_while_leaving_ = 0;
  }

  bool IsOpen() const { return panel_ != nullptr; }
  bool Stopped() const { return stopped_; }
  // The panel while a dialog is open (named "page-dialog"); its parts are
  // named "page-dialog-message", "-entry", "-stop", "-ok" and "-cancel".
  GtkWidget* Panel() const { return panel_; }
  // Answers the open dialog as its buttons do, with the stop box as it is.
  void Answer(bool accepted);

 private:
  // Answers at once what a dialog that is not shown answers.
  static void AnswerUnseen(const ScriptDialogRequest& request, const ScriptDialogAnswer& answer);
  void Close();

  GtkWidget* area_;
  std::function<GtkWidget*()> view_;
  GtkWidget* panel_ = nullptr;
  GtkWidget* entry_ = nullptr;
  GtkWidget* stop_ = nullptr;
  ScriptDialogAnswer answer_;
  int in_row_ = 0;
  bool stopped_ = false;
  bool leaving_ = false;
  int asked_while_leaving_ = 0;
};

}  // namespace orv
