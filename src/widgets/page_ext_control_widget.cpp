/*
 * Puts the tab strip model on screen with GTK: the pages (TTabExtSheet) are children of a
 * Gtk::Stack, and a Strip widget above, below or beside it draws their tabs. Every caption is
 * measured with Pango and handed to LayoutTabs; the result is cached in layout_ and reused by size
 * requests, drawing, hit testing, tooltips and the accessible objects. active_ indexes pages_ and
 * is kept pointing at the same page across inserts, removals and moves, and the stack's visible
 * child follows it through ShowActivePage. Any change that can alter what the strip shows ends in
 * Changed(), which first brings the screen-reader tree up to date, then drops the cached layout
 * and queues a resize and a redraw. Pointer and key handlers change active_ only through Activate,
 * so OnChanging, OnChange and the row scrolling stay consistent.
 */
#include "widgets/page_ext_control_widget.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/text.h"
#include "platform/glib_ptr.h"

namespace orv {

namespace {

// Turns a 0x00BBGGRR colour into Cairo's 0-to-1 channels; for example Rgb(149, 185, 253) becomes
// about 0.584, 0.725 and 0.992.
void SetSource(const Cairo::RefPtr<Cairo::Context>& cr, TColor c, double alpha = 1.0) {
  cr->set_source_rgba(RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, alpha);
}

// Skips empty rectangles, such as the zero-width bands that GradientBands keeps for tabs narrower
// than 256 pixels, so callers can pass every band without checking it.
void FillRect(const Cairo::RefPtr<Cairo::Context>& cr, const TRect& r, TColor c) {
  if (r.Empty()) return;
  SetSource(cr, c);
  cr->rectangle(r.left, r.top, r.Width(), r.Height());
  cr->fill();
}

// The frame around tabs and the non-flat page area: a darker shade of the
// control's colour.
constexpr TColor kFrameColor = Rgb(96, 128, 196);
// Without owner drawing the strip has one plain look of its own.
constexpr TColor kPlainActiveFill = Rgb(250, 250, 250);
constexpr TColor kPlainInactiveFill = Rgb(222, 228, 240);
constexpr TColor kPlainText = Rgb(0, 0, 0);
// The rounded square behind the close cross while the pointer is over the close area; the cross is
// then drawn white.
constexpr TColor kCloseHotFill = Rgb(200, 40, 32);
// The cross colour while the pointer is not over the close area.
constexpr TColor kCloseGlyph = Rgb(72, 72, 72);
// Laid at 25% opacity over the whole rectangle of a highlighted tab.
constexpr TColor kHighlight = Rgb(40, 110, 220);
// Pointer travel before a press on a tab becomes a drag.
constexpr int kDragThreshold = 6;

}  // namespace

// TTabExtSheet ---------------------------------------------------------------

TTabExtSheet::TTabExtSheet() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_hexpand(true);
  set_vexpand(true);
  // Routes a stored colour change into this page's Changed, so the page repaints and, while it is
  // on a strip, the strip does too.
  colors_.OnChanged = [this] { Changed(); };
}

TTabExtSheet::~TTabExtSheet() {
  // A page destroyed while still on a strip leaves it quietly: raising the
  // owner's events from a destructor would call into a window that may be
  // going away itself.
  if (control_ != nullptr) control_->Detach(*this, false);
}

// caption_ is what the tab shows and what Caption() returns, so under owner drawing it holds the
// normalised form rather than the text passed in; with the close button, "  Log " is kept as "Log"
// followed by five blanks.
void TTabExtSheet::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (control_ != nullptr && control_->owner_draw_) {
    caption_ = TabCaption(caption, control_->close_btn_);
  }
  Changed();
}

// Equal values return early, so nothing is redrawn and the accessible tree is not synced again.
void TTabExtSheet::SetImageIndex(int index) {
  if (index == image_index_) return;
  image_index_ = index;
  Changed();
}

// Visibility goes through the control, because hiding the active page's tab moves activation to a
// neighbour.
void TTabExtSheet::SetTabVisible(bool visible) {
  if (visible == tab_visible_) return;
  tab_visible_ = visible;
  if (control_ != nullptr) control_->TabVisibilityChanged(*this);
}

void TTabExtSheet::SetHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  Changed();
}

// A linear search through the owner's pages; -1 while the page is on no strip.
int TTabExtSheet::PageIndex() const { return control_ ? control_->IndexOf(*this) : -1; }

void TTabExtSheet::SetPageIndex(int index) {
  // Has no effect off a strip; MovePage clamps the index into range.
  if (control_ != nullptr) control_->MovePage(*this, index);
}

// Repaints the page itself and then the strip; the control's Changed also refreshes the names that
// screen readers see.
void TTabExtSheet::Changed() {
  queue_draw();
  if (control_ != nullptr) control_->Changed();
}

// Paints the page's face colour under its children before the box draws them.
bool TTabExtSheet::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  SetSource(cr, colors_.Color());
  cr->paint();
  return Gtk::Box::on_draw(cr);
}

// TPageExtControl::Strip ----------------------------------------------------

Gtk::SizeRequestMode TPageExtControl::Strip::get_request_mode_vfunc() const {
  // Top and bottom strips need more rows as they get narrower, so their height depends on width;
  // left and right strips work the other way round.
  return IsVertical(owner_.GetTabPosition()) ? Gtk::SIZE_REQUEST_WIDTH_FOR_HEIGHT
                                             : Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// The strip never asks for length: it wraps or scrolls its tabs instead, so
// a long row of tabs cannot widen the window.
void TPageExtControl::Strip::get_preferred_width_vfunc(int& minimum, int& natural) const {
  if (IsVertical(owner_.GetTabPosition())) {
    // A length of 1 << 20 pixels lets the tabs share one row unless their lengths add up past it,
    // so the depth asked for is one row plus the gap; with tab_height 22 that is 24.
    minimum = natural = owner_.Layout(1 << 20).depth;
  } else {
    // One pixel of length: the strip takes whatever length the box gives it and lays its tabs into
    // that.
    minimum = natural = 1;
  }
}

void TPageExtControl::Strip::get_preferred_height_vfunc(int& minimum, int& natural) const {
  if (IsVertical(owner_.GetTabPosition())) {
    minimum = natural = 1;
  } else {
    minimum = natural = owner_.Layout(1 << 20).depth;
  }
}

void TPageExtControl::Strip::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                                  int& natural) const {
  if (IsVertical(owner_.GetTabPosition())) {
    minimum = natural = 1;
  } else {
    // The depth for the width actually offered. For example, with width 300, three tabs 120 pixels
    // long and MultiLine on, the third tab starts a second row, so the depth is 2 * 22 + 2 = 46.
    minimum = natural = owner_.Layout(width).depth;
  }
}

void TPageExtControl::Strip::get_preferred_width_for_height_vfunc(int height, int& minimum,
                                                                  int& natural) const {
  if (IsVertical(owner_.GetTabPosition())) {
    // Same as the height-for-width case, with height as the length along the strip.
    minimum = natural = owner_.Layout(height).depth;
  } else {
    minimum = natural = 1;
  }
}

// What a screen reader sees ----------------------------------------------------
//
// The strip is a page tab list. Each shown tab is a page tab named by its
// caption, the active one selected, with one action that switches to it.
// The children are made as they are asked for and hold only their position
// among the shown tabs; what they say is read from the strip each time.

