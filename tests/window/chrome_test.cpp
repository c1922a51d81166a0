// How the main window is dressed: the floating bar, the address bar
// command, transparency, the progress end colour and site icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "common/ini_file.h"
#include "local_server.h"
#include "platform/glib_ptr.h"
#include "platform/main_loop.h"
#include "prefs/about_window.h"
#include "prefs/options_window.h"
#include "shell/floating_bar_window.h"
#include "shell/main_window.h"
#include "shell/transparent_dialog.h"
#include "window_fixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// The opacity the window system was given for `window` (the
// _NET_WM_WINDOW_OPACITY property), or -1 while it has none.
double WindowOpacity(Gtk::Window& window) {
  // Returns -1 before the window is realized, since there is no GdkWindow to ask yet.
  GdkWindow* gdk = window.get_window() ? window.get_window()->gobj() : nullptr;
  if (!gdk) return -1;
  GdkAtom type = nullptr;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  const bool found = gdk_property_get(gdk, gdk_atom_intern_static_string("_NET_WM_WINDOW_OPACITY"),
                                      gdk_atom_intern_static_string("CARDINAL"), 0, 1, FALSE, &type,
                                      &format, &length, &data);
  const GlibPtr<guchar, g_free> held(data);
  if (!found || !held) return 1.0;  // no property: opaque
  // GDK returns format-32 property data as an array of C long, so the value is read as unsigned
  // long. Dividing by 4294967295, the property's full scale, gives 1.0 for fully opaque.
  return *reinterpret_cast<const unsigned long*>(held.get()) / 4294967295.0;
}

// Start can write an Orvindel.cfg before the app starts, so a test begins from chosen settings.
// CloseAndReadConfig closes normally and parses the file again, so tests check what was actually
// stored.
class ChromeTest : public WindowTest {
 protected:
  TMainForm& Main() { return app_->MainForm(); }
  Tfhint& Bar() { return app_->fhint(); }
  void Start(const std::string& config = "") {
    if (!config.empty()) WriteFile(OrvindelDir() + "Orvindel.cfg", config);
    StartApp();
    ASSERT_TRUE(Settle());
  }
  IniFile CloseAndReadConfig() {
    EXPECT_TRUE(Main().RequestClose());
    PumpIdle();
    return IniFile::Parse(ReadFile(OrvindelDir() + "Orvindel.cfg"));
  }
  // Emits a synthetic enter or leave event on the widget itself. The nonlinear detail makes it
  // read as the pointer coming from, or going to, another window rather than a child.
  void Cross(Gtk::Widget& widget, GdkEventType type) {
    GdkEventCrossing event{};
    event.type = type;
    event.window = widget.get_window() ? widget.get_window()->gobj() : nullptr;
    event.detail = GDK_NOTIFY_NONLINEAR;
    gboolean handled = FALSE;
    g_signal_emit_by_name(widget.gobj(),
                          type == GDK_ENTER_NOTIFY ? "enter-notify-event" : "leave-notify-event",
                          &event, &handled);
  }
};

