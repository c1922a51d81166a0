/*
 * Collects settings of the main window: the quick search choice, where search results open, site
 * icons, cache clearing on refresh, pop-ups, remote feed content, reopening tabs, and the
 * user-agent list. The check boxes and engine buttons are filled from the main window's settings
 * once, at construction; FormClose runs after every modal showing, writes them back and triggers
 * the matching main-window actions. The user-agent list is the app model's list and is always
 * stored sorted; its Changed signal refills the combo. SaveUserAgents writes the list to the
 * Orvindel folder only when it differs from what was last read or written there.
 */
#include "prefs/options_window.h"

#include "app/app.h"
#include "engine/web_browser.h"
#include "platform/desktop_integration.h"
#include "platform/files.h"
#include "prefs/add_string_dialog.h"
#include "prefs/clear_data_dialog.h"
#include "prefs/home_page_dialog.h"
#include "prefs/language_dialog.h"
#include "prefs/user_agents.h"
#include "shell/main_config.h"
#include "shell/main_window.h"
#include "ui/services.h"

namespace orv {

namespace {
// Far above any real list; a larger file is not a user-agent list.
constexpr size_t kMaxUserAgentFile = 1024 * 1024;

// Turns the button into an icon-only button whose tooltip names its action.
void Small(Gtk::Button& button, const char* icon, const char* hint) {
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button.set_tooltip_text(hint);
}

// The row is managed, so the container it is packed into owns it; callers pack the returned
// pointer straight away.
Gtk::Box* Row(std::initializer_list<Gtk::Widget*> widgets) {
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 6));
  for (Gtk::Widget* w : widgets) row->pack_start(*w, Gtk::PACK_SHRINK);
  return row;
}
}  // namespace