extern "C" {
// The strip's accessible. tabs holds one reference to each child tab accessible, released by the
// array's free function.
struct OrvTabListAccessible {
  GtkWidgetAccessible parent;
  GPtrArray* tabs;
};
struct OrvTabListAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};
// position is the tab's index among the shown tabs, not a page index; each query maps it to a page
// again.
struct OrvTabAccessible {
  AtkObject parent;
  int position;
};
struct OrvTabAccessibleClass {
  AtkObjectClass parent_class;
};
}

namespace {

// Reads the control pointer that Strip's constructor stored on the widget; null once the
// accessible no longer has a widget.
TPageExtControl* ControlOf(gpointer list_accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(list_accessible));
  return widget != nullptr
             ? static_cast<TPageExtControl*>(g_object_get_data(G_OBJECT(widget), "orv-tab-control"))
             : nullptr;
}

// Declared here because the G_DEFINE_TYPE_WITH_CODE lines below name these functions before their
// bodies come.
void TabActionInit(AtkActionIface* iface);
void TabComponentInit(AtkComponentIface* iface);
void TabListSelectionInit(AtkSelectionIface* iface);

}  // namespace

// Defines the tab accessible as a plain AtkObject with Action and Component interfaces, and the
// strip's accessible as a GtkWidgetAccessible with Selection.
G_DEFINE_TYPE_WITH_CODE(OrvTabAccessible, orv_tab_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, TabActionInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, TabComponentInit))

G_DEFINE_TYPE_WITH_CODE(OrvTabListAccessible, orv_tab_list_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, TabListSelectionInit))

namespace {

// The strip and the page index behind a tab's accessible; null when the
// strip is gone or the tab is no longer shown.
TPageExtControl* TabOf(gpointer tab_accessible, int* page) {
  AtkObject* list = atk_object_get_parent(ATK_OBJECT(tab_accessible));
  TPageExtControl* control = list != nullptr ? ControlOf(list) : nullptr;
  if (control == nullptr) return nullptr;
  // Mapping through ShownPages on every call makes an accessible follow whichever page is now at
  // its position. For example, with four pages and page 1 hidden, shown is {0, 2, 3}, and position
  // 1 means page 2.
  const std::vector<int> shown = control->ShownPages();
  const int position = reinterpret_cast<OrvTabAccessible*>(tab_accessible)->position;
  // A position past the shown tabs belongs to a tab that has since been hidden or removed.
  if (position < 0 || position >= static_cast<int>(shown.size())) return nullptr;
  *page = shown[position];
  return control;
}

// Keeps one child per shown tab.
void SyncTabs(OrvTabListAccessible* list, int count) {
  // Extra children are dropped from the end, which releases the array's reference; new ones are
  // appended with position equal to their slot, so child i always has position i.
  while (static_cast<int>(list->tabs->len) > count) {
    g_ptr_array_remove_index(list->tabs, list->tabs->len - 1);
  }
  while (static_cast<int>(list->tabs->len) < count) {
    auto* tab =
        static_cast<OrvTabAccessible*>(g_object_new(orv_tab_accessible_get_type(), nullptr));
    tab->position = static_cast<int>(list->tabs->len);
    // The parent link is what lets TabOf get from a tab back to the strip.
    atk_object_set_parent(ATK_OBJECT(tab), ATK_OBJECT(list));
    ATK_OBJECT(tab)->role = ATK_ROLE_PAGE_TAB;
    g_ptr_array_add(list->tabs, tab);
  }
}

// Zero children once the strip is gone.
int ShownCount(gpointer list) {
  TPageExtControl* control = ControlOf(list);
  return control != nullptr ? static_cast<int>(control->ShownPages().size()) : 0;
}

// Syncs first, so the array covers the current count even when no Changed has run since the tabs
// changed. The caller receives a reference of its own, as ATK's ref_child requires.
AtkObject* RefTab(gpointer list_accessible, int position) {
  auto* list = reinterpret_cast<OrvTabListAccessible*>(list_accessible);
  const int count = ShownCount(list_accessible);
  SyncTabs(list, count);
  if (position < 0 || position >= count) return nullptr;
  return ATK_OBJECT(g_object_ref(g_ptr_array_index(list->tabs, position)));
}

// The position of the active page among the shown tabs, or -1.
int SelectedPosition(gpointer list_accessible) {
  TPageExtControl* control = ControlOf(list_accessible);
  if (control == nullptr) return -1;
  const std::vector<int> shown = control->ShownPages();
  const auto it = std::find(shown.begin(), shown.end(), control->ActivePageIndex());
  return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
}

void TabActionInit(AtkActionIface* iface) {
  // Each tab has exactly one action, named "switch".
  iface->get_n_actions = [](AtkAction*) -> gint { return 1; };
  iface->get_name = [](AtkAction*, gint i) -> const gchar* { return i == 0 ? "switch" : nullptr; };
  iface->get_description = [](AtkAction*, gint i) -> const gchar* {
    return i == 0 ? "Shows this tab's page" : nullptr;
  };
  iface->do_action = [](AtkAction* action, gint i) -> gboolean {
    int page = -1;
    // Only action 0 exists; any other index, or a tab that is no longer shown, fails.
    TPageExtControl* control = i == 0 ? TabOf(action, &page) : nullptr;
    if (control == nullptr) return FALSE;
    // Run from the main loop, as a click is: the screen reader's call must
    // not wait on what the switch sets off.
    AtkObject* list = atk_object_get_parent(ATK_OBJECT(action));
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(list));
    struct Switch {
      GObjectPtr<GtkWidget> strip;
      int page;
    };
    // The job holds its own reference to the strip widget until the idle callback has run. The
    // control is looked up from the widget again at that point rather than kept.
    auto* job = new Switch{GObjectPtr<GtkWidget>(GTK_WIDGET(g_object_ref(widget))), page};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* s = static_cast<Switch*>(data);
          if (auto* c = static_cast<TPageExtControl*>(
                  g_object_get_data(G_OBJECT(s->strip.get()), "orv-tab-control"))) {
            // Pages may have been removed before the main loop gets here, so the index is checked
            // against the current count again.
            if (s->page < c->PageCount()) c->ChoosePage(s->page);
          }
          return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<Switch*>(data); });
    // TRUE reports that the switch was queued, not that it has happened.
    return TRUE;
  };
}

void TabComponentInit(AtkComponentIface* iface) {
  iface->get_extents = [](AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                          AtkCoordType type) {
    *x = *y = *width = *height = 0;
    int page = -1;
    TPageExtControl* control = TabOf(component, &page);
    // A tab that is gone reports the zero box set above.
    if (control == nullptr) return;
    AtkObject* list = atk_object_get_parent(ATK_OBJECT(component));
    gint sx = 0, sy = 0, sw = 0, sh = 0;
    atk_component_get_extents(ATK_COMPONENT(list), &sx, &sy, &sw, &sh, type);
    // The tab's rectangle in strip coordinates, offset by the strip's own extents in the same
    // coordinate type. For example, with the strip at (100, 50) and a tab of {10, 0, 90, 22}, this
    // gives x 110, y 50, 80 by 22.
    const TRect r = control->TabRect(page);
    *x = sx + r.left;
    *y = sy + r.top;
    *width = r.Width();
    *height = r.Height();
  };
}

