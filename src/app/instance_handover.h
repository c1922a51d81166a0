// One running program per user: a second process hands its addresses to the
// first one over the session bus and ends.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

namespace orv {

// The application's action that opens a list of addresses in new tabs.
inline constexpr char kOpenAddressesAction[] = "open-addresses";

// Registers `application` on the session bus. When another instance of this
// user runs already, hands `addresses` to it (a relative file path made
// absolute, since that instance runs elsewhere) and answers true: this
// process has nothing more to do. False for the first instance, and when
// there is no session bus (every instance then runs on its own).
bool HandOverToRunningInstance(const Glib::RefPtr<Gtk::Application>& application,
                               const std::vector<std::string>& addresses);

}  // namespace orv
