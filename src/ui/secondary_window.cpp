/*
 * Runs a hidden, reusable window as a modal dialog. ShowModal sets `showing_`, shows the window
 * and spins the event loop until EndModal stores `result_`. The close box and Escape both go
 * through CloseRequested.
 */
#include "ui/secondary_window.h"

#include "platform/error_report.h"
#include "platform/main_loop.h"

namespace orv {

ModalResult SecondaryWindow::ShowModal(Gtk::Window* parent) {
  // A second call while one is waiting returns at once and leaves the first showing alone.
  if (showing_) return ModalResult::kCancel;
  showing_ = true;
  result_.reset();
  if (parent) set_transient_for(*parent);
  set_modal(true);
  BeforeShow();
  if (takes_focus_) {
    present();
  } else {
    show();
  }
  AfterShow();
  WaitUntil([this] { return result_.has_value(); });
  hide();
  set_modal(false);
  showing_ = false;
  // The wait can end without a stored result; that counts as Cancel.
  const ModalResult result = result_.value_or(ModalResult::kCancel);
  result_.reset();
  return result;
}

void SecondaryWindow::FixedDialog() {
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_skip_taskbar_hint(true);
  set_position(Gtk::WIN_POS_CENTER);
}

void SecondaryWindow::EndModal(ModalResult result) {
  // Outside a showing the call is ignored, so no stale result can end the next wait.
  if (showing_) result_ = result;
}

void SecondaryWindow::CloseRequested(CloseCause) {
  if (showing_) {
    EndModal(ModalResult::kCancel);
  } else {
    hide();
  }
}

bool SecondaryWindow::on_delete_event(GdkEventAny*) {
  RunReported([&] { CloseRequested(CloseCause::kCloseBox); });
  // Returning true stops the default handler from destroying the window, so it can be shown again.
  return true;
}

bool SecondaryWindow::on_key_press_event(GdkEventKey* event) {
  const bool escape_closes =
      escape_rule_ == EscapeRule::kAlways || (escape_rule_ == EscapeRule::kWhileModal && showing_);
  if (event->keyval == GDK_KEY_Escape && escape_closes) {
    RunReported([&] { CloseRequested(CloseCause::kEscape); });
    return true;
  }
  return Gtk::Window::on_key_press_event(event);
}

}  // namespace orv
