// The desktop entry written for a program whose path is hostile: read back by
// GLib's key file parser, accepted by desktop-file-validate, and run by GIO
// with the program's own path and the address as its arguments.
#include "platform/desktop_integration.h"

#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/glib_ptr.h"

namespace orv {
namespace {

class DesktopEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const GCharPtr dir(g_dir_make_tmp("orvindel-entry-XXXXXX", nullptr));
    ASSERT_NE(dir, nullptr);
    root_ = dir.get();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A program in the folder `name` that writes its $0 and arguments, one to
  // a line, into root_/out.
  std::string Program(const std::string& name) {
    const std::string folder = root_ + "/" + name;
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/orvindel";
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$ORV_OUT\"\n";
    g_chmod(path.c_str(), 0755);
    return path;
  }

  std::string root_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(DesktopEntryTest, AHostilePathIsEscapedAtBothLevelsAndRunsAsItself) {
  const std::string names[] = {"with space",          "100%",      "new\nline",   "back\\slash",
                               "q\"uote$dollar`tick", "tab\there", "semi;amp&'s", "%U"};
  for (const std::string& name : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::string exe = Program(name);
    const std::string text = DesktopEntryText(exe);
    // One key a line: the path adds no line of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);

    const GlibPtr<GKeyFile, g_key_file_free> keys(g_key_file_new());
    GErrorSlot error;
    ASSERT_TRUE(g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE,
                                          error.out()))
        << error.message();
    const GCharPtr exec(g_key_file_get_string(keys.get(), "Desktop Entry", "Exec", error.out()));
    ASSERT_NE(exec, nullptr) << error.message();

    const std::string file = root_ + "/orvindel.desktop";
    std::ofstream(file, std::ios::binary) << text;
    gchar* out = nullptr;
    gint status = 0;
    const std::string command =
        "desktop-file-validate " + std::string(GCharPtr(g_shell_quote(file.c_str())).get());
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), &out, nullptr, &status, nullptr));
    const GCharPtr validate_out(out);
    EXPECT_EQ(status, 0) << validate_out.get();
    EXPECT_EQ(std::string(validate_out.get()).find("error"), std::string::npos)
        << validate_out.get();

    // The Exec level: field codes expanded ("%%" is '%'), then the quoting.
    std::string expanded;
    for (const char* p = exec.get(); *p; ++p) {
      if (*p != '%') {
        expanded += *p;
      } else if (*++p == '%') {
        expanded += '%';
      } else {
        ASSERT_EQ(*p, 'U');
        expanded += "http://x/";
      }
    }
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(expanded.c_str(), nullptr, &argv, error.out()))
        << error.message();
    const GStrvPtr words(argv);
    ASSERT_EQ(g_strv_length(argv), 2u);
    EXPECT_EQ(argv[0], exe);
    EXPECT_STREQ(argv[1], "http://x/");

    // GIO's own launcher: the program is the path, the address one argument.
    // GIO looks the program up before it expands "%%", so it cannot start a
    // program whose path holds '%' (registration names a link instead).
    if (name.find('%') != std::string::npos) continue;
    const GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_keyfile(keys.get()));
    ASSERT_NE(info, nullptr);
    const GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    const std::string result = root_ + "/out";
    std::filesystem::remove(result);
    g_app_launch_context_setenv(context.get(), "ORV_OUT", result.c_str());
    GList uris{const_cast<char*>("http://127.0.0.1:9/a%20b?c=%25&d"), nullptr, nullptr};
    GPid pid = 0;
    ASSERT_TRUE(g_desktop_app_info_launch_uris_as_manager(
        info.get(), &uris, context.get(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
        [](GDesktopAppInfo*, GPid child, gpointer data) { *static_cast<GPid*>(data) = child; },
        &pid, error.out()))
        << error.message();
    ASSERT_GT(pid, 0);
    int child_status = 0;
    waitpid(pid, &child_status, 0);
    g_spawn_close_pid(pid);
    EXPECT_EQ(ReadAll(result), exe + "\nhttp://127.0.0.1:9/a%20b?c=%25&d\n");
  }
}

TEST_F(DesktopEntryTest, APathTheFormatCannotHoldIsRefusedWithAReason) {
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {"/opt/a\x01"
       "b/orvindel",
       "control character 0x01"},
      {"/opt/esc\x1b[31m/orvindel", "control character 0x1b"},
      {"/opt/del\x7f/orvindel", "control character 0x7f"},
      {"/opt/latin\xe9/orvindel", "not UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      DesktopEntryText(c.path);
      ADD_FAILURE() << "no refusal of " << ::testing::PrintToString(c.path);
    } catch (const UnsafeProgramPath& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    std::string why;
    EXPECT_FALSE(RegisterAsDefaultBrowser(c.path, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST_F(DesktopEntryTest, APlainPathIsWrittenAsItIs) {
  const std::string text = DesktopEntryText("/usr/lib/orvindel-1.2/orvindel");
  EXPECT_NE(text.find("\nExec=/usr/lib/orvindel-1.2/orvindel %U\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nStartupWMClass=Orvindel\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace orv
