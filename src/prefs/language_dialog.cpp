/*
 * Lists the language files found in the Orvindel folder and lets the user pick one of them or
 * English. Choosing stores the name in the main window's settings, sets the path of the language
 * file (empty for English), applies the language at once and closes the dialog. Download Languages
 * opens the download window over this one; that window refreshes this list when it closes.
 */
#include "prefs/language_dialog.h"

#include <filesystem>

#include "app/app.h"
#include "prefs/download_languages_window.h"
#include "prefs/languages.h"
#include "shell/main_window.h"
#include "ui/services.h"

namespace orv {

Tfjezik::Tfjezik(App& app, Services& services)
    : SecondaryWindow(app, services, "Tfjezik", "Language"),
      bb2("Download Languages"),
      English("English"),
      bb1("Cancel"),
      box_(Gtk::ORIENTATION_VERTICAL, 6) {
  FixedDialog();
  set_default_size(370, 462);
  set_border_width(6);
  // At the right end, each button as wide as its own caption: a button box
  // makes all three as wide as "Download Languages", which does not fit the
  // dialog's 370 pixels.
  buttons_.set_spacing(6);
  // pack_end places the first button at the right edge: Cancel sits rightmost, then English, then
  // Download Languages.
  for (Gtk::Button* button : {&bb1, &English, &bb2}) buttons_.pack_end(*button, Gtk::PACK_SHRINK);
  box_.pack_start(lb, Gtk::PACK_EXPAND_WIDGET);
  box_.pack_start(buttons_, Gtk::PACK_SHRINK);
  add(box_);
  box_.show_all();
  lb.OnActivate = [this](const std::string& name) { Choose(name); };
  bb2.signal_clicked().connect([this] { bb2Click(); });
  English.signal_clicked().connect([this] { Choose(""); });
  bb1.signal_clicked().connect([this] { EndModal(ModalResult::kCancel); });
}

void Tfjezik::ListInstalledLanguages() {
  std::vector<std::string> files;
  std::error_code ec;
  // If the folder cannot be opened, the error_code overload leaves the list empty instead of
  // throwing.
  for (const auto& entry :
       std::filesystem::directory_iterator(services().folders.OrvindelDir(), ec)) {
    // Only bare file names are passed on; InstalledLanguages decides which of them are languages.
    files.push_back(entry.path().filename().string());
  }
  lb.SetItems(InstalledLanguages(files));
}

std::vector<std::string> Tfjezik::Items() const { return lb.Items(); }

void Tfjezik::Execute(Gtk::Window* parent) { ShowModal(parent); }

void Tfjezik::Choose(const std::string& name) {
  TMainForm& main = app().MainForm();
  main.Settings.Language = name;
  // For example, "Deutsch" gives the Orvindel folder plus "Deutsch" plus the language extension;
  // the empty name for English leaves no file.
  main.CurrentLanguageFile =
      name.empty() ? "" : services().folders.OrvindelDir() + name + kLanguageExtension;
  // The language is applied before the dialog closes, so the quick menu already shows it
  // afterwards.
  main.mainjezik();
  EndModal(ModalResult::kOk);
}

void Tfjezik::bb2Click() { app().fdl().Execute(this); }

}  // namespace orv
