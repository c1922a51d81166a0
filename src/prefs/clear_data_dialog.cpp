/*
 * Shows four check boxes and a time range. Each toggle or range change rebuilds a ClearChoice from
 * the controls, which decides whether Clear can be pressed and whether the cookie note shows.
 * Clear closes the dialog and then removes what was ticked: history visits from the range's start
 * on, the session file (and the main window stops keeping one), and the engine's cookies and
 * cache. When the engine does not finish, a warning appears over the main window.
 */
#include "prefs/clear_data_dialog.h"

#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "engine/engine_service.h"
#include "history/history_store.h"
#include "shell/main_window.h"
#include "shell/tab_session.h"
#include "ui/services.h"

namespace orv {

namespace {

// The range choice's rows, in the order of ClearRange.
constexpr const char* kRangeNames[] = {"Last hour", "Last day", "Last week", "Everything"};

}  // namespace

ClearBrowsingDataDialog::ClearBrowsingDataDialog(App& app, Services& services)
    : SecondaryWindow(app, services, "ClearBrowsingData", "Clear Browsing Data") {
  FixedDialog();
  set_border_width(12);
  // The rows are appended in ClearRange order, so Choice can cast a row number straight to the
  // enum; row 0 is the last hour.
  for (const char* name : kRangeNames) range_choice.append(name);
  range_choice.set_active(0);
  // History, cookies and cache start out ticked; the kept tabs do not.
  for (Gtk::CheckButton* box : {&history_box, &cookies_box, &cache_box}) box->set_active(true);
  range_row_.pack_start(range_label_, Gtk::PACK_SHRINK);
  range_row_.pack_start(range_choice, Gtk::PACK_SHRINK);
  box_.pack_start(range_row_, Gtk::PACK_SHRINK);
  for (Gtk::CheckButton* box : {&history_box, &cookies_box, &cache_box, &session_box}) {
    box_.pack_start(*box, Gtk::PACK_SHRINK);
    box->signal_toggled().connect([this] { UpdateControls(); });
  }
  range_choice.signal_changed().connect([this] { UpdateControls(); });
  cookies_note.set_halign(Gtk::ALIGN_START);
  // The note stays hidden through show_all below, and only UpdateControls shows it.
  cookies_note.set_no_show_all(true);
  box_.pack_start(cookies_note, Gtk::PACK_SHRINK);
  buttons_.set_layout(Gtk::BUTTONBOX_END);
  buttons_.set_spacing(6);
  buttons_.pack_start(cancel_button);
  buttons_.pack_start(clear_button);
  box_.pack_start(buttons_, Gtk::PACK_SHRINK);
  add(box_);
  box_.show_all();
  clear_button.signal_clicked().connect([this] { ClearClick(); });
  cancel_button.signal_clicked().connect([this] { EndModal(ModalResult::kCancel); });
}

void ClearBrowsingDataDialog::Execute(Gtk::Window* parent) {
  // This runs before showing, so Clear's state and the note match whatever the boxes kept from an
  // earlier opening.
  UpdateControls();
  ShowModal(parent);
}

ClearChoice ClearBrowsingDataDialog::Choice() const {
  ClearChoice choice;
  choice.history = history_box.get_active();
  choice.cookies = cookies_box.get_active();
  choice.cache = cache_box.get_active();
  choice.session = session_box.get_active();
  const int row = range_choice.get_active_row_number();
  // A row of -1 (nothing selected) or one beyond the enum falls back to the last hour.
  choice.range = row >= 0 && row <= static_cast<int>(ClearRange::kEverything)
                     ? static_cast<ClearRange>(row)
                     : ClearRange::kLastHour;
  return choice;
}

void ClearBrowsingDataDialog::UpdateControls() {
  const ClearChoice choice = Choice();
  clear_button.set_sensitive(choice.Any());
  cookies_note.set_visible(choice.cookies && choice.range != ClearRange::kEverything);
}

void ClearBrowsingDataDialog::ClearClick() {
  const ClearChoice choice = Choice();
  // If nothing is ticked, nothing happens, even though UpdateControls already disables the button
  // in that case.
  if (!choice.Any()) return;
  // The dialog goes first: the engine's clear is waited for, and the
  // window must not be pressed again meanwhile.
  EndModal(ModalResult::kOk);
  hide();
  Clear(choice);
}

void ClearBrowsingDataDialog::Clear(const ClearChoice& choice) {
  // For everything, ClearFromUs gives 0, so every visit goes.
  if (choice.history) app().History().RemoveVisitsSince(ClearFromUs(choice.range, HistoryNow()));
  if (choice.session) {
    // What the window would write back at its close is what was cleared.
    app().MainForm().SetKeepsSession(false);
    std::error_code ec;
    // The error_code overload means a session file that is missing or cannot be removed is passed
    // over silently.
    std::filesystem::remove(services().folders.OrvindelDir() + kSessionFile, ec);
  }
  // The engine receives the span, not a start time; a span of 0 asks it to clear everything. A
  // false return is reported over the main window because this dialog is already hidden.
  if ((choice.cookies || choice.cache) &&
      !services().engine->ClearSiteData({choice.cookies, choice.cache},
                                        ClearSpanUs(choice.range))) {
    services().dialogs->MessageBox(
        &app().MainForm(), "The web engine did not finish clearing its data in time.",
        "Clear Browsing Data", MsgButtons::kOk, MsgIcon::kWarning, MsgResult::kOk);
  }
}

}  // namespace orv
