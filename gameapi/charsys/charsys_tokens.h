#pragma once
// The token lists the character modules' setup calls take: 32-bit tokens,
// each followed by its values, up to an end token.
#include <cstdarg>
#include <cstdint>

// Each token before the end one; f reads the token's values from args and
// gives false to stop the list there. False when f stopped it.
template <class F> bool CharReadTokens(va_list &args, uint32_t end, F f) {
    for (;;) {
        const uint32_t token = va_arg(args, uint32_t);
        if (token == end)
            return true;
        if (!f(token))
            return false;
    }
}
