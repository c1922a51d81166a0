// The program's own picture: the icon every window of the program carries
// and the about window shows, found beside the program whether it is
// installed or runs from its build folder.
#pragma once

#include <gtkmm.h>

#include <string>

namespace orv {

// Makes the program's icon, in every size it ships, the default of every
// window. Where no picture is found, the icon theme's "orvindel" is used.
void UseProgramIcon(const std::string& program_dir);

// The program's picture at `size` pixels square, null when none is found.
Glib::RefPtr<Gdk::Pixbuf> ProgramPicture(const std::string& program_dir, int size);

}  // namespace orv
