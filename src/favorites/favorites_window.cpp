/*
 * Runs the bookmarks window: a two-column table over the program's shared favorites list, a row of
 * buttons, and a menu bar with a TFavoritesMenu over FavoritesFolder that is rebuilt at each
 * activation. The table holds no data of its own. Sorting, removal, editing and appending all
 * change favorites_, and its Changed signal makes ShowFavorites rebuild the store. The list is
 * read from the file by SpeedButton9Click or the first AddFavorite, and both set loaded_. SaveList
 * writes only after that, and skips the write when the list still equals on_disk_. Closing saves
 * the list and then retires the menu, whose objects are freed later because the close may start
 * inside one of their own handlers.
 */
#include "favorites/favorites_window.h"

#include "app/app.h"
#include "engine/web_browser.h"
#include "favorites/add_favorite_dialog.h"
#include "favorites/add_system_favorite_dialog.h"
#include "favorites/edit_favorite_dialog.h"
#include "favorites/favorites_menu_widget.h"
#include "favorites/list_file_dialog.h"
#include "platform/deferred.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/main_loop.h"
#include "shell/main_window.h"
#include "ui/services.h"

namespace orv {

namespace {

constexpr char kFavoritesFile[] = "2favlist.ovf";
constexpr char kCaption[] = "Orvindel";

// Added only to this table's style context, at application priority. The selected rule takes the
// theme's selection colours, so a selected row stays readable against the fixed list colours.
constexpr char kListCss[] =
    "treeview.view { background-color: rgb(250, 250, 245); color: navy; font-size: 13px; }\n"
    "treeview.view:selected { background-color: @theme_selected_bg_color;"
    " color: @theme_selected_fg_color; }\n";

// With use_underline the underscore in each label is a mnemonic, so "_Remove" answers Alt+R.
// always_show_image keeps the icon even where the desktop settings hide button images.
void SetButton(Gtk::Button& button, const char* label, const char* icon) {
  button.set_label(label);
  button.set_use_underline(true);
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button.set_always_show_image(true);
}

}  // namespace

Tffavorit::Tffavorit(App& app, Services& services)
    : SecondaryWindow(app, services, "Tffavorit", "Orvindel - Bookmarks"),
      root(Gtk::ORIENTATION_VERTICAL),
      favorites_(app.Model().Favorites) {
  // Each FormActivate hands this folder to its new TFavoritesMenu, and AddToSystemFavorites saves
  // into it, so both use the same folder.
  FavoritesFolder = TFavoritesMenu::DefaultFolder();
  set_default_size(685, 591);
  set_keep_above(true);
  SetEscapeRule(EscapeRule::kAlways);
  set_transient_for(app.MainForm());
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);

