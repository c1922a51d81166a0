/*
 * Registers the application and, when another instance already owns the name, sends it the
 * addresses through its open-addresses action, flushing the bus so the call leaves before this
 * process ends.
 */
#include "app/instance_handover.h"

#include "platform/error_report.h"
#include "platform/glib_ptr.h"

namespace orv {

bool HandOverToRunningInstance(const Glib::RefPtr<Gtk::Application>& application,
                               const std::vector<std::string>& addresses) {
  bool registered = false;
  RunGuarded([&] { registered = application->register_application(); });
  if (!registered || !application->is_remote()) return false;
  std::vector<Glib::ustring> list;
  for (const std::string& address : addresses) {
    // Only a relative path naming an existing file is made absolute against this process's working
    // folder; web addresses and empty entries pass unchanged.
    if (!address.empty() && !g_path_is_absolute(address.c_str()) &&
        g_file_test(address.c_str(), G_FILE_TEST_EXISTS)) {
      list.emplace_back(GCharPtr(g_canonicalize_filename(address.c_str(), nullptr)).get());
    } else {
      list.emplace_back(address);
    }
  }
  application->activate_action(kOpenAddressesAction,
                               Glib::Variant<std::vector<Glib::ustring>>::create(list));
  // The call is on its way before the process ends.
  if (auto connection = application->get_dbus_connection()) connection->flush_sync();
  return true;
}

}  // namespace orv
