/*
 * Starts other programs through GIO subprocess launchers. Both public methods make a fresh
 * launcher with no flags, and StartNewInstance also sets kNewInstanceVariable to "1" in the
 * child's environment. Spawn turns the name and arguments into an argument vector and throws
 * std::runtime_error when the child cannot start.
 */
#include "platform/launcher.h"

#include <gio/gio.h>

#include <stdexcept>

#include "platform/glib_ptr.h"

namespace orv {

namespace {

// Starts `program` with `arguments` through `launcher`. The child runs on its
// own once our reference goes; GIO reaps it when it ends.
void Spawn(GSubprocessLauncher* launcher, const std::string& program,
           const std::vector<std::string>& arguments) {
  // The pointers borrow from `program` and `arguments`, which outlive the spawn call; the final
  // nullptr ends the vector as spawnv requires.
  std::vector<const char*> argv;
  argv.push_back(program.c_str());
  for (const auto& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GErrorSlot error;
  const GObjectPtr<GSubprocess> child(
      g_subprocess_launcher_spawnv(launcher, argv.data(), error.out()));
  // GIO's own message is preferred; the fallback names only the program.
  if (!child) throw std::runtime_error(error ? error.message() : "cannot start " + program);
}

}  // namespace

void SubprocessLauncher::Start(const std::string& program,
                               const std::vector<std::string>& arguments) {
  const GObjectPtr<GSubprocessLauncher> launcher(
      g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
  Spawn(launcher.get(), program, arguments);
}

void SubprocessLauncher::StartNewInstance(const std::string& program,
                                          const std::vector<std::string>& arguments) {
  const GObjectPtr<GSubprocessLauncher> launcher(
      g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
  // TRUE overwrites any value the child would otherwise inherit.
  g_subprocess_launcher_setenv(launcher.get(), kNewInstanceVariable, "1", TRUE);
  Spawn(launcher.get(), program, arguments);
}

}  // namespace orv