Tfoptions::Tfoptions(App& app, Services& services)
    : SecondaryWindow(app, services, "Tfoptions", "Options"),
      sbhomepage("Home Page"),
      sbc("Progress bar color"),
      SpeedButton1("Set transparent"),
      sbjezik("Language"),
      brg("Quick Web search "),
      brg1("Google"),
      brg2("Bing"),
      brg3("Yahoo"),
      brg4("Wikipedia"),
      LabelResults("Show results "),
      rbsa("New Tab"),
      rbsb("Window"),
      bcustavi("Disable Fav icons"),
      cb4("Delete Temporary Internet files on refresh"),
      cb5("Turn Off Pop-up blocker"),
      cbfeedremote("Load images and other remote content in feeds"),
      GroupBox1(" User agent "),
      LabelExplain("The user agent is what the browser sends to visited servers to identify itself",
                   Gtk::ALIGN_START),
      LabelDefault("Orvindel default user agent string", Gtk::ALIGN_START),
      LabelCurrent("Current user agent", Gtk::ALIGN_START),
      LabelOptional("Optional user agent string", Gtk::ALIGN_START),
      sbset("Set default "),
      sbset2("Set default "),
      BitBtn1("Close"),
      sbdeffaultbrowser("Default Browser"),
      user_agents_(app.Model().UserAgents),
      box_(Gtk::ORIENTATION_VERTICAL, 8) {
  FixedDialog();
  set_border_width(12);

  // The four engine buttons share one group, so exactly one of them is active; brg1 is the group's
  // default.
  Gtk::RadioButton::Group engines = brg1.get_group();
  brg2.set_group(engines);
  brg3.set_group(engines);
  brg4.set_group(engines);
  auto* engine_box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  for (Gtk::RadioButton* b : {&brg1, &brg2, &brg3, &brg4})
    engine_box->pack_start(*b, Gtk::PACK_SHRINK);
  engine_box->set_border_width(6);
  brg.add(*engine_box);
  // The two places for search results form a group of their own, separate from the engines.
  Gtk::RadioButton::Group places = rbsa.get_group();
  rbsb.set_group(places);

  // Both fields only display an agent; new text comes from the add and edit dialogs.
  e_ua.set_editable(false);
  L5.set_editable(false);
  e_ua.set_width_chars(60);
  L5.set_width_chars(60);
  Small(SpeedButton4, "list-add-symbolic", "Add user agent string");
  Small(sbminus, "list-remove-symbolic", "Remove user agent string");
  Small(sbedit, "document-edit-symbolic", "Edit");
  auto* agents = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6));
  agents->set_border_width(8);
  agents->pack_start(LabelExplain, Gtk::PACK_SHRINK);
  agents->pack_start(LabelDefault, Gtk::PACK_SHRINK);
  agents->pack_start(*Row({&e_ua, &sbset}), Gtk::PACK_SHRINK);
  agents->pack_start(LabelCurrent, Gtk::PACK_SHRINK);
  agents->pack_start(*Row({&L5}), Gtk::PACK_SHRINK);
  agents->pack_start(*Row({&SpeedButton4, &sbminus, &sbedit, &sbset2}), Gtk::PACK_SHRINK);
  agents->pack_start(LabelOptional, Gtk::PACK_SHRINK);
  agents->pack_start(cbx, Gtk::PACK_SHRINK);
  GroupBox1.add(*agents);

  box_.pack_start(*Row({&sbhomepage, &sbc, &SpeedButton1, &sbjezik}), Gtk::PACK_SHRINK);
  box_.pack_start(brg, Gtk::PACK_SHRINK);
  box_.pack_start(*Row({&LabelResults, &rbsa, &rbsb}), Gtk::PACK_SHRINK);
  box_.pack_start(bcustavi, Gtk::PACK_SHRINK);
  box_.pack_start(cb4, Gtk::PACK_SHRINK);
  box_.pack_start(cb5, Gtk::PACK_SHRINK);
  box_.pack_start(cbfeedremote, Gtk::PACK_SHRINK);
  box_.pack_start(cbreopen, Gtk::PACK_SHRINK);
  box_.pack_start(*Row({&sbclear}), Gtk::PACK_SHRINK);
  box_.pack_start(GroupBox1, Gtk::PACK_SHRINK);
  BitBtn1.set_halign(Gtk::ALIGN_END);
  box_.pack_start(BitBtn1, Gtk::PACK_SHRINK);
  add(box_);
  box_.show_all();

  sbhomepage.signal_clicked().connect([this] { sbhomepageClick(); });
  sbc.signal_clicked().connect([this] { sbcClick(); });
  SpeedButton1.signal_clicked().connect([this] { SpeedButton1Click(); });
  sbjezik.signal_clicked().connect([this] { sbjezikClick(); });
  cb4.signal_toggled().connect([this] {
    // filling_ is true while the constructor sets the initial state, so that set_active does not
    // run cb4Click as though the user had clicked.
    if (!filling_) cb4Click();
  });
  sbset.signal_clicked().connect([this] { sbsetClick(); });
  sbset2.signal_clicked().connect([this] { sbset2Click(); });
  SpeedButton4.signal_clicked().connect([this] { SpeedButton4Click(); });
  sbminus.signal_clicked().connect([this] { sbminusClick(); });
  sbedit.signal_clicked().connect([this] { sbeditClick(); });
  BitBtn1.signal_clicked().connect([this] { EndModal(ModalResult::kCancel); });
  // this->app() is needed here because the constructor's parameter `app` hides the member
  // function.
  sbclear.signal_clicked().connect([this] { this->app().ClearData().Execute(this); });

  // Creation: the window's values come from the settings once; later
  // openings do not refresh them.
  const MainConfig& settings = app.MainForm().Settings;
  filling_ = true;
  bcustavi.set_active(settings.SiteIconsOff);
  Gtk::RadioButton* engine_buttons[] = {&brg1, &brg2, &brg3, &brg4};
  // SearchEngine counts from 1: for example, 3 activates brg3; any other value leaves brg1 active.
  if (settings.SearchEngine >= 1 && settings.SearchEngine <= 4) {
    engine_buttons[settings.SearchEngine - 1]->set_active(true);
  }
  cb4.set_active(settings.ClearCacheOnRefresh);
  cb5.set_active(settings.PopupsAllowed);
  cbfeedremote.set_active(settings.FeedRemoteContent);
  cbreopen.set_active(settings.ReopenTabs);
  filling_ = false;

  // The connection is kept in list_changed_, so any later change to the model's list refills the
  // combo through FillList.
  list_changed_ = user_agents_.Changed.Connect([this] { FillList(); });
  // The built-in list is used only when the file cannot be read; a file that is read replaces it,
  // even if it parses to nothing.
  std::vector<std::string> list = InitialUserAgents();
  const std::string path = services.folders.OrvindelDir() + kUserAgentFile;
  const auto bytes = ReadFileBytes(path, kMaxUserAgentFile);
  if (bytes) list = ParseUserAgentFile(*bytes);
  StoreAgents(std::move(list));
  // This records the sorted form, which is what SaveUserAgents compares with. Without a file it
  // stays empty, so a non-empty default list is written on the first save.
  if (bytes) agents_on_disk_ = user_agents_.Items();
  FillList();
}

