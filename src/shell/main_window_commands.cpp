// The window's commands built from the command table: one action each, the
// keys, the quick menu and the tab menu, the check marks and the translated
// captions.
#include <map>

#include "common/ini_file.h"
#include "common/text.h"
#include "platform/error_report.h"
#include "platform/files.h"
#include "shell/main_commands.h"
#include "shell/main_window.h"

namespace orv {

namespace {

// Each row of the command table bound to its menu item's member, its
// handler and what its check mark shows. Built from the same list as the
// table, so the two cannot drift apart.
struct Binding {
  Gtk::MenuItem& (*member)(TMainForm&);  // null: the row has no item
  void (TMainForm::*handler)();          // null: the row has no command
  bool (TMainForm::*state)() const;      // null: the row has no check mark
};

template <auto Member>
Gtk::MenuItem& ItemOf(TMainForm& form) {
  return form.*Member;
}

constexpr Binding kBindings[] = {
#define ORV_ITEM(item, menu, parent, caption, key, keys, flags, handler) \
  {&ItemOf<&TMainForm::item>, &TMainForm::handler, nullptr},
#define ORV_CHECK(item, menu, parent, caption, key, keys, flags, handler, state) \
  {&ItemOf<&TMainForm::item>, &TMainForm::handler, &TMainForm::state},
#define ORV_RADIO ORV_CHECK
#define ORV_SUBMENU(item, menu, parent, caption, key, flags) \
  {&ItemOf<&TMainForm::item>, nullptr, nullptr},
#define ORV_ACTION(item, keys, flags, handler) {nullptr, &TMainForm::handler, nullptr},
#include "shell/main_command_list.inc"
#undef ORV_ITEM
#undef ORV_CHECK
#undef ORV_RADIO
#undef ORV_SUBMENU
#undef ORV_ACTION
};

const Binding* BindingOf(const CommandRow& row) {
  const auto rows = MainCommands();
  const size_t index = static_cast<size_t>(&row - rows.data());
  return index < std::size(kBindings) ? &kBindings[index] : nullptr;
}

const Binding* BindingOf(std::string_view item) {
  const CommandRow* row = FindCommand(item);
  return row ? BindingOf(*row) : nullptr;
}

std::string ActionName(std::string_view item) { return "win." + std::string(item); }

// The key and modifiers of a shortcut, as the toolkit knows them.
bool AcceleratorOf(const Shortcut& shortcut, guint& key, Gdk::ModifierType& mods) {
  gtk_accelerator_parse(AcceleratorText(shortcut).c_str(), &key,
                        reinterpret_cast<GdkModifierType*>(&mods));
  return key != 0;
}

Shortcut ShortcutOfEvent(const GdkEventKey& event) {
  Shortcut s;
  s.ctrl = event.state & GDK_CONTROL_MASK;
  s.shift = event.state & GDK_SHIFT_MASK;
  s.alt = event.state & GDK_MOD1_MASK;
  // Shift+Tab and the like arrive as their own key; letters in either case
  // are the same key.
  guint key =
      event.keyval == GDK_KEY_ISO_Left_Tab ? GDK_KEY_Tab : gdk_keyval_to_upper(event.keyval);
  if (const char* name = gdk_keyval_name(key)) s.key = name;
  return s;
}

// The toolkit application of this process, registered, so that windows can
// join it and take its keys; null where there is none.
Glib::RefPtr<Gtk::Application> ToolkitApplication() {
  auto application = Glib::RefPtr<Gtk::Application>::cast_dynamic(Gio::Application::get_default());
  if (!application) return {};
  if (!application->is_registered()) {
    RunGuarded([&] { application->register_application(); });
  }
  return application->is_registered() ? application : Glib::RefPtr<Gtk::Application>();
}

}  // namespace

void TMainForm::BindToCommand(Gtk::Widget& widget, std::string_view item) {
  gtk_actionable_set_action_name(GTK_ACTIONABLE(widget.gobj()), ActionName(item).c_str());
}

Gtk::MenuItem* TMainForm::MenuItemOf(std::string_view item) {
  const Binding* b = BindingOf(item);
  return b && b->member ? &b->member(*this) : nullptr;
}

bool TMainForm::RunCommand(std::string_view item) {
  if (!commands_ || !commands_->lookup(std::string(item))) return false;
  commands_->activate_action(std::string(item));
  return true;
}

void TMainForm::BuildCommands() {
  commands_ = Gio::SimpleActionGroup::create();
  for (const CommandRow& row : MainCommands()) {
    const Binding& b = *BindingOf(row);
    if (!b.handler) continue;
    const std::string name(row.item);
    auto action = b.state ? Gio::SimpleAction::create_bool(name, (this->*b.state)())
                          : Gio::SimpleAction::create(name);
    action->signal_activate().connect([this, &row, &b](const Glib::VariantBase&) {
      RunReported([&] {
        if (row.leaves_redirect) x108Click();
        (this->*b.handler)();
      });
      // A command shows what it changed wherever its check mark stands.
      SyncCommandStates();
    });
    commands_->add_action(action);
  }
  insert_action_group("win", commands_);
  // The keys are the application's: every key of a row runs its action,
  // wherever the keyboard is in this window.
  if (auto application = ToolkitApplication()) {
    set_application(application);
    for (const CommandRow& row : MainCommands()) {
      // Keys of the page are not the window's: they reach the page.
      if (row.page_keys) continue;
      std::vector<Glib::ustring> accels;
      for (const Shortcut& key : CommandShortcuts(row)) accels.push_back(AcceleratorText(key));
      if (!accels.empty()) application->set_accels_for_action(ActionName(row.item), accels);
    }
  }
}

void TMainForm::SyncCommandStates() {
  if (!commands_) return;
  for (const CommandRow& row : MainCommands()) {
    const Binding& b = *BindingOf(row);
    if (!b.state) continue;
    auto action =
        Glib::RefPtr<Gio::SimpleAction>::cast_dynamic(commands_->lookup(std::string(row.item)));
    // Unchanged states tell nobody.
    if (action) action->set_state(Glib::Variant<bool>::create((this->*b.state)()));
  }
}

void TMainForm::BuildMenus() {
  // Attached, the menus find the window's actions.
  poptool.attach_to_widget(*this);
  tabpop.attach_to_widget(*this);
  std::map<std::string_view, Gtk::Menu*> submenus;
  for (const CommandRow& row : MainCommands()) {
    Gtk::MenuItem* item = MenuItemOf(row.item);
    if (!item) continue;
    Gtk::Menu* menu = row.menu == CommandMenu::kQuickMenu ? &poptool : &tabpop;
    if (!row.parent.empty()) {
      Gtk::Menu*& sub = submenus[row.parent];
      if (!sub) {
        Gtk::MenuItem* parent = MenuItemOf(row.parent);
        if (!parent) continue;
        sub = Gtk::manage(new Gtk::Menu());
        parent->set_submenu(*sub);
        // A submenu brings its check marks up to date as it opens, as the
        // menus do.
        sub->signal_show().connect([this] { poptoolPopup(); });
      }
      menu = sub;
    }
    item->set_label(std::string(row.caption));
    item->set_use_underline(false);
    // The first key is shown beside the item.
    const std::vector<Shortcut> keys = CommandShortcuts(row);
    guint key = 0;
    Gdk::ModifierType mods;
    if (!keys.empty() && AcceleratorOf(keys.front(), key, mods)) {
      if (auto* label = dynamic_cast<Gtk::AccelLabel*>(item->get_child())) {
        label->set_accel(key, mods);
      }
    }
    if (row.kind == CommandKind::kRadio) {
      if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item)) check->set_draw_as_radio(true);
    }
    if (BindingOf(row)->handler) BindToCommand(*item, row.item);
    menu->append(*item);
    item->show();
    if (row.hidden) {
      item->hide();
      item->set_no_show_all(true);
    }
  }
  poptool.signal_show().connect([this] { poptoolPopup(); });
  tabpop.signal_show().connect([this] { poptoolPopup(); });
}

