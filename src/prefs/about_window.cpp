/*
 * Builds the About dialog: a white page holding the program picture, the two names, the version, a
 * clickable maker link, two notice lines and OK. FormActivate fills in the version and shows the
 * update notice stored in the Orvindel folder, if it says anything. Execute shows the dialog
 * modally over the main window and then gives keyboard focus back to the current tab's browser. A
 * left click on the link opens the maker's address in a new tab of the main window and closes the
 * dialog.
 */
#include "prefs/about_window.h"

#include "app/app.h"
#include "platform/files.h"
#include "prefs/update_notice.h"
#include "shell/main_window.h"
#include "ui/program_icon.h"
#include "ui/services.h"

namespace orv {

namespace {

// Every rule is scoped under #Tfabout, and the classes it names are the ones the constructor adds
// to the background and the three labels.
constexpr char kCss[] =
    "#Tfabout, #Tfabout .background { background-color: #ffffff; }"
    "#Tfabout .maker { font-family: 'Times New Roman', serif; font-size: 32px; color: #000000; }"
    "#Tfabout .product { font-family: 'Times New Roman', serif; font-size: 32px;"
    " font-weight: bold; font-style: italic; color: rgb(0,128,192); }"
    "#Tfabout .link { font-weight: bold; text-decoration-line: underline; color: #000000; }";

}  // namespace

Tfabout::Tfabout(App& app, Services& services)
    : SecondaryWindow(app, services, "Tfabout", "About"),
      Label1("Quenmar"),
      Label2("Orvindel"),
      Version("010101010", Gtk::ALIGN_START),
      Label3(ORV_MAKER_URL, Gtk::ALIGN_START),
      BitBtn1("_OK", true),
      box_(Gtk::ORIENTATION_VERTICAL, 10),
      names_(Gtk::ORIENTATION_HORIZONTAL, 8) {
  set_resizable(false);
  set_keep_above(true);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_skip_taskbar_hint(true);
  set_position(Gtk::WIN_POS_CENTER);
  set_default_size(453, 279);
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kCss);
  // The provider is installed for the whole screen at application priority, so these rules win
  // over the theme; the #Tfabout scope keeps them to this window.
  get_style_context()->add_provider_for_screen(get_screen(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  background_.get_style_context()->add_class("background");
  Label1.get_style_context()->add_class("maker");
  Label2.get_style_context()->add_class("product");
  Label3.get_style_context()->add_class("link");
  // When ProgramPicture yields nothing, the themed icon of the same name stands in at the same
  // 60-pixel size.
  if (auto picture = ProgramPicture(services.folders.program_dir, 60)) {
    Image1.set(picture);
  } else {
    Image1.set_from_icon_name("orvindel", Gtk::ICON_SIZE_DIALOG);
    Image1.set_pixel_size(60);
  }
  // Either source ends up in a 60 by 60 box, so the row of names keeps its layout.
  Image1.set_size_request(60, 60);
  names_.pack_start(Image1, Gtk::PACK_SHRINK);
  names_.pack_start(Label1, Gtk::PACK_SHRINK);
  names_.pack_start(Label2, Gtk::PACK_SHRINK);
  link_.add(Label3);
  // The link has no window of its own, so the white background shows through it; the button-press
  // mask still lets it receive the click handled below.
  link_.set_visible_window(false);
  link_.add_events(Gdk::BUTTON_PRESS_MASK);
  // The cursor can only be set once the widget is realized, because get_window() has no window
  // before then.
  link_.signal_realize().connect(
      [this] { link_.get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer")); });
  link_.signal_button_press_event().connect([this](GdkEventButton* event) {
    // Only the left button follows the link; returning false lets other buttons go on to the
    // default handling.
    if (event->button != 1) return false;
    Label3Click();
    return true;
  });
  BitBtn1.set_halign(Gtk::ALIGN_END);
  BitBtn1.signal_clicked().connect([this] { EndModal(ModalResult::kOk); });
  box_.set_border_width(16);
  box_.pack_start(names_, Gtk::PACK_SHRINK);
  box_.pack_start(Version, Gtk::PACK_SHRINK);
  box_.pack_start(link_, Gtk::PACK_SHRINK);
  box_.pack_start(Status1, Gtk::PACK_SHRINK);
  box_.pack_start(Status2, Gtk::PACK_SHRINK);
  box_.pack_end(BitBtn1, Gtk::PACK_SHRINK);
  background_.add(box_);
  add(background_);
  background_.show_all();
  // This runs after show_all, so a later show_all on the window leaves both notice lines hidden
  // until FormActivate shows them.
  Status1.set_no_show_all(true);
  Status2.set_no_show_all(true);
  Status1.hide();
  Status2.hide();
}

void Tfabout::FormActivate() {
  Version.set_text(std::string("Version ") + ORV_VERSION);
  // A notice shows only when the file is there and says something.
  Status1.hide();
  Status2.hide();
  // At most 64 KiB is read; a missing or unreadable file ends here with both lines still hidden.
  const auto bytes = ReadFileBytes(services().folders.OrvindelDir() + kUpdateNoticeFile, 64 * 1024);
  if (!bytes) return;
  if (auto notice = ReadUpdateNotice(*bytes)) {
    Status1.set_text(notice->first);
    Status2.set_text(notice->second);
    Status1.show();
    // The second line shows only when the notice has text for it.
    Status2.set_visible(!notice->second.empty());
  }
}

void Tfabout::Execute() {
  TMainForm& main = app().MainForm();
  // The dialog is modal over the main window; afterwards focus goes back to the current tab's
  // browser, if there is one.
  ShowModal(&main);
  if (TWebBrowser* wb = main.GetCurrentWB()) wb->GrabFocus();
}

void Tfabout::Label3Click() {
  TMainForm& main = app().MainForm();
  main.x108Click();
  main.OpenTab(" ", "Blank Page");
  main.e3.set_text(ORV_MAKER_URL);
  main.sbrefreshClick();
  main.e3.set_text(ORV_MAKER_URL);
  // The modal loop ends with OK, and the window is then hidden.
  EndModal(ModalResult::kOk);
  hide();
}

}  // namespace orv
