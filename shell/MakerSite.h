#pragma once
// The maker's web site: the online help, the update check and the home page
// live below it. The one place that names its host.

inline constexpr const char* kMakerSite = "https://practello.example";
inline constexpr const char* kOnlineHelpPath = "/practello/help/";