void TabListSelectionInit(AtkSelectionIface* iface) {
  iface->get_selection_count = [](AtkSelection* s) -> gint {
    // There is only one active page, so at most one tab is selected.
    return SelectedPosition(s) >= 0 ? 1 : 0;
  };
  iface->ref_selection = [](AtkSelection* s, gint i) -> AtkObject* {
    const int selected = SelectedPosition(s);
    // Index 0 is the only valid index into a selection of one.
    return i == 0 && selected >= 0 ? RefTab(s, selected) : nullptr;
  };
  iface->is_child_selected = [](AtkSelection* s, gint i) -> gboolean {
    // The i >= 0 test keeps a selection of -1, meaning none, from matching an index of -1.
    return i >= 0 && i == SelectedPosition(s);
  };
  iface->add_selection = [](AtkSelection* s, gint i) -> gboolean {
    TPageExtControl* control = ControlOf(s);
    if (control == nullptr) return FALSE;
    const std::vector<int> shown = control->ShownPages();
    if (i < 0 || i >= static_cast<int>(shown.size())) return FALSE;
    // Selecting a child chooses the page at that shown position, and the result of ChoosePage is
    // passed back.
    return control->ChoosePage(shown[i]);
  };
}

}  // namespace

// Stays -1 until SyncTabs assigns its slot.
static void orv_tab_accessible_init(OrvTabAccessible* tab) { tab->position = -1; }

static void orv_tab_accessible_class_init(OrvTabAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = [](AtkObject* object) -> const gchar* {
    int page = -1;
    TPageExtControl* control = TabOf(object, &page);
    if (control == nullptr) return nullptr;
    // Kept on the object so the answer outlives the call.
    const std::string name = TrimBlanks(control->Pages(page)->Caption());
    // Setting the key again frees the previous string, so each call holds exactly one copy.
    g_object_set_data_full(G_OBJECT(object), "orv-name", g_strdup(name.c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(object), "orv-name"));
  };
  atk->get_index_in_parent = [](AtkObject* object) -> gint {
    // The list's children are ordered by position, so the position is also the index in the
    // parent.
    return reinterpret_cast<OrvTabAccessible*>(object)->position;
  };
  atk->ref_state_set = [](AtkObject* object) -> AtkStateSet* {
    AtkStateSet* states = ATK_OBJECT_CLASS(orv_tab_accessible_parent_class)->ref_state_set(object);
    int page = -1;
    TPageExtControl* control = TabOf(object, &page);
    if (control == nullptr) {
      // A tab that is no longer shown reports DEFUNCT and nothing else from here.
      atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
      return states;
    }
    for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE,
                           ATK_STATE_SHOWING, ATK_STATE_SELECTABLE}) {
      atk_state_set_add_state(states, s);
    }
    // SELECTED goes only on the tab of the active page.
    if (page == control->ActivePageIndex()) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    return states;
  };
}

static void orv_tab_list_accessible_init(OrvTabListAccessible* list) {
  // The array owns one reference per child; finalize releases them all at once.
  list->tabs = g_ptr_array_new_with_free_func(g_object_unref);
}

static void orv_tab_list_accessible_class_init(OrvTabListAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
    // Releases every child before chaining up.
    g_ptr_array_unref(reinterpret_cast<OrvTabListAccessible*>(object)->tabs);
    G_OBJECT_CLASS(orv_tab_list_accessible_parent_class)->finalize(object);
  };
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = [](AtkObject* object, gpointer data) {
    // Chains up first, then marks the strip as a page tab list.
    ATK_OBJECT_CLASS(orv_tab_list_accessible_parent_class)->initialize(object, data);
    object->role = ATK_ROLE_PAGE_TAB_LIST;
  };
  atk->get_n_children = [](AtkObject* object) -> gint { return ShownCount(object); };
  atk->ref_child = [](AtkObject* object, gint i) -> AtkObject* { return RefTab(object, i); };
}

// TPageExtControl ------------------------------------------------------------

TPageExtControl::Strip::Strip(TPageExtControl& owner)
    : Glib::ObjectBase("OrvTabStrip"), owner_(owner) {
  // This lets ControlOf and the idle switch get from the bare GtkWidget to the control.
  g_object_set_data(G_OBJECT(gobj()), "orv-tab-control", &owner);
  // Its own accessible, on its own class (the name above gives it one).
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(gobj()),
                                       orv_tab_list_accessible_get_type());
}

// The pages whose tabs are visible, in strip order; accessible positions index this vector.
std::vector<int> TPageExtControl::ShownPages() const {
  std::vector<int> shown;
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[i]->tab_visible_) shown.push_back(i);
  }
  return shown;
}

void TPageExtControl::AccessibleChanged() {
  // Creates the accessible if it does not exist yet.
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(strip_.gobj()));
  auto* list = reinterpret_cast<OrvTabListAccessible*>(accessible);
  // An accessible of any other type has no tabs array to keep in step, so nothing is done.
  if (!G_TYPE_CHECK_INSTANCE_TYPE(accessible, orv_tab_list_accessible_get_type())) return;
  const int before = static_cast<int>(list->tabs->len);
  const int count = static_cast<int>(ShownPages().size());
  SyncTabs(list, count);
  // Removals are announced for the positions that went away and additions for the new ones.
  // Positions that remain keep their object and simply read a different page from then on.
  for (int i = count; i < before; ++i) {
    g_signal_emit_by_name(accessible, "children-changed::remove", i, nullptr);
  }
  for (int i = before; i < count; ++i) {
    g_signal_emit_by_name(accessible, "children-changed::add", i, g_ptr_array_index(list->tabs, i));
  }
  const int selected = SelectedPosition(accessible);
  // accessible_selected_ holds the last selected position announced, so notifications go out only
  // when it moves.
  if (selected != accessible_selected_) {
    accessible_selected_ = selected;
    // Every child is told, so the old selection gets false and the new one true.
    for (guint i = 0; i < list->tabs->len; ++i) {
      atk_object_notify_state_change(ATK_OBJECT(g_ptr_array_index(list->tabs, i)),
                                     ATK_STATE_SELECTED, static_cast<int>(i) == selected);
    }
    g_signal_emit_by_name(accessible, "selection-changed");
  }
  // Each name that changed since it was last told.
  const std::vector<int> shown = ShownPages();
  for (guint i = 0; i < list->tabs->len; ++i) {
    GObject* tab = G_OBJECT(g_ptr_array_index(list->tabs, i));
    // After SyncTabs the array has exactly shown.size() children, so shown[i] is in range.
    const std::string name = TrimBlanks(pages_[shown[i]]->caption_);
    const auto* told = static_cast<const char*>(g_object_get_data(tab, "orv-told-name"));
    // "orv-told-name" is the last name recorded for that slot. The first time it is only recorded;
    // after that, a rename such as "Log" to "Logs" also sends a notification.
    if (told != nullptr && name == told) continue;
    g_object_set_data_full(tab, "orv-told-name", g_strdup(name.c_str()), g_free);
    if (told != nullptr) g_object_notify(tab, "accessible-name");
  }
}

