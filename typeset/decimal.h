#pragma once

#include <charconv>
#include <string>

namespace typeset {

// A number as files and keys write it, with a full stop whatever the process's locale
// (Qt sets the user's, and "%f" would then write "17,375"): `places` digits after the
// point, trailing zeros dropped.
inline std::string decimal(double value, int places)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
    std::string s = error == std::errc{} ? std::string(text, end) : std::string("0");
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

} // namespace typeset
