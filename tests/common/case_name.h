#pragma once
// Names for parameterised cases described in words.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace zotest {

// A case's test name: the letters and digits of its `what` ("portal counts"
// names "portalcounts").
struct NameByWhat {
    template <typename T> std::string operator()(const testing::TestParamInfo<T> &i) const {
        std::string n;
        for (const char *c = i.param.what; *c; c++)
            if (std::isalnum(uint8_t(*c)))
                n += *c;
        return n;
    }
};

} // namespace zotest