TEST_F(ChromeTest, AFirstRunFloatsTheNavigationBar) {
  Start();
  EXPECT_TRUE(Main().Settings.FloatingMode);
  EXPECT_TRUE(Bar().get_visible());
  ASSERT_TRUE(Pump([&] { return Bar().get_mapped(); }));
  int x = 0, y = 0, w = 0, h = 0;
  Bar().get_position(x, y);
  Bar().get_size(w, h);
  // On a first run the bar sits at x 980, that is 1280 - 300, and y 120, at its fixed size and
  // without decorations.
  EXPECT_EQ(x, 1280 - 300);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(w, Tfhint::kWidth);
  EXPECT_EQ(h, Tfhint::kHeight);
  EXPECT_FALSE(Bar().get_decorated());
  // The main bar keeps only its address area.
  EXPECT_TRUE(Main().jsand.get_visible());
  EXPECT_FALSE(Main().jpleft.get_visible());
  EXPECT_FALSE(Main().jpd.get_visible());
  EXPECT_FALSE(Main().topline.get_visible());
  EXPECT_TRUE(Main().p2.get_visible());
  EXPECT_TRUE(Main().socialbar.get_visible());
  EXPECT_FALSE(Main().Transparent());
  EXPECT_DOUBLE_EQ(Main().get_opacity(), 1.0);
  // The bar rests at kRestingAlpha out of 255, and the window system must be given the same value.
  EXPECT_NEAR(Bar().get_opacity(), Tfhint::kRestingAlpha / 255.0, 0.01);
  // What a compositing window manager reads: translucent from the start.
  ASSERT_TRUE(Pump([&] { return WindowOpacity(Bar()) >= 0; }));
  EXPECT_NEAR(WindowOpacity(Bar()), Tfhint::kRestingAlpha / 255.0, 0.01);
  // Above the main window only, and gone with it to the taskbar.
  EXPECT_EQ(Bar().get_transient_for(), &Main());
  // A synthetic window-state event marking the main window iconified hides the bar, and clearing
  // that state shows it again.
  GdkEventWindowState state{};
  state.type = GDK_WINDOW_STATE;
  state.changed_mask = GDK_WINDOW_STATE_ICONIFIED;
  state.new_window_state = GDK_WINDOW_STATE_ICONIFIED;
  gboolean handled = FALSE;
  g_signal_emit_by_name(Main().gobj(), "window-state-event", &state, &handled);
  EXPECT_FALSE(Bar().get_visible());
  state.new_window_state = GdkWindowState(0);
  g_signal_emit_by_name(Main().gobj(), "window-state-event", &state, &handled);
  EXPECT_TRUE(Bar().get_visible());
}

TEST_F(ChromeTest, FloatingModeBothWaysWithAndWithoutTheAddressBar) {
  // Runs once with urlviden 1 and once with 0, and hide=0 in [hmenu] starts each run in normal
  // mode. The app is destroyed at the end of each pass so the next Start builds a new one.
  for (int urlviden : {1, 0}) {
    SCOPED_TRACE(urlviden);
    Start("[Config]\nurlviden=" + std::to_string(urlviden) + "\n[hmenu]\nhide=0\n");
    EXPECT_FALSE(Bar().get_visible());
    EXPECT_TRUE(Main().jpleft.get_visible());
    EXPECT_TRUE(Main().jsand.get_visible()) << "normal mode always shows the bar";
    EXPECT_TRUE(Main().MenuItemOf("fgm") != nullptr);
    // In floating mode the main window keeps the address bar only when urlviden is 1; otherwise
    // the thin topline strip replaces it. pm2 is listed in the popup menu only while floating.
    Main().fgmClick();
    EXPECT_TRUE(Bar().get_visible());
    EXPECT_FALSE(Main().jpleft.get_visible());
    EXPECT_EQ(Main().jsand.get_visible(), urlviden == 1);
    EXPECT_EQ(Main().topline.get_visible(), urlviden == 0);
    Main().poptoolPopup();
    EXPECT_TRUE(Main().fgm.get_active());
    EXPECT_TRUE(Main().pm2.get_visible()) << "listed in floating mode";
    Main().fgmClick();
    EXPECT_FALSE(Bar().get_visible());
    EXPECT_TRUE(Main().jsand.get_visible());
    EXPECT_FALSE(Main().topline.get_visible());
    Main().poptoolPopup();
    EXPECT_FALSE(Main().fgm.get_active());
    EXPECT_FALSE(Main().pm2.get_visible()) << "not listed in normal mode";
    const IniFile cfg = CloseAndReadConfig();
    // Ending in normal mode stores hide=0.
    EXPECT_EQ(cfg.ReadInteger("hmenu", "hide", -1), 0);
    app_.reset();
    PumpIdle();
  }
}

