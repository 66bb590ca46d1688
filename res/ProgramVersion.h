// The program's version, written only here: the build reads it for the project and its package,
// and the version resource is made from it.
#pragma once

inline constexpr char16_t kProgramVersion[] = u"1.1.2";
