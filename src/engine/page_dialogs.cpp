/*
 * Shows a page's script dialogs as a panel at the top of the page's area and keeps the page's view
 * insensitive while one is open. Ask builds the panel and stores the single pending answer
 * callback; Answer, reached from the buttons, Enter in a prompt's field or Escape, takes that
 * callback, removes the panel through Close, returns the keyboard to the view and calls it. Leave,
 * LoadEnded and NewPage move the page between leaving and not leaving, which decides whether Ask
 * shows a dialog or answers it at once through AnswerUnseen. A count of dialogs in a row brings a
 * stop box, and once it is ticked further dialogs are answered unseen until NewPage.
 */
#include "engine/page_dialogs.h"

#include <gdk/gdkkeysyms.h>

#include "platform/error_report.h"

namespace orv {

namespace {
// A page's text may be of any length; the panel shows the start of it.
constexpr size_t kMessageLimit = 4000;

// Keeps at most kMessageLimit bytes, stepping back over UTF-8 continuation bytes (10xxxxxx) so the
// cut falls on a character's first byte, then adds an ellipsis; e.g. when byte 4000 continues a
// two-byte character, end becomes 3999 and bytes 0 to 3998 are kept.
std::string Shortened(const std::string& text) {
  if (text.size() <= kMessageLimit) return text;
  size_t end = kMessageLimit;
  // Not in the middle of a character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

// The name is how the panel's parts are found, as the header lists.
GtkWidget* NamedButton(const char* label, const char* name) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_name(button, name);
  return button;
}
}  // namespace

PageDialogs::PageDialogs(GtkWidget* area, std::function<GtkWidget*()> view)
    : area_(area), view_(std::move(view)) {}

// The callback is moved out and answer_ cleared before it runs, so anything it calls sees no
// dialog open.
PageDialogs::~PageDialogs() {
  if (!answer_) return;
  ScriptDialogAnswer answer = std::move(answer_);
  answer_ = nullptr;
  RunReported([&] { answer(false, {}); });
}

// The leave-page question and alerts are accepted, any other kind declined, always with empty
// text.
void PageDialogs::AnswerUnseen(const ScriptDialogRequest& request,
                               const ScriptDialogAnswer& answer) {
  // Nothing keeps the user on a page whose questions are not shown.
  const bool accepted =
      request.kind == ScriptDialogKind::kBeforeUnload || request.kind == ScriptDialogKind::kAlert;
  answer(accepted, {});
}

void PageDialogs::Ask(const ScriptDialogRequest& request, ScriptDialogAnswer answer) {
  // A leave-page question is neither counted nor answered unseen for leaving; only the other kinds
  // are.
  const bool leaving = leaving_ && request.kind != ScriptDialogKind::kBeforeUnload;
  // The pre-increment fires OnPageHeld on exactly the kHeldAfter-th such dialog; later ones pass
  // the count and fire nothing until Leave from a non-leaving state, LoadEnded or NewPage resets
  // it.
  if (leaving && ++asked_while_leaving_ == kHeldAfter && OnPageHeld) OnPageHeld();
  if (stopped_ || leaving) {
    AnswerUnseen(request, answer);
    return;
  }
  // One dialog at a time: the open one is answered Cancel, which also removes its panel, before
  // this callback is stored.
  if (answer_) Answer(false);
  answer_ = std::move(answer);
  // Counts shown dialogs since NewPage; LoadEnded keeps the count.
  ++in_row_;
  GtkWidget* view = view_ ? view_() : nullptr;
  // Focus is read before the view is made insensitive, which would take it away.
  const bool had_focus = view && gtk_widget_has_focus(view);

  panel_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(panel_, "page-dialog");
  gtk_container_set_border_width(GTK_CONTAINER(panel_), 8);
  gtk_style_context_add_class(gtk_widget_get_style_context(panel_), "frame");
  // Plain text, never markup: the message is the page's.
  std::string message = request.message;
  // A leave-page question without a message gets this text instead.
  if (request.kind == ScriptDialogKind::kBeforeUnload && message.empty()) {
    message = "This page asks whether you want to leave it.";
  }
  GtkWidget* label = gtk_label_new(Shortened(message).c_str());
  gtk_widget_set_name(label, "page-dialog-message");
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  // At most 12 lines show, the rest cut with an ellipsis at the end.
  gtk_label_set_lines(GTK_LABEL(label), 12);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(panel_), label, FALSE, FALSE, 0);
  // Reset for each dialog, so Answer and Close see only this one's field and stop box.
  entry_ = nullptr;
  if (request.kind == ScriptDialogKind::kPrompt) {
    entry_ = gtk_entry_new();
    gtk_widget_set_name(entry_, "page-dialog-entry");
    gtk_entry_set_text(GTK_ENTRY(entry_), Shortened(request.default_text).c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
    gtk_box_pack_start(GTK_BOX(panel_), entry_, FALSE, FALSE, 0);
  }
  stop_ = nullptr;
  // With kOfferAfter at 3, the stop box first appears on the fourth dialog in a row.
  if (in_row_ > kOfferAfter) {
    stop_ = gtk_check_button_new_with_label(kStopOffer);
    gtk_widget_set_name(stop_, "page-dialog-stop");
    gtk_box_pack_start(GTK_BOX(panel_), stop_, FALSE, FALSE, 0);
  }
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  const bool leave = request.kind == ScriptDialogKind::kBeforeUnload;
  // An alert has only OK.
  if (request.kind != ScriptDialogKind::kAlert) {
    GtkWidget* cancel = NamedButton(leave ? "_Stay on Page" : "_Cancel", "page-dialog-cancel");
    g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                       static_cast<PageDialogs*>(data)->Answer(false);
                     }),
                     this);
    gtk_container_add(GTK_CONTAINER(buttons), cancel);
  }
  // For a leave-page question OK means leave, answered as accepted.
  GtkWidget* ok = NamedButton(leave ? "_Leave Page" : "_OK", "page-dialog-ok");
  gtk_widget_set_can_default(ok, TRUE);
  g_signal_connect(ok, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     static_cast<PageDialogs*>(data)->Answer(true);
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(buttons), ok);
  gtk_box_pack_start(GTK_BOX(panel_), buttons, FALSE, FALSE, 0);
  // Escape is Cancel; Enter in the field is OK.
  g_signal_connect(panel_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                     if (event->keyval != GDK_KEY_Escape) return FALSE;
                     static_cast<PageDialogs*>(data)->Answer(false);
                     return TRUE;
                   }),
                   this);
  if (entry_) {
    g_signal_connect(entry_, "activate", G_CALLBACK(+[](GtkEntry*, gpointer data) {
                       static_cast<PageDialogs*>(data)->Answer(true);
                     }),
                     this);
  }

  gtk_box_pack_start(GTK_BOX(area_), panel_, FALSE, FALSE, 0);
  // Packed first, then moved to position 0, above the view.
  gtk_box_reorder_child(GTK_BOX(area_), panel_, 0);
  gtk_widget_show_all(panel_);
  // The page takes no input while its question is open; the rest of the
  // window does.
  if (view) gtk_widget_set_sensitive(view, FALSE);
  // The keyboard moves to the question only from the page itself, never
  // from the address bar the user is typing in.
  if (had_focus) gtk_widget_grab_focus(entry_ ? entry_ : ok);
}