TPageExtControl::TPageExtControl()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), strip_(*this), area_(Gtk::ORIENTATION_VERTICAL) {
  set_name("TPageExtControl");
  // Focus on the strip is what lets the arrow keys in on_key_press_event move between tabs.
  strip_.set_can_focus(true);
  strip_.get_accessible()->set_name("Tabs");
  // The strip gets these events only once it asks for them; the handlers below depend on them.
  strip_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                    Gdk::LEAVE_NOTIFY_MASK | Gdk::SCROLL_MASK);
  strip_.signal_scroll_event().connect(sigc::mem_fun(*this, &TPageExtControl::StripScroll));
  // Each tab's whole title, where its caption is cut.
  strip_.set_has_tooltip(true);
  strip_.signal_query_tooltip().connect(
      [this](int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
        // Keyboard-triggered tooltips get empty text and therefore no tooltip.
        const std::string text = keyboard ? "" : TooltipAt(x, y);
        if (text.empty()) return false;
        tooltip->set_text(text);
        return true;
      });
  strip_.signal_draw().connect(sigc::mem_fun(*this, &TPageExtControl::DrawStrip));
  strip_.signal_button_press_event().connect(sigc::mem_fun(*this, &TPageExtControl::StripPress));
  strip_.signal_button_release_event().connect(
      sigc::mem_fun(*this, &TPageExtControl::StripRelease));
  strip_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &TPageExtControl::StripMotion));
  strip_.signal_leave_notify_event().connect(sigc::mem_fun(*this, &TPageExtControl::StripLeave));
  strip_.signal_focus_in_event().connect([this](GdkEventFocus*) {
    // The dotted focus rectangle in DrawStrip depends on focus, so gaining or losing focus
    // redraws.
    strip_.queue_draw();
    return false;
  });
  strip_.signal_focus_out_event().connect([this](GdkEventFocus*) {
    strip_.queue_draw();
    return false;
  });
  strip_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    // The cached layout was made for the old length, so it is dropped.
    layout_valid_ = false;
    // The window's size changed the room the strip may take: it asks again
    // once this allocation is over.
    if (MaxDepth() != requested_max_depth_) {
      Glib::signal_idle().connect_once([this] { strip_.queue_resize(); });
    }
  });
  stack_.set_hexpand(true);
  stack_.set_vexpand(true);
  stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  area_.set_hexpand(true);
  area_.set_vexpand(true);
  // Packed at the end, so a header packed at the start sits above the pages.
  area_.pack_end(stack_, true, true);
  // A header destroyed while the strip holds it leaves it through here.
  area_.signal_remove().connect([this](Gtk::Widget* child) {
    // Clears the pointer, so SetPageHeader never removes a widget that has already gone.
    if (child == header_) header_ = nullptr;
  });
  pack_start(strip_, false, false);
  pack_start(area_, true, true);
  // Puts the strip on the side that the default position names and sets the page area's margins.
  ArrangeChildren();
  strip_.show();
  stack_.show();
  area_.show();
}

TPageExtControl::~TPageExtControl() {
  // Clearing every page's back pointer first means a page destroyed later does not call Detach on
  // this control.
  for (TTabExtSheet* page : pages_) page->control_ = nullptr;
  // Takes any header out of the page area.
  SetPageHeader(nullptr);
}

void TPageExtControl::SetPageHeader(Gtk::Widget* header) {
  if (header == header_) return;
  // The old header is taken out of the page area before anything else is done.
  if (header_ != nullptr) area_.remove(*header_);
  header_ = nullptr;
  if (header == nullptr) return;
  // A widget can have only one parent, so the new header is taken from its current container
  // first.
  if (Gtk::Container* parent = header->get_parent()) parent->remove(*header);
  area_.pack_start(*header, false, false);
  // Index 0 places the header above the stack.
  area_.reorder_child(*header, 0);
  header_ = header;
}

TTabExtSheet* TPageExtControl::Pages(int index) const {
  // Returns null for any index outside 0 to PageCount() - 1.
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[index];
}