void TMainForm::poptoolPopup() {
  for (const CommandRow& row : MainCommands()) {
    if (!row.floating_only) continue;
    if (Gtk::MenuItem* item = MenuItemOf(row.item)) item->set_visible(Settings.FloatingMode);
  }
  SyncCommandStates();
}

void TMainForm::barontopClick() { poptoolPopup(); }

void TMainForm::mainjezik() {
  IniFile language;
  if (!CurrentLanguageFile.empty()) {
    if (auto bytes = ReadFileBytes(CurrentLanguageFile, IniFile::kMaxBytes)) {
      language = IniFile::Parse(*bytes);
    }
  }
  for (const CommandRow& row : MainCommands()) {
    if (row.language_key.empty()) continue;
    if (Gtk::MenuItem* item = MenuItemOf(row.item)) item->set_label(CommandCaption(row, language));
  }
}

bool TMainForm::on_key_press_event(GdkEventKey* event) {
  // The suggestion list's keys, while it shows, before the address bar's.
  if (SuggestionKey(*event)) return true;
  const Shortcut pressed = ShortcutOfEvent(*event);
  // A text field that has the keyboard edits with its own keys before any
  // command; the window's commands for them act on the page otherwise.
  if (IsTextEditingKey(pressed) && FocusIsTextField() &&
      gtk_window_propagate_key_event(gobj(), event)) {
    return true;
  }
  const CommandRow* row = CommandForShortcut(pressed);
  // Escape stops the page's load while the page has the keyboard, and the
  // page sees the key as well.
  if (row && row->page_keys) {
    if (PageHasKeyboard()) RunCommand(row->item);
    return Gtk::Window::on_key_press_event(event);
  }
  // Without the toolkit application (it could not be registered) nobody
  // else runs the keys: the table does it here.
  if (!get_application() && row && RunCommand(row->item)) return true;
  return Gtk::Window::on_key_press_event(event);
}

}  // namespace orv