const std::vector<std::string>& Tfoptions::UserAgents() const { return user_agents_.Items(); }

void Tfoptions::StoreAgents(std::vector<std::string> agents) {
  SortUserAgents(agents);
  user_agents_.Assign(std::move(agents));
}

void Tfoptions::FillList() {
  // The combo is rebuilt from scratch and selects the first agent; an empty list leaves nothing
  // selected.
  cbx.remove_all();
  for (const std::string& agent : user_agents_.Items()) cbx.append(agent);
  if (!user_agents_.empty()) cbx.set_active(0);
}

void Tfoptions::Execute() {
  TMainForm& main = app().MainForm();
  ShowModal(&main);
  // FormClose runs however the window was closed, whether by Close or by its close box, so the
  // settings are always written back.
  FormClose();
}

void Tfoptions::FormActivate() {
  TMainForm& main = app().MainForm();
  // The field always shows the built-in default, whatever agent is in use.
  e_ua.set_text(kDefaultUserAgent);
  TWebBrowser* wb = main.GetCurrentWB();
  L5.set_text(wb ? wb->UserAgent() : "");
  if (!user_agents_.empty()) cbx.set_active(0);
  (main.Settings.SearchResultsInTab ? rbsa : rbsb).set_active(true);
  // The button can be pressed only while the program is not the default browser.
  sbdeffaultbrowser.set_sensitive(!IsDefaultBrowser());
}

void Tfoptions::sbdeffaultbrowserClick() {
  RegisterAsDefaultBrowser(services().folders.program_path);
}

void Tfoptions::FormClose() {
  TMainForm& main = app().MainForm();
  // Only one engine button can be active, so exactly one of these actions runs.
  if (brg1.get_active()) main.gt1Click();
  if (brg2.get_active()) main.gt2Click();
  if (brg3.get_active()) main.gt3Click();
  if (brg4.get_active()) main.gt4Click();
  // The site-icon toggle flips the setting: set it to the opposite first.
  main.Settings.SiteIconsOff = !bcustavi.get_active();
  main.dISABLE1Click();
  main.Settings.PopupsAllowed = cb5.get_active();
  main.Settings.FeedRemoteContent = cbfeedremote.get_active();
  main.Settings.SearchResultsInTab = rbsa.get_active();
  main.Settings.ReopenTabs = cbreopen.get_active();
}

void Tfoptions::sbhomepageClick() { app().fhomepage().Execute(this); }

void Tfoptions::sbcClick() { app().MainForm().ProgressBarEndColor1Click(); }

void Tfoptions::SpeedButton1Click() { app().MainForm().SetTransparent1Click(); }

void Tfoptions::sbjezikClick() {
  Tfjezik& languages = app().fjezik();
  // The list is refreshed before every showing, so languages downloaded since the last one appear.
  languages.ListInstalledLanguages();
  languages.Execute(this);
}

void Tfoptions::cb4Click() { app().MainForm().deleterefreshClick(); }

// Returns true after warning the user when the text holds a carriage return or a line feed;
// otherwise it returns false and shows nothing.
bool Tfoptions::RefusedAgent(const std::string& agent) {
  // A line break would let the text add headers of its own to every
  // request, and in the list file it would become two entries: such an
  // agent is refused wherever it is typed.
  if (agent.find_first_of("\r\n") == std::string::npos) return false;
  services().dialogs->MessageBox(this, "A user agent cannot contain a line break; it was not set.",
                                 "Orvindel", MsgButtons::kOk, MsgIcon::kWarning, MsgResult::kOk);
  return true;
}