// Does nothing without an open dialog, so a second click or Escape after the answer is harmless.
void PageDialogs::Answer(bool accepted) {
  if (!answer_) return;
  std::string text;
  // Text is returned only for an accepted prompt; otherwise it is empty.
  if (entry_ && accepted) text = gtk_entry_get_text(GTK_ENTRY(entry_));
  // The stop box is read before Close destroys it.
  if (stop_ && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(stop_))) stopped_ = true;
  // Cleared before the callback runs, so an Ask made from inside it opens a new dialog instead of
  // being cancelled.
  ScriptDialogAnswer answer = std::move(answer_);
  answer_ = nullptr;
  // Checked before the panel is destroyed; the keyboard goes back to the view only when it was in
  // the panel.
  const bool had_focus = panel_ && gtk_container_get_focus_child(GTK_CONTAINER(panel_));
  Close();
  GtkWidget* view = view_ ? view_() : nullptr;
  if (had_focus && view) gtk_widget_grab_focus(view);
  RunReported([&] { answer(accepted, text); });
}

// The view is made sensitive again even when no panel is open.
void PageDialogs::Close() {
  GtkWidget* view = view_ ? view_() : nullptr;
  if (view) gtk_widget_set_sensitive(view, TRUE);
  if (!panel_) return;
  GtkWidget* panel = panel_;
  // The members are cleared before the destroy, so IsOpen is already false.
  panel_ = entry_ = stop_ = nullptr;
  gtk_widget_destroy(panel);
}

void PageDialogs::Leave() {
  // The count resets only on entering the leaving state, so repeated Leave calls keep counting
  // toward kHeldAfter.
  if (!leaving_) asked_while_leaving_ = 0;
  leaving_ = true;
  // leaving_ is set first, so a dialog the cancelled page asks for next is answered unseen.
  Answer(false);
}

// Also lifts a stop and restarts the count toward the stop offer.
void PageDialogs::NewPage() {
  leaving_ = false;
  asked_while_leaving_ = 0;
  stopped_ = false;
  in_row_ = 0;
}

}  // namespace orv