int TPageExtControl::IndexOf(const TTabExtSheet& page) const {
  const auto it = std::find(pages_.begin(), pages_.end(), &page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

TTabExtSheet* TPageExtControl::ActivePage() const { return Pages(active_); }

void TPageExtControl::AddPage(TTabExtSheet& page, int index) {
  // Adding a page that is already here moves it instead; an index below 0 moves it to the end.
  if (page.control_ == this) {
    MovePage(page, index < 0 ? PageCount() - 1 : index);
    return;
  }
  // A page on another strip leaves that strip through RemovePage, so that strip raises
  // OnTabDelete.
  if (page.control_ != nullptr) page.control_->RemovePage(page);
  // An index out of range appends the page.
  if (index < 0 || index > PageCount()) index = PageCount();
  pages_.insert(pages_.begin() + index, &page);
  // Keeps active_ on the same page. For example, with active 2 and an insert at 1, active becomes
  // 3. No active page (-1) is never shifted, because index is at least 0 here.
  if (active_ >= index) ++active_;
  page.control_ = this;
  // The new page's caption takes this strip's form at once, before it is measured.
  if (owner_draw_) page.caption_ = TabCaption(page.caption_, close_btn_);
  stack_.add(page);
  // A stack shows only visible children; which page shows is its choice of
  // visible child, so every page is shown here.
  page.show();
  ShowActivePage();
  Changed();
  // The strip always shows a page while it has one it can show.
  if (active_ < 0) Activate(index, false);
}

void TPageExtControl::RemovePage(TTabExtSheet& page) {
  int index = IndexOf(page);
  if (index < 0) return;
  // Raised with the index of the page going away (which need not be the
  // active one), while that index still names it.
  if (OnTabDelete) OnTabDelete(index);
  // The handler may have removed or moved the page itself, so the page is looked up again.
  if (IndexOf(page) < 0) return;  // the handler took it away already
  Detach(page, true);
}

void TPageExtControl::Detach(TTabExtSheet& page, bool raise_events) {
  const int index = IndexOf(page);
  if (index < 0) return;
  // Whether the page was active is taken before the erase changes the indices.
  const bool was_active = index == active_;
  pages_.erase(pages_.begin() + index);
  page.control_ = nullptr;
  stack_.remove(page);
  page.hide();
  if (!was_active) {
    // For example, with active 3, removing page 1 makes active 2, which is still the same page.
    if (index < active_) --active_;
    Changed();
    return;
  }
  // After the erase, index names the page that followed the removed one, so the next tab to the
  // right takes over. Failing that, the nearest visible tab to the left does, or -1 when none is
  // left.
  active_ = NearestVisible(index);
  ShowActivePage();
  Changed();
  // OnChange fires only when the active page really changed and events are wanted; it is never
  // raised from a page's destructor.
  if (raise_events && OnChange) OnChange();
}

// Searches from the clamped index rightwards, then leftwards from just before it; -1 when there
// are no pages or no visible tab.
int TPageExtControl::NearestVisible(int index) const {
  const int count = PageCount();
  if (count == 0) return -1;
  index = std::clamp(index, 0, count - 1);
  for (int i = index; i < count; ++i) {
    if (pages_[i]->tab_visible_) return i;
  }
  for (int i = index - 1; i >= 0; --i) {
    if (pages_[i]->tab_visible_) return i;
  }
  return -1;
}

void TPageExtControl::TabVisibilityChanged(TTabExtSheet& page) {
  const int index = IndexOf(page);
  if (!page.tab_visible_ && index == active_) {
    // The active page cannot lose its tab and stay shown: its neighbour takes over.
    active_ = -1;
    const int next = NearestVisible(index);
    if (next >= 0) {
      Activate(next, false);
      return;
    }
    Changed();
    if (OnChange) OnChange();
    return;
  }
  Changed();
  // Showing a tab while nothing is active makes that page active.
  if (page.tab_visible_ && active_ < 0) Activate(index, false);
}

void TPageExtControl::MovePage(TTabExtSheet& page, int index) {
  const int from = IndexOf(page);
  if (from < 0) return;
  // The active page is remembered by pointer and found again after the move. For example, with A B
  // C D and C active, moving A to 3 gives B C D A, with active 1.
  index = std::clamp(index, 0, PageCount() - 1);
  if (index == from) return;
  TTabExtSheet* active = ActivePage();
  pages_.erase(pages_.begin() + from);
  pages_.insert(pages_.begin() + index, &page);
  active_ = active ? IndexOf(*active) : -1;
  Changed();
}

void TPageExtControl::SetActivePage(TTabExtSheet* page) {
  // A null page, or one that is not on this strip, leaves the selection unchanged.
  if (page == nullptr) return;
  const int index = IndexOf(*page);
  if (index >= 0) Activate(index, false);
}

void TPageExtControl::SetActivePageIndex(int index) { Activate(index, false); }

bool TPageExtControl::Activate(int index, bool ask) {
  // Choosing the active page again succeeds without raising any event.
  if (index == active_) return true;
  // Pages outside the range and pages with hidden tabs cannot become active.
  if (index < 0 || index >= PageCount() || !pages_[index]->tab_visible_) return false;
  // OnChanging may veto only the changes that a user set off, such as clicks, keys and closing;
  // programmatic changes pass ask as false.
  if (ask && OnChanging) {
    bool allow = true;
    OnChanging(allow);
    if (!allow) return false;
  }
  active_ = index;
  // -1 makes the next layout scroll the rows so that the active tab's row shows.
  first_row_ = -1;  // the rows come to the active tab
  ShowActivePage();
  // The close area belongs to the old active tab, so its hot look is dropped.
  close_hot_ = false;
  Changed();
  if (OnChange) OnChange();
  return true;
}

void TPageExtControl::ShowActivePage() {
  // Nothing changes in the stack when there is no active page.
  if (TTabExtSheet* page = ActivePage()) stack_.set_visible_child(*page);
}

void TPageExtControl::ArrangeChildren() {
  const TabPosition p = GetTabPosition();
  // Left and right tabs put the strip beside the pages, so the box runs horizontally.
  set_orientation(IsVertical(p) ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  const bool strip_first = p == TabPosition::tpTop || p == TabPosition::tpLeft;
  reorder_child(strip_, strip_first ? 0 : 1);
  // Without Flat the page area keeps a 4-pixel border on the sides away from
  // the tabs; the side next to the tabs stays open so the active tab joins
  // its page.
  const int border = flat_ ? 0 : 4;
  // For example, top tabs without Flat give margins of 0 on top and 4 on the bottom, start and
  // end.
  area_.set_margin_top(p == TabPosition::tpTop ? 0 : border);
  area_.set_margin_bottom(p == TabPosition::tpBottom ? 0 : border);
  area_.set_margin_start(p == TabPosition::tpLeft ? 0 : border);
  area_.set_margin_end(p == TabPosition::tpRight ? 0 : border);
}

void TPageExtControl::Changed() {
  // The accessible tree is synced before anything is redrawn; it reads only pages_ and active_,
  // not the layout.
  AccessibleChanged();
  layout_valid_ = false;
  strip_.queue_resize();
  strip_.queue_draw();
  queue_draw();
}

void TPageExtControl::NormalizeCaptions() {
  // TabCaption trims first, so a caption that already ends in the five blanks comes out unchanged,
  // and with the button off the blanks are removed.
  for (TTabExtSheet* page : pages_) page->caption_ = TabCaption(page->caption_, close_btn_);
}

void TPageExtControl::SetTabPosition(TabPosition p) {
  // The arrangement may turn MultiLine on when the tabs move to the left or right.
  arrangement_.SetPosition(p);
  ArrangeChildren();
  Changed();
}

void TPageExtControl::SetImages(std::vector<Glib::RefPtr<Gdk::Pixbuf>> images) {
  images_ = std::move(images);
  Changed();
}

int TPageExtControl::AddImage(Glib::RefPtr<Gdk::Pixbuf> image) {
  images_.push_back(std::move(image));
  Changed();
  // The index of the new image; with three images already in the list this returns 3.
  return static_cast<int>(images_.size()) - 1;
}

void TPageExtControl::SetCloseBtn(bool value) {
  close_btn_ = value;
  // Owner drawing follows the close button, so turning the button off also turns owner drawing
  // off.
  owner_draw_ = value;
  // Turning the button off takes the five blanks away again.
  NormalizeCaptions();
  Changed();
}

void TPageExtControl::SetSmallCloseBtn(bool value) {
  small_close_btn_ = value;
  Changed();
}

void TPageExtControl::SetFlat(bool value) {
  flat_ = value;
  ArrangeChildren();
  Changed();
}

void TPageExtControl::SetMultiLine(bool value) {
  arrangement_.SetMultiLine(value);
  Changed();
}

void TPageExtControl::SetScrollOpposite(bool value) {
  arrangement_.SetScrollOpposite(value);
  Changed();
}

void TPageExtControl::SetTabFillGradient(bool value) {
  tab_fill_gradient_ = value;
  Changed();
}

void TPageExtControl::SetTabDragDrop(bool value) {
  tab_drag_drop_ = value;
  // Any drag in progress is dropped, so it cannot finish after the option is turned off.
  drag_armed_ = dragging_ = false;
}

void TPageExtControl::SetTabHeight(int value) {
  // At least one pixel.
  tab_height_ = std::max(1, value);
  Changed();
}

void TPageExtControl::SetHotTrack(bool value) {
  hot_track_ = value;
  Changed();
}

void TPageExtControl::SetOwnerDraw(bool value) {
  owner_draw_ = value;
  // Turning owner drawing off leaves the captions as they are.
  if (value) NormalizeCaptions();
  Changed();
}

void TPageExtControl::SetPicture(Glib::RefPtr<Gdk::Pixbuf> picture) {
  picture_ = std::move(picture);
  // The picture does not affect the layout, so a redraw is enough.
  queue_draw();
}

// Geometry --------------------------------------------------------------------

int TPageExtControl::MeasureCaption(const std::string& text, int* height) const {
  // create_pango_layout is not const; the strip's font is used for measuring, as it is for
  // drawing.
  auto layout = const_cast<Strip&>(strip_).create_pango_layout(text);
  int w = 0;
  int h = 0;
  layout->get_pixel_size(w, h);
  if (height != nullptr) *height = h;
  return w;
}

int TPageExtControl::ImageWidth() const {
  for (const auto& image : images_) {
    // The first non-null image gives the size for the whole list; DrawTab scales the others to it.
    // The result is 0 when there is no image.
    if (image) return image->get_width();
  }
  return 0;
}

int TPageExtControl::ImageHeight() const {
  for (const auto& image : images_) {
    if (image) return image->get_height();
  }
  return 0;
}

TabLayout TPageExtControl::Layout(int strip_length) const {
  TabLayoutInput in;
  for (const TTabExtSheet* page : pages_) {
    // -1 marks a hidden tab, which LayoutTabs turns into an empty rectangle.
    in.caption_widths.push_back(page->tab_visible_ ? MeasureCaption(page->caption_) : -1);
  }
  // The image size along the tab: its height for left and right tabs, its width otherwise.
  if (!images_.empty())
    in.image_extent = IsVertical(GetTabPosition()) ? ImageHeight() : ImageWidth();
  in.tab_height = tab_height_;
  in.strip_length = strip_length;
  in.multi_line = MultiLine();
  in.position = GetTabPosition();
  in.active = active_;
  in.max_depth = MaxDepth();
  // Recorded so that size-allocate can see when the window's size has changed the row limit.
  requested_max_depth_ = in.max_depth;
  in.first_row = first_row_;
  return LayoutTabs(in);
}

const TabLayout& TPageExtControl::CurrentLayout() {
  const int length =
      IsVertical(GetTabPosition()) ? strip_.get_allocated_height() : strip_.get_allocated_width();
  // The layout is recomputed only when invalidated or when the allocated length changed.
  if (!layout_valid_ || length != layout_length_) {
    layout_ = Layout(length);
    layout_length_ = length;
    layout_valid_ = true;
  }
  return layout_;
}

TRect TPageExtControl::TabRect(int index) {
  const TabLayout& layout = CurrentLayout();
  // Out-of-range indices give an empty rectangle.
  if (index < 0 || index >= static_cast<int>(layout.tabs.size())) return {};
  return layout.tabs[index];
}

TRect TPageExtControl::CloseArea(int index) {
  // The tab as laid out, not as widened into the gap; DrawTab uses the same rectangle for the
  // glyph, so the drawn and clickable areas match.
  const TRect tab = TabRect(index);
  if (tab.Empty()) return {};
  return orv::CloseArea(tab, GetTabPosition(), tab_height_, small_close_btn_);
}

int TPageExtControl::TabAtPoint(int x, int y) { return TabAt(CurrentLayout().tabs, x, y); }

std::string TPageExtControl::TooltipAt(int x, int y) {
  const int index = TabAtPoint(x, y);
  if (index < 0 || index >= PageCount()) return "";
  const TTabExtSheet& page = *pages_[index];
  // The hint when there is one, otherwise the trimmed caption.
  return page.hint_.empty() ? TrimBlanks(page.caption_) : page.hint_;
}

int TPageExtControl::MaxDepth() const {
  const Gtk::Widget* top = get_toplevel();
  // 0, meaning no limit, while the control is not inside a toplevel window.
  if (!top || !top->get_is_toplevel()) return 0;
  // A third of the window's size across the tabs; for example, a window 600 pixels high with top
  // tabs gives 200.
  const int across =
      IsVertical(GetTabPosition()) ? top->get_allocated_width() : top->get_allocated_height();
  // Before the window has its size the rows take what they need.
  return across > 1 ? std::max(1, across / 3) : 0;
}

bool TPageExtControl::ScrollRows(int rows) {
  const TabLayout& layout = CurrentLayout();
  // Nothing scrolls when every row already shows; returning false lets the scroll event go on to
  // other handlers.
  if (layout.shown_rows >= layout.rows) return false;
  // For example, with 5 rows, 2 shown and first row 0, one step down gives 1; the highest possible
  // first row is 3.
  const int first = std::clamp(layout.first_row + rows, 0, layout.rows - layout.shown_rows);
  if (first == layout.first_row) return false;
  first_row_ = first;
  layout_valid_ = false;
  strip_.queue_draw();
  return true;
}

bool TPageExtControl::StripScroll(GdkEventScroll* event) {
  int rows = 0;
  if (event->direction == GDK_SCROLL_UP) rows = -1;
  if (event->direction == GDK_SCROLL_DOWN) rows = 1;
  // A smooth scroll counts as one row in the direction of delta_y's sign; the comparison converts
  // to 1 for downwards.
  if (event->direction == GDK_SCROLL_SMOOTH) rows = event->delta_y < 0 ? -1 : event->delta_y > 0;
  return rows != 0 && ScrollRows(rows);
}

int TPageExtControl::ImageIndexFor(int index) const {
  int image = pages_[index]->image_index_;
  // OnGetImageIndex can replace the page's own image index for that page.
  if (OnGetImageIndex) OnGetImageIndex(index, image);
  return image;
}

// Pointer and keyboard --------------------------------------------------------

void TPageExtControl::HandlePress(int x, int y, int button, bool double_click) {
  if (button == 3) {
    // A right press raises OnContextPopup with no event; the second press of a right double click
    // raises nothing.
    if (!double_click && OnContextPopup) OnContextPopup(nullptr);
    return;
  }
  if (button != 1) return;
  const int hit = TabAtPoint(x, y);
  // The close area as the user saw it when pressing: selecting a tab can
  // scroll a single row, which must not move a close button under the
  // pointer of a press that was aimed at the caption.
  const bool in_close = close_btn_ && hit >= 0 && CloseArea(hit).Contains(x, y);
  if (double_click) {
    // The second press of a double click on the close button has already
    // been a press of its own; on the tab itself it is the double click.
    if (hit >= 0 && hit == active_ && !in_close && OnTabDblClick) OnTabDblClick(active_);
    return;
  }
  // The press first selects the tab under the pointer, as any page control does.
  if (hit >= 0 && hit != active_) Activate(hit, true);
  // After a successful Activate the pressed tab is active, so one press on an inactive tab's close
  // area both selects and closes it.
  if (in_close && hit == active_) {
    TTabExtSheet* page = ActivePage();
    bool can_close = true;
    // OnTabClose can refuse; a refused close falls through and is handled as a click on the tab.
    if (OnTabClose) OnTabClose(active_, can_close);
    // The handler may already have removed the page itself.
    if (can_close && IndexOf(*page) >= 0) {
      RemovePage(*page);
      return;
    }
  }
  // A press beside the tabs is not a click on one.
  if (hit < 0 || hit != active_) return;
  if (OnTabClick) OnTabClick(active_);
  if (tab_drag_drop_) {
    // Arms a drag at the press point; it becomes a drag only after kDragThreshold pixels of
    // motion.
    drag_armed_ = true;
    dragging_ = false;
    drag_x_ = x;
    drag_y_ = y;
    drop_target_ = -1;
  }
}

void TPageExtControl::HandleMotion(int x, int y, bool button_held) {
  // Only the active tab's close area turns hot, because only the active tab shows the button.
  const bool hot = close_btn_ && active_ >= 0 && CloseArea(active_).Contains(x, y);
  const int hot_tab = TabAtPoint(x, y);
  // Redraws only when the close area's hot state changes, or when hot tracking is on and the tab
  // under the pointer changes.
  bool redraw = hot != close_hot_ || (hot_track_ && hot_tab != hot_tab_);
  close_hot_ = hot;
  hot_tab_ = hot_tab;
  if (drag_armed_ && button_held) {
    // Measures the distance as horizontal plus vertical travel; 4 pixels right and 2 down reaches
    // the threshold of 6.
    if (!dragging_ && std::abs(x - drag_x_) + std::abs(y - drag_y_) >= kDragThreshold) {
      dragging_ = true;
    }
    if (dragging_ && hot_tab != drop_target_) {
      drop_target_ = hot_tab;
      redraw = true;
    }
  } else if (drag_armed_) {
    drag_armed_ = dragging_ = false;
    drop_target_ = -1;
    redraw = true;
  }
  if (redraw) strip_.queue_draw();
}

void TPageExtControl::HandleRelease(int x, int y, int button) {
  if (button != 1) return;
  const bool dropped = dragging_;
  drag_armed_ = dragging_ = false;
  drop_target_ = -1;
  strip_.queue_draw();
  // A press that never moved far enough moves nothing.
  if (!dropped) return;
  // A drop on another tab moves the active page to that tab's position.
  const int target = TabAtPoint(x, y);
  // For example, dropping active tab 0 on tab 3 makes it page 3; pages 1 to 3 each move down one
  // place.
  if (target >= 0 && target != active_ && ActivePage() != nullptr) MovePage(*ActivePage(), target);
}

void TPageExtControl::HandleLeave() {
  // Nothing to repaint if nothing looked hot.
  if (!close_hot_ && hot_tab_ < 0) return;
  close_hot_ = false;
  hot_tab_ = -1;
  strip_.queue_draw();
}

bool TPageExtControl::StripPress(GdkEventButton* event) {
  // A single right press gets the event, so the handler can place its menu at the pointer.
  if (event->type == GDK_BUTTON_PRESS && event->button == 3) {
    if (OnContextPopup) OnContextPopup(event);
    return true;
  }
  // Other press types, such as triple clicks, are consumed without action.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_2BUTTON_PRESS) return true;
  HandlePress(static_cast<int>(event->x), static_cast<int>(event->y),
              static_cast<int>(event->button), event->type == GDK_2BUTTON_PRESS);
  return true;
}

bool TPageExtControl::StripRelease(GdkEventButton* event) {
  HandleRelease(static_cast<int>(event->x), static_cast<int>(event->y),
                static_cast<int>(event->button));
  return true;
}

bool TPageExtControl::StripMotion(GdkEventMotion* event) {
  HandleMotion(static_cast<int>(event->x), static_cast<int>(event->y),
               (event->state & GDK_BUTTON1_MASK) != 0);
  return true;
}

bool TPageExtControl::StripLeave(GdkEventCrossing* event) {
  // The pointer grab of a held button still reports motion; only a real
  // leave clears the hot look.
  if (event->mode == GDK_CROSSING_NORMAL) HandleLeave();
  // false lets other handlers see the crossing too.
  return false;
}

bool TPageExtControl::on_key_press_event(GdkEventKey* event) {
  const bool ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  int step = 0;
  if (ctrl && event->keyval == GDK_KEY_Page_Up) step = -1;
  if (ctrl && event->keyval == GDK_KEY_Page_Down) step = 1;
  // Bare arrows act only while the strip has focus; with focus inside a page they go to the page.
  if (strip_.has_focus() && !ctrl) {
    if (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_Up) step = -1;
    if (event->keyval == GDK_KEY_Right || event->keyval == GDK_KEY_Down) step = 1;
  }
  // Keys that are not tab switches, and any key while there are no pages, go to the box.
  if (step == 0 || PageCount() == 0) return Gtk::Box::on_key_press_event(event);
  // Ctrl+PageUp and Ctrl+PageDown go round; the arrow keys stop at the ends.
  const bool wrap = ctrl;
  const int count = PageCount();
  int index = active_;
  // At most count steps, so a strip whose other tabs are all hidden cannot loop forever. For
  // example, with 4 pages and page 3 active, Ctrl+PageDown gives (4 + 4) % 4 = 0.
  for (int tries = 0; tries < count; ++tries) {
    index += step;
    if (index < 0 || index >= count) {
      // At either end, an arrow key is consumed without moving.
      if (!wrap) return true;
      index = (index + count) % count;
    }
    if (pages_[index]->tab_visible_) break;
  }
  // If the loop ends on a hidden tab, Activate refuses it.
  Activate(index, true);
  return true;
}

// Drawing --------------------------------------------------------------------

bool TPageExtControl::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  SetSource(cr, kPageExtControlColor);
  cr->paint();
  // A one-pixel frame just outside the page area. Allocations are relative to the parent, so the
  // control's own origin is subtracted, and the half-pixel offset keeps the line crisp.
  if (!flat_ && ActivePage() != nullptr) {
    const Gtk::Allocation a = area_.get_allocation();
    const Gtk::Allocation mine = get_allocation();
    SetSource(cr, kFrameColor);
    cr->set_line_width(1);
    cr->rectangle(a.get_x() - mine.get_x() - 0.5, a.get_y() - mine.get_y() - 0.5, a.get_width() + 1,
                  a.get_height() + 1);
    cr->stroke();
  }
  // Children are drawn over the background and frame.
  Gtk::Box::on_draw(cr);
  bool any_tab = false;
  for (const TTabExtSheet* page : pages_) any_tab = any_tab || page->tab_visible_;
  // The picture shows only when no tab is visible; it is stretched over the whole control, on top
  // of the children.
  if (!any_tab && picture_) {
    const int w = get_allocated_width();
    const int h = get_allocated_height();
    if (w > 0 && h > 0 && picture_->get_width() > 0 && picture_->get_height() > 0) {
      cr->save();
      // Fills both sides without keeping the aspect; a 200-by-100 picture in a 400-by-300 control
      // is scaled by 2 and 3.
      cr->scale(static_cast<double>(w) / picture_->get_width(),
                static_cast<double>(h) / picture_->get_height());
      Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
      // Padding, not transparency, beyond the edges: a stretched picture
      // would otherwise fade out along the control's border.
      Cairo::RefPtr<Cairo::SurfacePattern>::cast_static(cr->get_source())
          ->set_extend(Cairo::EXTEND_PAD);
      cr->paint();
      cr->restore();
    }
  }
  return true;
}

bool TPageExtControl::DrawStrip(const Cairo::RefPtr<Cairo::Context>& cr) {
  SetSource(cr, kPageExtControlColor);
  cr->paint();
  const TabLayout& layout = CurrentLayout();
  // With no visible tab only the background is painted.
  if (layout.rows == 0) return true;
  const TabPosition p = GetTabPosition();
  const int w = strip_.get_allocated_width();
  const int h = strip_.get_allocated_height();

  // The gap next to the page takes the active page's colour, so the active
  // tab, drawn into it, joins its page.
  TRect gap;
  switch (p) {
    case TabPosition::tpTop:
      gap = {0, h - kStripGap, w, h};
      break;
    case TabPosition::tpBottom:
      gap = {0, 0, w, kStripGap};
      break;
    case TabPosition::tpLeft:
      gap = {w - kStripGap, 0, w, h};
      break;
    case TabPosition::tpRight:
      gap = {0, 0, kStripGap, h};
      break;
  }
  if (const TTabExtSheet* page = ActivePage()) {
    // Matches the active tab's own fill: its face colour under owner drawing, otherwise the plain
    // active fill.
    FillRect(cr, gap, owner_draw_ ? page->Colors().Color() : kPlainActiveFill);
  }

  // Inactive tabs are drawn first, so the active one lies over its neighbours.
  for (int i = 0; i < PageCount(); ++i) {
    if (i != active_ && !layout.tabs[i].Empty()) DrawTab(cr, i, layout.tabs[i], false);
  }
  if (active_ >= 0 && !layout.tabs[active_].Empty()) {
    // The active tab reaches into the gap when its row lies next to the page.
    TRect r = layout.tabs[active_];
    // For example, with top tabs in a strip 48 high, an active tab whose bottom is 46 is extended
    // to 48; a tab in an earlier row is not extended.
    if (p == TabPosition::tpTop && r.bottom + kStripGap == h) r.bottom = h;
    if (p == TabPosition::tpBottom && r.top == kStripGap) r.top = 0;
    if (p == TabPosition::tpLeft && r.right + kStripGap == w) r.right = w;
    if (p == TabPosition::tpRight && r.left == kStripGap) r.left = 0;
    DrawTab(cr, active_, r, true);
    if (strip_.has_focus()) {
      SetSource(cr, Rgb(0, 0, 0), 0.6);
      cr->set_line_width(1);
      std::vector<double> dashes = {1, 1};
      cr->set_dash(dashes, 0);
      // The dotted focus rectangle sits 3.5 pixels inside the tab.
      cr->rectangle(r.left + 3.5, r.top + 3.5, r.Width() - 7, r.Height() - 7);
      cr->stroke();
      cr->unset_dash();
    }
  }
  if (dragging_ && drop_target_ >= 0 && drop_target_ != active_) {
    // Where the dragged tab will land: a bar at the target's leading edge.
    const TRect t = layout.tabs[drop_target_];
    SetSource(cr, Rgb(0, 0, 0));
    if (IsVertical(p)) {
      // A target before the active tab gets the bar at its leading edge and one after it at its
      // trailing edge, matching where MovePage puts the page.
      const int y = drop_target_ < active_ ? t.top : t.bottom - 2;
      cr->rectangle(t.left, y, t.Width(), 2);
    } else {
      const int x = drop_target_ < active_ ? t.left : t.right - 2;
      cr->rectangle(x, t.top, 2, t.Height());
    }
    cr->fill();
  }
  return true;
}

void TPageExtControl::DrawTab(const Cairo::RefPtr<Cairo::Context>& cr, int index, const TRect& rect,
                              bool active) {
  const TTabExtSheet& page = *pages_[index];
  const TabPosition p = GetTabPosition();
  cr->save();
  TColor brush;
  TColor font;
  if (owner_draw_) {
    const TTabColors& colors = page.Colors();
    // Under owner drawing the fill is planned from the page's colours.
    const TabFill fill = PlanTabFill(rect, p, active, tab_fill_gradient_, hot_track_, colors);
    if (fill.gradient) {
      for (const ColorBand& band : GradientBands(fill.rect, fill.start, fill.end, fill.direction)) {
        FillRect(cr, band.rect, band.color);
      }
    } else {
      FillRect(cr, fill.rect, fill.start);
    }
    // brush also fills behind the close cross.
    brush = active ? colors.ActiveFill1() : colors.InActivefill1();
    font = active ? colors.ActiveFontColor() : colors.InActiveFontColor();
  } else {
    brush = active ? kPlainActiveFill : kPlainInactiveFill;
    font = kPlainText;
    FillRect(cr, rect, brush);
  }

  // The frame on the three sides away from the page.
  SetSource(cr, kFrameColor);
  cr->set_line_width(1);
  // Half-pixel coordinates centre the one-pixel frame on the pixel row. The side facing the page
  // runs to the full edge and is left undrawn.
  const double l = rect.left + 0.5, t = rect.top + 0.5;
  const double r = rect.right - 0.5, b = rect.bottom - 0.5;
  switch (p) {
    case TabPosition::tpTop:
      cr->move_to(l, rect.bottom);
      cr->line_to(l, t);
      cr->line_to(r, t);
      cr->line_to(r, rect.bottom);
      break;
    case TabPosition::tpBottom:
      cr->move_to(l, rect.top);
      cr->line_to(l, b);
      cr->line_to(r, b);
      cr->line_to(r, rect.top);
      break;
    case TabPosition::tpLeft:
      cr->move_to(rect.right, t);
      cr->line_to(l, t);
      cr->line_to(l, b);
      cr->line_to(rect.right, b);
      break;
    case TabPosition::tpRight:
      cr->move_to(rect.left, t);
      cr->line_to(r, t);
      cr->line_to(r, b);
      cr->line_to(rect.left, b);
      break;
  }
  cr->stroke();

  // Both overlays are drawn over the frame and under the caption.
  if (page.highlighted_) {
    SetSource(cr, kHighlight, 0.25);
    cr->rectangle(rect.left, rect.top, rect.Width(), rect.Height());
    cr->fill();
  }
  if (hot_track_ && index == hot_tab_ && !active) {
    SetSource(cr, Rgb(255, 255, 255), 0.35);
    cr->rectangle(rect.left, rect.top, rect.Width(), rect.Height());
    cr->fill();
  }

  // The caption as the tab keeps it.
  std::string caption = page.caption_;
  if (owner_draw_) {
    caption = TabCaption(caption, close_btn_);
    // Writes the normalised caption back into the page, so a caption set before owner drawing was
    // on takes this form at its first draw.
    pages_[index]->caption_ = caption;
  }
  auto text = strip_.create_pango_layout(caption);
  int tw = 0;
  int th = 0;
  text->get_pixel_size(tw, th);
  // Room for an image is kept even when this page's index is out of range, so captions stay
  // aligned.
  const bool has_images = !images_.empty();
  const int iw = ImageWidth();
  const int ih = ImageHeight();
  // The rectangle as laid out, not as widened into the gap, places the text.
  TRect place = rect;
  // Undoes the widening into the gap. For example, with top tabs in a strip 48 high and tab_height
  // 22, a rect of top 24 and bottom 48 is placed with bottom 46.
  if (active) {
    if (p == TabPosition::tpTop) place.bottom = place.top + tab_height_;
    if (p == TabPosition::tpBottom) place.top = place.bottom - tab_height_;
    if (p == TabPosition::tpLeft) place.right = place.left + tab_height_;
    if (p == TabPosition::tpRight) place.left = place.right - tab_height_;
  }
  const TabTextPlacement at = PlaceTabText(place, p, active, has_images, iw, ih, tw, th);
  cr->save();
  cr->rectangle(at.text_area.left, at.text_area.top, at.text_area.Width(), at.text_area.Height());
  cr->clip();
  SetSource(cr, font);
  cr->translate(at.text_x, at.text_y);
  // Cairo's y axis points down, so -90 degrees makes left tabs read upwards.
  if (at.rotation_degrees == 90) cr->rotate(-M_PI / 2);
  if (at.rotation_degrees == 270) cr->rotate(M_PI / 2);
  cr->move_to(0, 0);
  text->show_in_cairo_context(cr);
  cr->restore();

  if (has_images) {
    const int image = ImageIndexFor(index);
    // An index out of range, or a null image, draws nothing in the room kept for it.
    if (image >= 0 && image < static_cast<int>(images_.size()) && images_[image]) {
      Glib::RefPtr<Gdk::Pixbuf> pixbuf = images_[image];
      // The image list has one size: the first image's.
      if (pixbuf->get_width() != iw || pixbuf->get_height() != ih) {
        // Every image is drawn at the first image's size.
        pixbuf = pixbuf->scale_simple(iw, ih, Gdk::INTERP_BILINEAR);
      }
      Gdk::Cairo::set_source_pixbuf(cr, pixbuf, at.image_x, at.image_y);
      cr->rectangle(at.image_x, at.image_y, iw, ih);
      cr->fill();
    }
  }

  // The close button shows on the active tab; without owner drawing too,
  // because the area closes the tab whether or not it is drawn.
  if (close_btn_ && active) {
    // Uses the same rectangle and rule as CloseArea(int), so the glyph lies where presses close
    // the tab.
    const TRect area = orv::CloseArea(place, p, tab_height_, small_close_btn_);
    DrawCloseGlyph(cr, area, brush);
  }
  cr->restore();
}

void TPageExtControl::DrawCloseGlyph(const Cairo::RefPtr<Cairo::Context>& cr, const TRect& area,
                                     TColor fill) {
  // The brush covers the caption's trailing blanks under the button.
  FillRect(cr, area, fill);
  // The cross sits in a square of at most 12 pixels in the middle of the area.
  const int side = std::min({12, area.Width(), area.Height()});
  if (side <= 0) return;
  // Integer division centres the square; (20 - 12) / 2 puts it 4 pixels in.
  const double x = area.left + (area.Width() - side) / 2;
  const double y = area.top + (area.Height() - side) / 2;
  if (close_hot_) {
    SetSource(cr, kCloseHotFill);
    const double radius = 2;
    cr->begin_new_sub_path();
    // Four quarter arcs of radius 2, clockwise from the top right, round the corners of the hot
    // square.
    cr->arc(x + side - radius, y + radius, radius, -M_PI / 2, 0);
    cr->arc(x + side - radius, y + side - radius, radius, 0, M_PI / 2);
    cr->arc(x + radius, y + side - radius, radius, M_PI / 2, M_PI);
    cr->arc(x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cr->close_path();
    cr->fill();
  }
  SetSource(cr, close_hot_ ? Rgb(255, 255, 255) : kCloseGlyph);
  cr->set_line_width(1.5);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  // With side 12 the inset is 3.5, so each stroke runs from 3.5 to 8.5 pixels into the square.
  const double inset = side / 4.0 + 0.5;
  cr->move_to(x + inset, y + inset);
  cr->line_to(x + side - inset, y + side - inset);
  cr->move_to(x + side - inset, y + inset);
  cr->line_to(x + inset, y + side - inset);
  cr->stroke();
}

}  // namespace orv
