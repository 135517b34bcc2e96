#pragma once
// The songs in a media library's drag data (the drop's data of the type
// "itunes"): the text of every "<key>Location</key><string>" entry up to its
// "</string>", with "&#38;" read as "&", taken as a file URL. Entries without
// a closing "</string>", entries whose text holds the next entry's key, and
// locations that are no local file URL are left out. Time linear in the
// data's length. A pure function, any thread.

#include <string>
#include <string_view>
#include <vector>

// The local paths of the entries, in the data's order.
std::vector<std::string> mediaLibraryLocations(std::string_view data);
