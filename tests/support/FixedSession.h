// The session a test program runs in, made the same on every machine: the windows' language
// and the number formats follow LANG and LC_* (the toolkit sets the process's locale from
// them), so expected texts written in English would fail on a desktop set up in German.
// Tests of the language choice set these variables themselves.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace tlv::test {

inline void FixSession() {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_", 3) == 0) names.emplace_back(*e, std::strcspn(*e, "="));
    for (const std::string& name : names) ::unsetenv(name.c_str());
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
}

}  // namespace tlv::test
