/*
 * Builds a fixed-size modal dialog, centred and over the main window, whose labels and search icon
 * explain how Quick Web Search is used. ShowHint raises it with the focus on OK, and OK only hides
 * it, so the same window can be shown again.
 */
#include "pagetools/search_hint_window.h"

#include "app/app.h"
#include "shell/main_window.h"

namespace orv {

Tfinfo1::Tfinfo1(App& app, Services& services)
    : SecondaryWindow(app, services, "Tfinfo1", "Orvindel Web Search"),
      root(Gtk::ORIENTATION_VERTICAL, 8),
      Label1("1. Select text"),
      line2(Gtk::ORIENTATION_HORIZONTAL, 4),
      Label2("2. Click the button \"Web Search\" "),
      Label3("or"),
      Label4("press F4 key"),
      buttons(Gtk::ORIENTATION_HORIZONTAL),
      OK("OK") {
  set_resizable(false);
  set_position(Gtk::WIN_POS_CENTER);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_modal(true);
  set_transient_for(app.MainForm());
  SetEscapeRule(EscapeRule::kAlways);
  set_skip_taskbar_hint(true);

  Image1.set_from_icon_name("system-search-symbolic", Gtk::ICON_SIZE_BUTTON);
  // All four labels are left-aligned, so the steps line up under each other.
  for (Gtk::Label* label : {&Label1, &Label2, &Label3, &Label4}) label->set_xalign(0);
  line2.pack_start(Label2, Gtk::PACK_SHRINK);
  line2.pack_start(Image1, Gtk::PACK_SHRINK);

  OK.signal_clicked().connect([this] { OKClick(); });
  // OK must be able to be the default before set_default can make Enter activate it.
  OK.set_can_default(true);
  buttons.set_layout(Gtk::BUTTONBOX_CENTER);
  buttons.pack_start(OK, Gtk::PACK_SHRINK);

  root.set_border_width(16);
  root.pack_start(Label1, Gtk::PACK_SHRINK);
  root.pack_start(line2, Gtk::PACK_SHRINK);
  root.pack_start(Label3, Gtk::PACK_SHRINK);
  root.pack_start(Label4, Gtk::PACK_SHRINK);
  root.pack_start(buttons, Gtk::PACK_SHRINK, 4);
  add(root);
  root.show_all();
  set_default(OK);
}

void Tfinfo1::ShowHint() {
  present();
  // The focus starts on OK, so Enter or Space closes the hint at once.
  OK.grab_focus();
}

void Tfinfo1::OKClick() { hide(); }

}  // namespace orv
