#pragma once
// Shared by the float and integer expression readers: names and the primaries
// both read alike.
#include "zoerror.h"
#include "zordpf.h"

// Reads the name at text[pos] (longer names are cut to 255 characters) and
// stores its value through the callback's f or i pointer (the other is null);
// reports an unknown name or a missing callback, leaving the value as it was.
// Returns the position after the name.
int ZoRdpReadVar(const char *text, int pos, ZoRdpVarFunc getVar, float *f, int *i);

// Entered with the primary's first token current; leaves the token after it.
// The primaries both readers share: a bracketed expression, a number, an
// operand missing at the end of the text (one), anything else ("Prim
// expected", zero). Unary operators are the caller's.
template <class Reader, class Value>
Value ZoRdpPrimary(Reader &r, void (*next)(Reader &), Value (*expression)(Reader &)) {
    using Tok = decltype(r.token);
    switch (r.token) {
    case Tok::LParen: {
        next(r);
        const Value value = expression(r);
        if (r.token != Tok::RParen) {
            ZO_ERROR("Missing \")\"");
            return value;
        }
        next(r);
        return value;
    }
    case Tok::Number: {
        const Value value = r.number;
        next(r);
        return value;
    }
    case Tok::End:
        return Value(1);
    default: // the token stays: an operator here is still read by the level above
        ZO_ERROR("Prim expected");
        return Value(0);
    }
}