  store = Gtk::ListStore::create(columns);
  tabela.set_model(store);
  // The table is refreshed only through this connection. The handlers below change favorites_ and
  // never touch the store themselves.
  favorites_changed_ = favorites_.Changed.Connect([this] { ShowFavorites(); });
  tabela.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  tabela.set_enable_search(false);
  tabela.set_headers_clickable(true);
  const char* titles[] = {"Bookmarks", "URL"};
  // Column 0 shows the caption and column 1 the URL. Both are FIXED-sized because GTK requires
  // that of every column before fixed height mode can be turned on below.
  for (int i = 0; i < 2; ++i) {
    auto* renderer = Gtk::manage(new Gtk::CellRendererText());
    renderer->property_ellipsize() = Pango::ELLIPSIZE_END;
    auto* column = Gtk::manage(new Gtk::TreeViewColumn(titles[i], *renderer));
    column->add_attribute(renderer->property_text(), i == 0 ? columns.caption : columns.url);
    column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column->set_fixed_width(399);
    column->set_resizable(true);
    column->set_clickable(true);
    column->set_cell_data_func(
        *renderer, [this](Gtk::CellRenderer* cell, const Gtk::TreeModel::iterator& it) {
          // The stripe follows the row's position, not the entry: row 0 gets even_row_, row 1
          // odd_row_, row 2 even_row_ again. The colours are read at draw time, so setting them
          // after this line is enough.
          const int index = store->get_path(it)[0];
          cell->property_cell_background_rgba() = index % 2 ? odd_row_ : even_row_;
        });
    const FavoritesColumn which = i == 0 ? FavoritesColumn::kBookmarks : FavoritesColumn::kUrl;
    column->signal_clicked().connect(
        [this, which] { RunReported([&] { tabelaColumnClick(which); }); });
    tabela.append_column(*column);
  }
  // Every row has the same height: the list draws at once even when it
  // holds tens of thousands of favorites.
  tabela.set_fixed_height_mode(true);
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kListCss);
  tabela.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Multiplying an 8-bit channel by 257 fills the 16-bit range (255 * 257 = 65535), so 241 becomes
  // 61937.
  odd_row_.set_rgba_u(241 * 257, 241 * 257, 228 * 257);
  // Even rows take the theme's base colour when the theme defines one, and white otherwise.
  if (!tabela.get_style_context()->lookup_color("theme_base_color", even_row_)) {
    even_row_.set_rgba(1, 1, 1);
  }
  // The false argument runs this handler before the view's own, so a left double click can be
  // taken here and stopped.
  tabela.signal_button_press_event().connect(sigc::mem_fun(*this, &Tffavorit::TabelaButtonPress),
                                             false);
  // Enter on a row opens it, as a double click does.
  tabela.signal_row_activated().connect([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) {
    RunReported([&] { tabelaDblClick(); });
  });

  scroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroll.set_shadow_type(Gtk::SHADOW_IN);
  scroll.add(tabela);
  scroll.set_margin_start(6);
  scroll.set_margin_end(6);
  scroll.set_margin_top(6);

  SetButton(BitBtn3, "_Remove", "list-remove");
  SetButton(BitBtn4, "_Edit", "document-edit");
  SetButton(BitBtn2, "_Add to Bookmarks", "bookmark-new");
  SetButton(BitBtn1, "_Close", "window-close");
  BitBtn3.signal_clicked().connect([this] { RunReported([&] { BitBtn3Click(); }); });
  BitBtn4.signal_clicked().connect([this] { RunReported([&] { BitBtn4Click(); }); });
  BitBtn2.signal_clicked().connect([this] { RunReported([&] { BitBtn2Click(); }); });
  BitBtn1.signal_clicked().connect([this] { RunReported([&] { BitBtn1Click(); }); });
  bottom.set_layout(Gtk::BUTTONBOX_END);
  bottom.set_spacing(6);
  bottom.set_border_width(6);
  // Packed in this order at the end of the box: Remove, Edit, Add, Close, from left to right.
  for (Gtk::Button* b : {&BitBtn3, &BitBtn4, &BitBtn2, &BitBtn1}) bottom.pack_start(*b);

  root.pack_start(scroll, true, true);
  root.pack_start(bottom, false, false);
  add(root);
  root.show_all();

  // Runs only when the window gains focus, not when it loses it. Each run replaces the menu bar,
  // so the folder menu shows files added since the last activation.
  property_is_active().signal_changed().connect([this] {
    if (is_active()) RunReported([&] { FormActivate(); });
  });
}

// Freed ahead of the other members, so the menu's destructor still finds the bar its top item sits
// in.
Tffavorit::~Tffavorit() { menu_.reset(); }

std::string Tffavorit::FilePath() const {
  // The directory is joined to the file name with no separator in between, so OrvindelDir must end
  // with one.
  return const_cast<Tffavorit*>(this)->services().folders.OrvindelDir() + kFavoritesFile;
}

ListEntries Tffavorit::Entries() const { return favorites_.Items(); }

void Tffavorit::SetEntries(const ListEntries& entries) { favorites_.Assign(entries); }

void Tffavorit::ShowFavorites() {
  // Filled while detached, so that the view does not follow every row.
  tabela.unset_model();
  store->clear();
  GtkListStore* raw = store->gobj();
  for (const ListEntry& e : favorites_.Items()) {
    // Entries with more than one sub-item go through Fill, which also stores the sub-items after
    // the first in the more column. The fast call below does not set that column.
    if (e.sub_items.size() > 1) {
      columns.Fill(*store->append(), e, e.sub_items[0]);
      continue;
    }
    // One call per row: the common entry, a name and a URL, is set at once,
    // which keeps the window quick to open with tens of thousands of them.
    const char* url = e.sub_items.empty() ? "" : e.sub_items[0].c_str();
    // Values go by column number in ListEntryColumns' order (0 caption, 1 url, 2 image index, 3
    // has_url), and the -1 ends the list. An entry with no sub-items gets an empty URL and has_url
    // false.
    gtk_list_store_insert_with_values(raw, nullptr, -1, 0, e.caption.c_str(), 1, url, 2,
                                      static_cast<gint>(e.image_index), 3,
                                      static_cast<gboolean>(!e.sub_items.empty()), -1);
  }
  // Reattaching the store lets the view read all the new rows at once.
  tabela.set_model(store);
}

int Tffavorit::SelectedIndex() const { return SelectedRow(tabela); }

void Tffavorit::Select(int index) { SelectRow(tabela, index); }

