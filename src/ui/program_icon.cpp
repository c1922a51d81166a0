#include "ui/program_icon.h"

#include <filesystem>
#include <vector>

#include "platform/error_report.h"

namespace orv {

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The picture of `side` pixels: under share/icons beside an installed
// program's bin folder, or in the build folder's own share/icons.
std::string PicturePath(const std::string& program_dir, int side) {
  const std::string name =
      "icons/hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/orvindel.png";
  for (const std::string& share : {program_dir + "../share/", program_dir + "share/"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(share + name, ec)) return share + name;
  }
  return "";
}

}  // namespace

void UseProgramIcon(const std::string& program_dir) {
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (const int side : kSizes) {
    const std::string path = PicturePath(program_dir, side);
    if (path.empty()) continue;
    RunGuarded([&] { icons.push_back(Gdk::Pixbuf::create_from_file(path)); });
  }
  if (icons.empty()) {
    Gtk::Window::set_default_icon_name("orvindel");
  } else {
    Gtk::Window::set_default_icon_list(icons);
  }
}

Glib::RefPtr<Gdk::Pixbuf> ProgramPicture(const std::string& program_dir, int size) {
  // The smallest picture at least as large, scaled down: never a blurred
  // enlargement of a small one.
  for (const int side : kSizes) {
    if (side < size && side != kSizes[std::size(kSizes) - 1]) continue;
    const std::string path = PicturePath(program_dir, side);
    if (path.empty()) continue;
    Glib::RefPtr<Gdk::Pixbuf> picture;
    RunGuarded([&] { picture = Gdk::Pixbuf::create_from_file(path); });
    if (!picture) continue;
    return side == size ? picture : picture->scale_simple(size, size, Gdk::INTERP_BILINEAR);
  }
  return {};
}

}  // namespace orv
