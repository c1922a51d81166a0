/*
 * Fills the feed dialog before each showing, either from the feeds the main form found on its page
 * or from an RSS address in its address bar. Offer rebuilds the URL field's drop-down and takes
 * the first feed into both fields; the drop-down's items end in ChooseOfferedFeed, and the field's
 * icon opens the drop-down.
 */
#include "feeds/add_rss_dialog.h"

#include <utility>

#include "app/app.h"
#include "common/text.h"
#include "shell/main_window.h"

namespace orv {

Tfslide::Tfslide(App& app, Services& services)
    : FavoriteEntryDialog(app, services, "Tfslide", "Orvindel - Add RSS", "Feed name:") {
  set_position(Gtk::WIN_POS_CENTER);
  eurl.signal_icon_press().connect(
      [this](Gtk::EntryIconPosition, const GdkEventButton* event) { ShowOfferMenu(event); });
}

void Tfslide::FormActivate() {
  TMainForm& main = app().MainForm();
  // The page's feeds are offered once, to the Add that "Add RSS" started.
  std::vector<PageFeed> feeds;
  // Taking the feeds out of the main form leaves none for a later showing.
  if (main.AddFeedRequested) feeds = std::exchange(main.PageFeeds, {});
  Offer(std::move(feeds));
  if (!offered_.empty()) return;
  const std::string address = main.e3.get_text();
  // The test ignores case: an address holding "rss" or "Rss" anywhere fills both fields from the
  // current page.
  if (AsciiUpper(address).find("RSS") == std::string::npos) return;
  ename.set_text(main.CurrentPageTitle);
  eurl.set_text(address);
}

void Tfslide::Offer(std::vector<PageFeed> feeds) {
  offered_ = std::move(feeds);
  for (Gtk::Widget* item : offer_menu_.get_children()) {
    offer_menu_.remove(*item);
  }
  // A single feed gets no drop-down but is still taken into the fields below.
  if (offered_.size() < 2) {
    eurl.unset_icon(Gtk::ENTRY_ICON_SECONDARY);
  } else {
    for (size_t i = 0; i < offered_.size(); ++i) {
      auto* item = Gtk::manage(new Gtk::MenuItem(offered_[i].name + " \u2014 " + offered_[i].url));
      item->signal_activate().connect([this, i] { ChooseOfferedFeed(i); });
      offer_menu_.append(*item);
    }
    offer_menu_.show_all();
    eurl.set_icon_from_icon_name("pan-down-symbolic", Gtk::ENTRY_ICON_SECONDARY);
    eurl.set_icon_tooltip_text("Other feeds of the page", Gtk::ENTRY_ICON_SECONDARY);
  }
  if (!offered_.empty()) ChooseOfferedFeed(0);
}

void Tfslide::ChooseOfferedFeed(size_t index) {
  if (index >= offered_.size()) return;
  ename.set_text(offered_[index].name);
  eurl.set_text(offered_[index].url);
}

void Tfslide::ShowOfferMenu(const GdkEventButton* event) {
  if (offered_.size() < 2) return;
  offer_menu_.popup_at_widget(&eurl, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST,
                              reinterpret_cast<const GdkEvent*>(event));
}

}  // namespace orv