void Tffavorit::SpeedButton9Click() {
  // The table empties at once. If the file is missing, the list stays empty.
  SetEntries({});
  ListEntries list;
  const std::string path = FilePath();
  if (FileExists(path)) {
    // Messages from the load appear over this window when it is shown, and over the main window
    // otherwise.
    Gtk::Window* owner = get_visible() ? static_cast<Gtk::Window*>(this) : &app().MainForm();
    LoadListViewToFile(list, path, *services().dialogs, owner);
  }
  SetEntries(list);
  // From here on SaveList compares against this, so closing the window without a change writes
  // nothing.
  on_disk_ = list;
  loaded_ = true;
  ProcessPendingEvents();
  present();
  // Activation builds the menu; without a window manager it may never come.
  if (!menu_) FormActivate();
}

void Tffavorit::SaveList() {
  if (!loaded_) return;
  const std::string path = FilePath();
  // A whole file that still holds the list as read is not written again, so
  // another instance's changes to it stay; a missing or damaged one is.
  if (favorites_.Items() == on_disk_ && FileExists(path) && !IsMarkedDamaged(path)) return;
  try {
    // on_disk_ changes only after the write returns, so after a failed write the list still
    // differs from it and the next SaveList tries again.
    SaveListViewToFile(favorites_.Items(), path);
    on_disk_ = favorites_.Items();
  } catch (const DamagedCopyError&) {
    services().dialogs->MessageBox(
        this,
        "The favorites file \"" + path +
            "\" could not be read, and no copy of it could be kept. It was not replaced.",
        kListFileErrorCaption, MsgButtons::kOk, MsgIcon::kError, MsgResult::kOk);
  } catch (const ListFileLimitError& e) {
    services().dialogs->MessageBox(this, std::string(e.what()) + " The favorites were not saved.",
                                   kListFileErrorCaption, MsgButtons::kOk, MsgIcon::kError,
                                   MsgResult::kOk);
  } catch (...) {
    // A failed write leaves the old file whole and the list as it is; the
    // user learns of it once in the run.
    LogSwallowedException();
  }
}

void Tffavorit::AddFavorite(const std::string& name, const std::string& url) {
  // Added before the window was ever opened: the file's entries come first,
  // or writing would drop them.
  if (!loaded_) {
    ListEntries list;
    const std::string path = FilePath();
    if (FileExists(path)) LoadListViewToFile(list, path, *services().dialogs, &app().MainForm());
    SetEntries(list);
    on_disk_ = list;
    loaded_ = true;
  }
  // The row selected before the append is selected again after it.
  const int selected = SelectedIndex();
  // The new entry has image index 0 and a single sub-item, the URL.
  favorites_.Append({name, 0, {url}});
  Select(selected);
  // The entry is saved at once, so it reaches the file even if the window is never opened or
  // closed.
  SaveList();
}

void Tffavorit::FormActivate() {
  // The previous bar and menu go first, so only one bar ever stands in the window.
  RetireMenu();
  main_menu_ = std::make_unique<Gtk::MenuBar>();
  root.pack_start(*main_menu_, false, false);
  // Moved to position 0, so the bar sits above the table.
  root.reorder_child(*main_menu_, 0);
  menu_ = std::make_unique<TFavoritesMenu>(this, FavoritesFolder);
  menu_->MainMenu = main_menu_.get();
  menu_->Menupos = 0;
  // A chosen entry goes to this window's OnURLSelected, so the menu never navigates its own
  // Webbrowser.
  menu_->OnURLSelected = [this](Gtk::MenuItem&, const std::string& url) { OnURLSelected(url); };
  menu_->OnAddFavorites = [this] { AddToSystemFavorites(); };
  menu_->Build();
  // Set after Build, which creates the top item with the folder's name as its label.
  menu_->TopItem()->set_label("Favorites from IE");
  main_menu_->show();
  AlphaBlendValue = app().MainForm().Settings.Transparency;
}

void Tffavorit::RetireMenu() {
  // Taken out of root at once, so the bar disappears even though its deletion waits.
  if (main_menu_) root.remove(*main_menu_);
  // Freed once the menu's own handler (a chosen item) has returned: the
  // menu before the bar its items sit in.
  DeleteWhenUnwound(std::move(menu_));
  DeleteWhenUnwound(std::move(main_menu_));
}

void Tffavorit::FormCloseQuery() {
  // Only a shown window saves and retires its menu. Close on an already hidden window does nothing
  // more than hide it.
  if (!get_visible()) return;
  SaveList();
  RetireMenu();
}

void Tffavorit::Close() {
  FormCloseQuery();
  hide();
}

void Tffavorit::OnURLSelected(const std::string& url) {
  RunGuarded([&] {
    // Without a current tab nothing opens, but the window still closes.
    if (TWebBrowser* wb = app().MainForm().GetCurrentWB()) wb->Navigate(url);
  });
  Close();
}