TEST_F(ChromeTest, TheStripStandsInForAHiddenAddressBarAndItsDoubleClickBringsItBack) {
  Start();
  // pm2Click hides the address bar in favour of the topline strip and clears AddressBarKept.
  Main().pm2Click();
  EXPECT_FALSE(Main().jsand.get_visible());
  EXPECT_TRUE(Main().topline.get_visible());
  EXPECT_FALSE(Main().Settings.AddressBarKept);
  GdkEventButton event{};
  event.type = GDK_2BUTTON_PRESS;
  event.button = 1;
  gboolean handled = FALSE;
  // A button-1 double click on the strip is handled and brings the address bar back, which is
  // stored as urlviden=1.
  g_signal_emit_by_name(Main().topline.gobj(), "button-press-event", &event, &handled);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(Main().jsand.get_visible());
  EXPECT_FALSE(Main().topline.get_visible());
  EXPECT_EQ(CloseAndReadConfig().ReadInteger("Config", "urlviden", -1), 1);
}

TEST_F(ChromeTest, TheStripsHaveTheirHeights) {
  Start();
  Main().pm2Click();   // the progress strip instead of the address bar
  Main().ptop.show();  // the ticker strip
  ASSERT_TRUE(Main().topline.get_visible());
  ASSERT_TRUE(Main().ptop.get_visible());
  // Pending events are handled and a resize is forced so that both strips have their allocations
  // before heights are read.
  ProcessPendingEvents();
  Main().check_resize();
  PumpIdle();
  // Five pixels, so that a double click can hit the progress strip.
  EXPECT_EQ(Main().topline.get_allocated_height(), 5);
  EXPECT_EQ(Main().ptop.get_allocated_height(), 16);
}

TEST_F(ChromeTest, SetTransparentPreviewsAndCancelPutsEverythingBack) {
  Start();
  // A first run starts with Transparency 155.
  ASSERT_EQ(Main().Settings.Transparency, 155);
  struct Case {
    bool ok;
    int expected_value;
  } cases[] = {{false, 155}, {true, 55}};
  for (const auto& c : cases) {
    Main().Settings.Transparency = 155;
    int opened_at = -1;
    double preview = -1;
    bool on_while_open = false;
    // Queued before the dialog's call, this runs while the dialog is open. The slider shows 255
    // minus the stored value, 255 - 155 = 100. Moving it to 200 previews an opacity of (255 - 200)
    // / 255, that is 55 / 255. OK stores 55 and Cancel keeps 155, and either way the window goes
    // back to opaque.
    Glib::signal_idle().connect_once([&] {
      Tftransparent& dialog = app_->ftransparent();
      opened_at = static_cast<int>(dialog.TrackBar1.get_value());
      dialog.TrackBar1.set_value(200);
      on_while_open = Main().Transparent();
      preview = Main().get_opacity();
      (c.ok ? dialog.BitBtn1 : dialog.BitBtn2).clicked();
    });
    Main().SetTransparent1Click();
    EXPECT_EQ(opened_at, 100);
    EXPECT_TRUE(on_while_open);
    EXPECT_NEAR(preview, 55 / 255.0, 0.01);
    EXPECT_EQ(Main().Settings.Transparency, c.expected_value);
    EXPECT_FALSE(Main().Transparent()) << "back to the state before";
    EXPECT_DOUBLE_EQ(Main().get_opacity(), 1.0);
  }
  // F10 twice: on at the stored value, then off again; the value survives.
  Main().ransparent1Click();
  EXPECT_NEAR(Main().get_opacity(), 55 / 255.0, 0.01);
  Main().ransparent1Click();
  EXPECT_DOUBLE_EQ(Main().get_opacity(), 1.0);
  EXPECT_EQ(CloseAndReadConfig().ReadInteger("Config", "transparent", -1), 55);
}

TEST_F(ChromeTest, TheBarComesForwardUnderThePointerAndSwapsRefreshForStop) {
  Start();
  const double resting = Tfhint::kRestingAlpha / 255.0;
  // Entering the bar's panel, one of its buttons or the main window's pda makes the bar fully
  // opaque, and leaving puts it back at the resting value.
  for (Gtk::Widget* w :
       {static_cast<Gtk::Widget*>(&Bar().Panel1), static_cast<Gtk::Widget*>(&Bar().SpeedButton13),
        static_cast<Gtk::Widget*>(&Main().pda)}) {
    Cross(*w, GDK_ENTER_NOTIFY);
    EXPECT_DOUBLE_EQ(Bar().get_opacity(), 1.0);
    Cross(*w, GDK_LEAVE_NOTIFY);
    EXPECT_NEAR(Bar().get_opacity(), resting, 0.01);
  }
  // Timer1Timer reads e3's progress position. Above 0 it shows SpeedButton5 and hides
  // SpeedButton4; at 0 it does the reverse.
  Main().e3.SetPosition(30);
  Bar().Timer1Timer();
  EXPECT_TRUE(Bar().SpeedButton5.get_visible());
  EXPECT_FALSE(Bar().SpeedButton4.get_visible());
  Main().e3.SetPosition(0);
  Bar().Timer1Timer();
  EXPECT_FALSE(Bar().SpeedButton5.get_visible());
  EXPECT_TRUE(Bar().SpeedButton4.get_visible());
}

