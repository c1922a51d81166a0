/*
 * Maps the fields of MainConfig to keys in the Config, Qmenu, hmenu and Language sections of the
 * main configuration file. Reading checks each value and, for numbers out of range, uses a default
 * or keeps the field's initial value. Writing puts the fields back in a fixed order, turning
 * booleans into the file's form and the 1-based search engine into the file's 0-based index.
 * WriteMainConfigChanges renders the old and the new settings into scratch files and copies into
 * the real file only the keys whose text differs.
 */
#include "shell/main_config.h"

#include <algorithm>

namespace orv {

namespace {

constexpr char kConfig[] = "Config";
constexpr char kQmenu[] = "Qmenu";
constexpr char kHmenu[] = "hmenu";
constexpr char kLanguage[] = "Language";

// Integer keys that switch a setting: 1 on, 0 off, anything else leaves it.
void ReadSwitch(const IniFile& f, const char* key, int fallback, bool& setting) {
  const int v = f.ReadInteger(kConfig, key, fallback);
  if (v == 1) setting = true;
  if (v == 0) setting = false;
}

}  // namespace

MainConfig ReadMainConfig(const IniFile& f, ScreenSize screen, const std::string& start_page) {
  MainConfig c;
  // The tab strip always starts at the top; the stored position is read only
  // to keep the reading order of the file.
  (void)f.ReadInteger(kConfig, "TABS", 0);
  c.TabPosition = 0;
  c.HomePage = f.ReadString(kConfig, "Homepage", start_page);
  ReadSwitch(f, "Brskaja", 1, c.SearchResultsInTab);
  {
    const int v = f.ReadInteger(kQmenu, "Hide", 1);
    c.QuickPanelShown = v != 0;  // 1 shows, 0 hides, others leave it shown
  }
  // Unlike ReadSwitch, anything but exactly 1 hides the bar, so a stored 2 hides it.
  c.SocialBarShown = f.ReadInteger(kConfig, "Socialbar", 1) == 1;
  // Only the low 24 bits are kept: a stored -1 reads as 0xFFFFFF.
  c.ProgressEndColor =
      static_cast<uint32_t>(f.ReadInteger(kConfig, "Progresscolor", 16764831)) & 0xFFFFFFu;
  {
    const int v = f.ReadInteger(kConfig, "ForBack", 1);
    // Only 0..2 name a mode; any other value becomes kNone, which WriteMainConfig then skips,
    // leaving the file's key as it was.
    c.BackButton = (v >= 0 && v <= 2) ? v : kNone;
  }
  ReadSwitch(f, "Favicons", 0, c.SiteIconsOff);
  ReadSwitch(f, "Brisitemp", 0, c.ClearCacheOnRefresh);
  c.FloatingMode = f.ReadBool(kHmenu, "hide", true);
  c.AddressBarKept = f.ReadInteger(kConfig, "urlviden", 1) == 1;
  c.NewTabOpensHome = f.ReadBool(kConfig, "kam", true);
  c.DMenu = f.ReadInteger(kConfig, "dmenu", 0) == 1;
  {
    const int v = f.ReadInteger(kConfig, "SPEEDSEARCH", 0);
    // The file counts engines from 0 and the struct from 1, with 0 for none: a stored 2 reads as
    // 3, and a stored 7 or -1 reads as 0.
    c.SearchListEngine = (v >= 0 && v <= 3) ? v + 1 : 0;
  }
  {
    const int v = f.ReadInteger(kConfig, "SEARCH", 0);
    c.SearchEngine = (v >= 0 && v <= 3) ? v + 1 : 0;
  }
  // An alpha value outside 0..255 would wrap around in the window system;
  // it is held to the nearest valid value instead.
  c.Transparency = std::clamp(f.ReadInteger(kConfig, "transparent", 155), 0, 255);
  ReadSwitch(f, "popblock", 0, c.PopupsAllowed);
  c.FeedRemoteContent = f.ReadBool(kConfig, "FeedRemote", true);
  ReadSwitch(f, "ReopenTabs", 0, c.ReopenTabs);
  // An x within 60 pixels of the right edge, or beyond it, is moved to 300 pixels in from the
  // edge: on a 1920-wide screen 1870 becomes 1620. Negative values are kept.
  c.FloatingBarX = f.ReadInteger(kHmenu, "x", screen.width - 300);
  if (c.FloatingBarX > screen.width - 60) c.FloatingBarX = screen.width - 300;
  c.FloatingBarY = f.ReadInteger(kHmenu, "y", 120);
  // A y within 60 pixels of the bottom edge, or beyond it, falls back to 120; negative values are
  // kept.
  if (c.FloatingBarY > screen.height - 60) c.FloatingBarY = 120;
  c.Language = f.ReadString(kLanguage, "Current", "");
  c.LanguageServer = f.ReadString(kLanguage, "Server", "");
  return c;
}

void WriteMainConfig(IniFile& f, const MainConfig& c) {
  f.WriteString(kConfig, "Homepage", c.HomePage);
  f.WriteBool(kConfig, "Brskaja", c.SearchResultsInTab);
  f.WriteBool(kConfig, "Socialbar", c.SocialBarShown);
  f.WriteBool(kConfig, "Favicons", c.SiteIconsOff);
  f.WriteInteger(kConfig, "Progresscolor", static_cast<int>(c.ProgressEndColor));
  // kNone writes nothing, so the stored key keeps its value.
  if (c.BackButton >= 0 && c.BackButton <= 2) f.WriteInteger(kConfig, "ForBack", c.BackButton);
  f.WriteBool(kConfig, "Brisitemp", c.ClearCacheOnRefresh);
  f.WriteBool(kQmenu, "Hide", c.QuickPanelShown);
  f.WriteBool(kHmenu, "hide", c.FloatingMode);
  f.WriteInteger(kHmenu, "x", c.FloatingBarX);
  f.WriteInteger(kHmenu, "y", c.FloatingBarY);
  f.WriteBool(kConfig, "kam", c.NewTabOpensHome);
  f.WriteBool(kConfig, "dmenu", c.DMenu);
  f.WriteBool(kConfig, "urlviden", c.AddressBarKept);
  // An engine of 0, none, writes nothing, so the stored index stays.
  if (c.SearchEngine >= 1 && c.SearchEngine <= 4) {
    f.WriteInteger(kConfig, "SEARCH", c.SearchEngine - 1);
  }
  // Always 0, whatever the file held before.
  f.WriteInteger(kConfig, "backtext", 0);
  f.WriteInteger(kConfig, "transparent", c.Transparency);
  f.WriteBool(kConfig, "popblock", c.PopupsAllowed);
  f.WriteBool(kConfig, "FeedRemote", c.FeedRemoteContent);
  f.WriteBool(kConfig, "ReopenTabs", c.ReopenTabs);
  f.WriteInteger(kConfig, "TABS", c.TabPosition);
  // The server is the user's to set by hand; only the choice is written.
  f.WriteString(kLanguage, "Current", c.Language);
}

// Values are compared as written text. A key written only for `now`, such as ForBack when `before`
// held kNone, compares against "" and counts as changed. A key written only for `before` is never
// removed from `file`.
void WriteMainConfigChanges(IniFile& file, const MainConfig& before, const MainConfig& now) {
  IniFile old_values;
  IniFile new_values;
  WriteMainConfig(old_values, before);
  WriteMainConfig(new_values, now);
  for (const char* section : {kConfig, kQmenu, kHmenu, kLanguage}) {
    for (const std::string& key : new_values.Keys(section)) {
      const std::string value = new_values.ReadString(section, key, "");
      if (value != old_values.ReadString(section, key, "")) file.WriteString(section, key, value);
    }
  }
}

}  // namespace orv
