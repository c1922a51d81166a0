// Tfslide: the name and address of one feed, for Manage Feeds' Add and
// Edit. Right after "Add RSS" on a page that declares feeds it starts from
// the page's first feed and offers the others in a drop-down of the URL
// field; otherwise, whenever it shows while the address bar holds an RSS
// address, it starts from the current page instead of what it was given.
#pragma once

#include <vector>

#include "favorites/favorite_entry_dialog.h"
#include "feeds/feed_discovery.h"

namespace orv {

class Tfslide : public FavoriteEntryDialog {
 public:
  Tfslide(App& app, Services& services);

  void FormActivate();

  // The page's feeds on offer at this showing (none, or more than one when
  // the URL field has its drop-down).
  const std::vector<PageFeed>& OfferedFeeds() const { return offered_; }
  // Takes the offered feed `index` into both fields (the drop-down's item).
  void ChooseOfferedFeed(size_t index);

 protected:
  void BeforeShow() override { FormActivate(); }

 private:
  void Offer(std::vector<PageFeed> feeds);
  void ShowOfferMenu(const GdkEventButton* event);

  std::vector<PageFeed> offered_;
  Gtk::Menu offer_menu_;
};

}  // namespace orv