TEST_F(ChromeTest, TheBarsPlaceIsKeptAtClose) {
  Start();
  Bar().move(300, 200);
  // Waits until the window system reports the new position, so the close stores 300, 200 and not
  // the old place.
  ASSERT_TRUE(Pump([&] {
    int x = 0, y = 0;
    Bar().get_position(x, y);
    return x == 300 && y == 200;
  }));
  const IniFile cfg = CloseAndReadConfig();
  EXPECT_EQ(cfg.ReadInteger("hmenu", "x", -1), 300);
  EXPECT_EQ(cfg.ReadInteger("hmenu", "y", -1), 200);
}

TEST_F(ChromeTest, ProgressBarEndColorTakesTheChosenColour) {
  Start();
  // Only one colour answer is queued, so the second request gets none and counts as a cancel,
  // leaving 0x00FF00. Both requests still reach the dialog service.
  dialogs_.color_answers.push_back(0x00FF00);
  Main().ProgressBarEndColor1Click();
  EXPECT_EQ(Main().e3.EndColor(), 0x00FF00u);
  // Cancel keeps it.
  Main().ProgressBarEndColor1Click();
  EXPECT_EQ(Main().e3.EndColor(), 0x00FF00u);
  EXPECT_EQ(dialogs_.color_requests, 2);
  EXPECT_EQ(CloseAndReadConfig().ReadInteger("Config", "Progresscolor", -1), 0x00FF00);
}

// A server that counts what it was asked and answers the icon requests.
class IconServer {
 public:
  // Counts every request by path, including unknown paths, which get 404. Known paths are answered
  // with a copy of their body as image/x-icon.
  IconServer()
      : server_([this](SoupServerMessage* msg, const std::string& path) {
          ++requests[path];
          auto body = bodies.find(path);
          if (body == bodies.end()) {
            soup_server_message_set_status(msg, 404, nullptr);
            return;
          }
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "image/x-icon", SOUP_MEMORY_COPY,
                                           body->second.data(), body->second.size());
        }) {}
  std::string Url(const std::string& path) const { return server_.Url(path); }
  std::map<std::string, std::string> bodies;
  std::map<std::string, int> requests;

 private:
  LocalServer server_;
};

// A red square of `side` pixels in `format` ("png", "ico", "bmp").
std::string Icon(int side = 16, const char* format = "png") {
  // Filled with 0xff0000ff, which in this RGBA pixbuf is opaque red.
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, side, side);
  pixbuf->fill(0xff0000ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf->gobj(), &buffer, &size, format, nullptr, nullptr);
  // GCharPtr frees the encoder's buffer once the returned string has been built from it.
  const GCharPtr owned(buffer);
  return std::string(buffer, size);
}
std::string PngIcon() { return Icon(); }

// An icon file holding one PNG image, as most sites' favicon.ico is today.
std::string PngInsideIco(int side) {
  const std::string png = Icon(side);
  std::string ico("\0\0\1\0\1\0", 6);  // reserved, type 1 (icon), one image
  // A side of 256 or more is written as 0, the icon format's way of saying 256.
  ico += static_cast<char>(side >= 256 ? 0 : side);
  ico += static_cast<char>(side >= 256 ? 0 : side);
  ico += std::string("\0\0\1\0\x20\0", 6);  // no palette, one plane, 32 bits
  // Writes the image size and then its offset, 22 (6 header bytes plus one 16-byte directory
  // entry), each as four little-endian bytes.
  for (const uint32_t value : {static_cast<uint32_t>(png.size()), uint32_t{22}}) {
    for (int shift = 0; shift < 32; shift += 8) ico += static_cast<char>((value >> shift) & 0xff);
  }
  return ico + png;
}

