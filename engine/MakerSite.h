#pragma once
// The maker's web site: the online help, the update check's version file,
// the update page and the home page live below it. The one place that names
// its host. No real site exists yet; the environment variable PRACTELLO_SITE
// points the program at another one (tests, packagers). Any thread.

#include <string>

inline constexpr const char* kMakerSite = "https://practello.example";
inline constexpr const char* kOnlineHelpPath = "/practello/help/";
inline constexpr const char* kHomePagePath = "/practello";
inline constexpr const char* kUpdatePagePath = "/practello/update/";
inline constexpr const char* kVersionFilePath = "/prac.txt";

// kMakerSite, or PRACTELLO_SITE when that is an http or https address of a
// host with nothing after it but an optional path (no query, fragment or
// user name); a trailing slash is dropped. Anything else is ignored.
std::string makerSite();