void Tfoptions::UseAgent(const std::string& agent) {
  TMainForm& main = app().MainForm();
  TWebBrowser* wb = main.GetCurrentWB();
  // A refused agent changes nothing and shows only the warning.
  if (RefusedAgent(agent)) return;
  // Every browser of the program follows the current agent, this tab's too.
  main.CurrentUserAgent = agent;
  // The text shown is what the current tab reports; with no tab, it is the agent that was just
  // set.
  L5.set_text(wb ? wb->UserAgent() : agent);
  services().dialogs->MessageBox(this, "Current user agent: " + std::string(L5.get_text()),
                                 "Orvindel", MsgButtons::kOk, MsgIcon::kNone, MsgResult::kOk);
}

void Tfoptions::sbsetClick() { UseAgent(e_ua.get_text()); }

void Tfoptions::sbset2Click() {
  const int selected = cbx.get_active_row_number();
  // A row of -1 means nothing is selected; rows past the list's end are ignored the same way.
  if (selected < 0 || selected >= static_cast<int>(user_agents_.size())) return;
  UseAgent(user_agents_[selected]);
}

void Tfoptions::SpeedButton4Click() {
  // faddstring answers nothing on Cancel, and then nothing changes.
  if (auto text = app().faddstring().Execute(this, "Add new user agent string", "")) {
    if (RefusedAgent(*text)) return;
    std::vector<std::string> agents = user_agents_.Items();
    agents.push_back(*text);
    // The agent is sorted into the list on storing, so it does not stay at the end.
    StoreAgents(std::move(agents));
  }
}

void Tfoptions::sbminusClick() {
  const int selected = cbx.get_active_row_number();
  if (selected < 0 || selected >= static_cast<int>(user_agents_.size())) return;
  // An id is kept instead of the row, because the list can change while the question is open and
  // the rows can move.
  const auto asked = user_agents_.IdAt(selected);
  services().dialogs->QuestionBeep();
  const MsgResult answer = services().dialogs->MessageBox(
      this, "Remove \"" + user_agents_[selected] + "\" from user agent list ?", "Orvindel",
      MsgButtons::kYesNo, MsgIcon::kStop, MsgResult::kNo);
  if (answer != MsgResult::kYes) return;
  // The entry asked about, wherever it is now; gone, nothing is removed.
  const int now = user_agents_.IndexOf(asked);
  if (now >= 0) user_agents_.Erase(now);
}

void Tfoptions::sbeditClick() {
  const int selected = cbx.get_active_row_number();
  if (selected < 0 || selected >= static_cast<int>(user_agents_.size())) return;
  const auto edited = user_agents_.IdAt(selected);
  if (auto text =
          app().faddstring().Execute(this, "Edit user agent string", user_agents_[selected])) {
    if (RefusedAgent(*text)) return;
    const int now = user_agents_.IndexOf(edited);
    // An entry that vanished while the edit dialog was open drops the edit.
    if (now < 0) return;
    std::vector<std::string> agents = user_agents_.Items();
    // The old text goes and the new one is appended; StoreAgents then sorts it into place.
    agents.erase(agents.begin() + now);
    agents.push_back(*text);
    StoreAgents(std::move(agents));
    // An edit into the same text changes nothing, and still selects the first.
    if (!user_agents_.empty()) cbx.set_active(0);
  }
}

// Compares sorted lists: for example, adding and then removing the same agent leaves the file
// untouched.
void Tfoptions::SaveUserAgents() {
  // An unchanged list is not written: another instance's changes stay.
  if (agents_on_disk_ == user_agents_.Items()) return;
  // The whole list is written as one file; WriteFileAtomic's name indicates a single replacing
  // write rather than an in-place edit.
  WriteFileAtomic(services().folders.OrvindelDir() + kUserAgentFile,
                  SerializeUserAgentFile(user_agents_.Items()));
  // What was written becomes the new baseline, so a second save with no changes writes nothing.
  agents_on_disk_ = user_agents_.Items();
}

}  // namespace orv