void Tffavorit::tabelaDblClick() {
  RunGuarded([&] {
    if (favorites_.empty()) return;
    int index = SelectedIndex();
    // With no row selected, a double click or Enter opens the first entry.
    if (index < 0) index = 0;
    const ListEntry& entry = favorites_[index];
    // An entry without a URL opens nothing.
    if (entry.sub_items.empty()) return;
    TMainForm& main = app().MainForm();
    // The URL is loaded through the main window's own field and refresh handler, not by a direct
    // Navigate.
    main.e3.set_text(entry.sub_items[0]);
    main.sbrefreshClick();
  });
  Close();
}

void Tffavorit::BitBtn3Click() {
  const int index = SelectedIndex();
  if (index < 0 || index >= static_cast<int>(favorites_.size())) return;
  // The entry's id is kept, not its index, because the question below is modal and the list may
  // change while it is open.
  const auto chosen = favorites_.IdAt(index);
  const std::string name = favorites_[index].caption;
  // An entry with an empty caption is never removed from here.
  if (name.empty()) return;
  services().dialogs->QuestionBeep();
  const MsgResult answer =
      services().dialogs->MessageBox(this, "Remove \"" + name + "\" from favorites ?", kCaption,
                                     MsgButtons::kYesNo, MsgIcon::kStop, MsgResult::kNo);
  // The list may have been reloaded while the question was open: the entry
  // asked about goes wherever it is now, and nothing once it has gone.
  const int now = favorites_.IndexOf(chosen);
  if (answer == MsgResult::kYes && now >= 0) favorites_.Erase(now);
}

void Tffavorit::BitBtn4Click() {
  // The table is filled afresh after the edit: the selection stays where it was.
  const int selected = SelectedIndex();
  // With no row selected (-1), EditListEntry edits the first entry.
  EditListEntry(favorites_, selected, app().feditfavorites(), *this);
  Select(selected);
}

bool Tffavorit::RefuseAdding(Gtk::Window* parent) {
  if (!services().private_window) return false;
  services().dialogs->MessageBox(parent,
                                 "A private window keeps nothing: favorites cannot be added in it.",
                                 kCaption, MsgButtons::kOk, MsgIcon::kInformation, MsgResult::kOk);
  return true;
}

void Tffavorit::BitBtn2Click() {
  // The add dialog opens modally over this window, unless a private window refuses it.
  if (!RefuseAdding(this)) app().faddfav().ShowModal(this);
}

void Tffavorit::BitBtn1Click() { Close(); }

void Tffavorit::tabelaColumnClick(FavoritesColumn column) {
  // One flag serves both columns. Clicking Bookmarks (ascending) and then URL sorts the URLs
  // descending, because the flag flips at every click.
  SortDescending = !SortDescending;
  ListEntries list = favorites_.Items();
  // Sorted on a copy by locale collation keys. Assign then puts the copy back, and the Changed
  // handler redraws the table.
  SortFavorites(list, column, SortDescending, LocaleCollationKey);
  favorites_.Assign(std::move(list));
}

void Tffavorit::AddToSystemFavorites() {
  // The window closes first, so the messages and the dialog below appear over the main window.
  Close();
  TMainForm& main = app().MainForm();
  if (RefuseAdding(&main)) return;
  TWebBrowser* wb = main.GetCurrentWB();
  const std::string url = wb ? wb->LocationURL() : "";
  if (url.empty()) {
    services().dialogs->MessageBox(&main, "There is no page to add to the favorites.", kCaption,
                                   MsgButtons::kOk, MsgIcon::kInformation, MsgResult::kOk);
    return;
  }
  // A page without a title is named by its URL.
  const std::string title = main.CurrentPageTitle.empty() ? url : main.CurrentPageTitle;
  AddSystemFavoriteDialog dialog(&main, FavoritesFolder, title, url);
  try {
    dialog.Run();
  } catch (const FileError& e) {
    services().dialogs->MessageBox(&main, e.what(), kCaption, MsgButtons::kOk, MsgIcon::kError,
                                   MsgResult::kOk);
  }
}

bool Tffavorit::TabelaButtonPress(GdkEventButton* event) {
  // GDK sends GDK_2BUTTON_PRESS on the second press of a double click. Returning true keeps the
  // view from also activating the row, which would open the entry a second time through
  // row_activated.
  if (event->type == GDK_2BUTTON_PRESS && event->button == 1) {
    RunReported([&] { tabelaDblClick(); });
    return true;
  }
  return false;
}

// Every close request from the window system goes through Close, so the list is saved then as
// well.
void Tffavorit::CloseRequested(CloseCause) { Close(); }

}  // namespace orv
