// Site icons on the tabs: where a page's icon is asked for.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The icon of a plain http page: "favicon.ico" at the root of its host,
// over http. Pages over https, local files and anything else get none:
// the answer is empty.
std::string SiteIconAddress(std::string_view page);

// The one image of a site's icon that the tab shows, ready for an image
// decoder: from an icon file (several sizes, each a PNG or a bitmap) the
// image nearest above 16 pixels, else the largest, as the PNG it holds or
// as an icon file of that image alone; anything else (a PNG, a GIF served
// as favicon.ico) unchanged. A damaged icon file is also given back
// unchanged, for the decoder to refuse.
std::string SiteIconImage(std::string_view file);

}  // namespace orv