TEST_F(ChromeTest, SiteIconsAreFetchedOnceForEachSiteAndGoToTheTabThatAsked) {
  IconServer server;
  server.bodies["/favicon.ico"] = PngIcon();
  const std::string page = server.Url("/dir/page.html");
  web_.pages[page] = {"A page", ""};
  Start();
  TTabExtSheet* tab = Main().OpenTab(page, "Blank Page");
  ASSERT_TRUE(Settle());
  // The user moves on before the icon arrives: it still goes to its tab.
  Main().nbook.SetActivePageIndex(0);
  // Waits up to 5000 ms for an index above 2. The test treats 0 to 2 as the strip's own images,
  // with the start tab still on 2.
  ASSERT_TRUE(Pump([&] { return tab->ImageIndex() > 2; }, 5000));
  const int image = tab->ImageIndex();
  EXPECT_EQ(server.requests, (std::map<std::string, int>{{"/favicon.ico", 1}}));
  EXPECT_EQ(Main().nbook.Pages(0)->ImageIndex(), 2);
  // Three more title changes: no request, no new image.
  const int images = Main().nbook.ImageCount();
  // Each refresh changes the title again, yet the site's icon was already fetched, so there is no
  // request, no extra image and no change of index.
  for (int i = 0; i < 3; ++i) {
    Main().BrowserOf(*tab)->Refresh();
    ASSERT_TRUE(Settle());
  }
  EXPECT_EQ(server.requests["/favicon.ico"], 1);
  EXPECT_EQ(Main().nbook.ImageCount(), images);
  EXPECT_EQ(tab->ImageIndex(), image);
}

TEST_F(ChromeTest, PagesWithoutAnIconKeepTheDefault) {
  IconServer server;
  // The body is not an image, so after its one fetch the tab keeps image 0. The https page is on
  // no server here and also keeps the default.
  server.bodies["/favicon.ico"] = "<html>not an icon</html>";
  web_.pages[server.Url("/plain.html")] = {"Plain", ""};
  web_.pages["https://secure.test/"] = {"Secure", ""};
  Start();
  TTabExtSheet* plain = Main().OpenTab(server.Url("/plain.html"), "Blank Page");
  TTabExtSheet* secure = Main().OpenTab("https://secure.test/", "Blank Page");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Pump([&] { return server.requests["/favicon.ico"] == 1; }, 5000));
  // Waits 200 ms more so that a late, wrong icon would have time to appear.
  Pump([] { return false; }, 200);
  EXPECT_EQ(plain->ImageIndex(), 0);
  EXPECT_EQ(secure->ImageIndex(), 0);
  EXPECT_EQ(Main().nbook.ImageCount(), 3);
}

TEST_F(ChromeTest, IconsOfEveryKindAndSizeShow) {
  const struct {
    const char* name;
    std::string body;
  } cases[] = {{"png-in-ico", PngInsideIco(32)},
               {"large-png-in-ico", PngInsideIco(64)},
               {"classic-ico", Icon(32, "ico")},
               {"png-as-favicon", Icon(48)}};
  Start();
  for (const auto& c : cases) {
    // A server, and so a site, of its own: a site's icon is fetched once.
    IconServer server;
    server.bodies["/favicon.ico"] = c.body;
    const std::string page = server.Url(std::string("/") + c.name);
    web_.pages[page] = {c.name, ""};
    TTabExtSheet* tab = Main().OpenTab(page, "Blank Page");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Pump([&] { return tab->ImageIndex() > 2; }, 5000)) << c.name;
    EXPECT_EQ(server.requests["/favicon.ico"], 1) << c.name;
  }
}

