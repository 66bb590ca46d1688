// The name a download is proposed under: whatever a server or page suggests, reduced to one plain
// file name that stays inside the folder it is saved in.
#pragma once

#include <string>
#include <string_view>

// Only the last path component (either slash separates), without control or invisible formatting
// characters, leading dots or surrounding spaces, at most a file system name long (the extension
// kept); "download" when nothing is left. Invalid UTF-8 is replaced. UTF-8 in and out.
std::string DownloadFileName(std::string_view suggested);
