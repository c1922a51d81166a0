/*
 * Builds a find dialog over one browser and passes each search to that browser's backend. The
 * constructor lays out the search entry, Find Next and Close buttons, the match-case and
 * whole-word boxes, an Up/Down pair and a status line, and wires the buttons, the window's close
 * request and Escape to FindNext and Close. FindNext reads the controls into a FindRequest, and
 * the backend's later answer writes the status line. Close only hides the window, so the controls
 * keep their settings for the next Show, and it tells the backend the find is over.
 */
#include "engine/find_dialog.h"

#include <memory>

#include "engine/web_browser.h"
#include "platform/error_report.h"

namespace orv {

FindDialog::FindDialog(TWebBrowser& browser) : browser_(browser) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The sunk reference goes into window_ref_, so window_ stays a valid object after
  // gtk_widget_destroy in the destructor, until the members are released.
  g_object_ref_sink(window_);
  window_ref_.reset(window_);
  gtk_window_set_title(GTK_WINDOW(window_), "Find");
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(window_), 8);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_add(GTK_CONTAINER(window_), grid);

  GtkWidget* label = gtk_label_new_with_mnemonic("Fi_nd what:");
  find_what_ = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(find_what_), 28);
  // Enter in the entry presses the default button, which is Find Next once it is made the default
  // below.
  gtk_entry_set_activates_default(GTK_ENTRY(find_what_), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), find_what_);
  GtkWidget* next = gtk_button_new_with_mnemonic("_Find Next");
  GtkWidget* close = gtk_button_new_with_mnemonic("_Close");
  // A button must be able to be the default before gtk_window_set_default can make it one.
  gtk_widget_set_can_default(next, TRUE);
  match_case_ = gtk_check_button_new_with_mnemonic("Match _case");
  whole_word_ = gtk_check_button_new_with_mnemonic("Match _whole word only");
  GtkWidget* direction = gtk_frame_new("Direction");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  up_ = gtk_radio_button_new_with_mnemonic(nullptr, "_Up");
  // Up and Down form one group, so exactly one of them is active.
  down_ = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(up_), "_Down");
  // Down is active at first, so a first search runs forward.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(down_), TRUE);
  gtk_box_pack_start(GTK_BOX(box), up_, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(box), down_, FALSE, FALSE, 4);
  gtk_container_add(GTK_CONTAINER(direction), box);
  status_ = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(status_), 0);

  gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), find_what_, 1, 0, 2, 1);
  gtk_grid_attach(GTK_GRID(grid), next, 3, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), match_case_, 0, 1, 2, 1);
  // The direction frame spans rows 1 and 2, beside both check boxes.
  gtk_grid_attach(GTK_GRID(grid), direction, 2, 1, 1, 2);
  gtk_grid_attach(GTK_GRID(grid), close, 3, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), whole_word_, 0, 2, 2, 1);
  gtk_grid_attach(GTK_GRID(grid), status_, 0, 3, 4, 1);
  gtk_window_set_default(GTK_WINDOW(window_), next);

  // A search runs inside RunReported; Close below is called directly.
  g_signal_connect_swapped(next, "clicked",
                           G_CALLBACK(+[](FindDialog* d) { RunReported([&] { d->FindNext(); }); }),
                           this);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(+[](FindDialog* d) { d->Close(); }), this);
  // Returning TRUE stops the default handler, so closing the window only hides it through Close,
  // and the same widgets serve the next Show.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, FindDialog* d) {
                     d->Close();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(window_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, FindDialog* d) -> gboolean {
                     // Other keys return FALSE and reach the entry and buttons as usual.
                     if (e->keyval != GDK_KEY_Escape) return FALSE;
                     d->Close();
                     return TRUE;
                   }),
                   this);
}

FindDialog::~FindDialog() {
  // Revoked before anything is torn down, so a search answer that arrives later returns at its
  // alive check instead of writing to status_.
  alive_.Revoke();
  gtk_widget_destroy(window_);
}

void FindDialog::Show() {
  GtkWidget* top = gtk_widget_get_toplevel(browser_.Widget());
  // When the browser's widget is not yet inside a window, the dialog is neither made transient nor
  // placed, and shows where the toolkit puts it.
  if (GTK_IS_WINDOW(top)) {
    gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(top));
    // Centred on the browser's window at every showing, like every other
    // dialog, even when that window has moved since the last one.
    int left = 0, top_y = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(top), &left, &top_y);
    gtk_window_get_size(GTK_WINDOW(top), &width, &height);
    GtkRequisition size;
    // The children are shown before measuring so the preferred size includes them; e.g. a window
    // at (100, 50) of 800×600 and a dialog of 400×150 put the dialog at (300, 275).
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window_)));
    gtk_widget_get_preferred_size(window_, nullptr, &size);
    gtk_window_move(GTK_WINDOW(window_), left + (width - size.width) / 2,
                    top_y + (height - size.height) / 2);
  }
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(find_what_);
  // The whole text is selected, so typing replaces the last search.
  gtk_editable_select_region(GTK_EDITABLE(find_what_), 0, -1);
}

void FindDialog::Close() {
  gtk_widget_hide(window_);
  // Every way of closing reaches this, so the backend hears FindFinish for a button, Escape or the
  // window's close alike.
  browser_.Backend().FindFinish();
}

bool FindDialog::Visible() const { return gtk_widget_get_visible(window_); }

void FindDialog::FindNext() {
  FindRequest request;
  request.text = gtk_entry_get_text(GTK_ENTRY(find_what_));
  // With nothing to find no request is sent and the status stays as it was.
  if (request.text.empty()) return;
  request.match_case = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(match_case_));
  request.whole_word = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(whole_word_));
  // Up means backwards; Down, its partner in the group, means forwards.
  request.backwards = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(up_));
  // A copy goes into the callback, so the message names the text searched even when the entry
  // changes before the answer.
  const std::string text = request.text;
  browser_.Backend().FindText(request, [this, alive = alive_.Watch(), text](bool found) {
    // The answer may come after the dialog is destroyed.
    if (!alive) return;
    // Plain text: what the user typed is never read as markup.
    const std::string status = found ? "Found" : "Cannot find \"" + text + "\"";
    gtk_label_set_text(GTK_LABEL(status_), status.c_str());
  });
}

// The status label's text, which FindNext's answer sets.
std::string FindDialog::Status() const { return gtk_label_get_text(GTK_LABEL(status_)); }

}  // namespace orv