TEST_F(ChromeTest, SiteIconsSwitchedOffFetchNothing) {
  IconServer server;
  server.bodies["/favicon.ico"] = PngIcon();
  web_.pages[server.Url("/a.html")] = {"A", ""};
  // Favicons=1 in the config switches site icons off, seen as SiteIconsOff.
  Start("[Config]\nFavicons=1\n");
  Main().OpenTab(server.Url("/a.html"), "Blank Page");
  ASSERT_TRUE(Settle());
  Pump([] { return false; }, 300);
  EXPECT_TRUE(server.requests.empty());
  // The toggle turns them on again.
  Main().dISABLE1Click();
  EXPECT_FALSE(Main().Settings.SiteIconsOff);
  Main().poptoolPopup();
  EXPECT_FALSE(Main().dISABLE1.get_active());
  Main().GetCurrentWB()->Refresh();
  ASSERT_TRUE(Pump([&] { return server.requests["/favicon.ico"] == 1; }, 5000));
}

// The sides of the icons the window system was given for `window` (its
// _NET_WM_ICON property: width, height and pixels, one after another).
std::vector<long> WindowIconSides(Gtk::Window& window) {
  std::vector<long> sides;
  GdkWindow* gdk = window.get_window() ? window.get_window()->gobj() : nullptr;
  if (!gdk) return sides;
  GdkAtom type = nullptr;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  // Asks for up to 1 << 22 32-bit items so that every icon size fits in one read.
  const bool found = gdk_property_get(gdk, gdk_atom_intern_static_string("_NET_WM_ICON"),
                                      gdk_atom_intern_static_string("CARDINAL"), 0, 1 << 22, FALSE,
                                      &type, &format, &length, &data);
  const GlibPtr<guchar, g_free> held(data);
  if (!found || !held) return sides;
  const auto* values = reinterpret_cast<const long*>(held.get());
  const size_t count = static_cast<size_t>(length) / sizeof(long);
  // Each icon takes 2 + width * height longs, so a 16 x 16 icon moves i on by 258. The i + 1 <
  // count test stops before a cut-off header.
  for (size_t i = 0; i + 1 < count; i += 2 + static_cast<size_t>(values[i] * values[i + 1])) {
    sides.push_back(values[i]);
  }
  return sides;
}

TEST_F(ChromeTest, EveryWindowCarriesTheProgramsIcon) {
  // Laid out as the build folder holds them beside the program.
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string size = std::to_string(side);
    // Each shipped PNG is copied to share/icons/hicolor/NxN/apps/orvindel.png under program_dir.
    const std::string folder =
        services_.folders.program_dir + "share/icons/hicolor/" + size + "x" + size + "/apps";
    fs::create_directories(folder);
    fs::copy_file(std::string(ORV_SHIPPED_ICONS) + "/orvindel-" + size + ".png",
                  folder + "/orvindel.png");
  }
  Start();
  Gtk::Window* windows[] = {&Main(), &Bar(), &app_->fabout(), &app_->fOptions()};
  // Once mapped, every window must carry both the 16 and the 256 sizes. The extra windows are
  // hidden again afterwards.
  for (Gtk::Window* window : windows) {
    window->show();
    ASSERT_TRUE(Pump([&] { return window->get_mapped(); })) << window->get_name();
    const std::vector<long> sides = WindowIconSides(*window);
    EXPECT_NE(std::find(sides.begin(), sides.end(), 16), sides.end()) << window->get_name();
    EXPECT_NE(std::find(sides.begin(), sides.end(), 256), sides.end()) << window->get_name();
    if (window != &Main() && window != &Bar()) window->hide();
  }
  // The about window shows the program's own picture, not a theme's.
  EXPECT_EQ(app_->fabout().Image1.get_storage_type(), Gtk::IMAGE_PIXBUF);
  EXPECT_EQ(app_->fabout().Image1.get_pixbuf()->get_width(), 60);
}

TEST_F(ChromeTest, F11MakesTheWindowFullScreenAndBack) {
  Start();
  // Without a window manager the request is all there is to see.
  Main().FullScreen1Click();
  // Only the FullScreen flag is checked.
  EXPECT_TRUE(Main().FullScreen());
  Main().FullScreen1Click();
  EXPECT_FALSE(Main().FullScreen());
}

}  // namespace
}  // namespace orv::test
