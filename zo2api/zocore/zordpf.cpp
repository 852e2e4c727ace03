// Float expression reader: recursive descent over one token of look-ahead.
// An operand missing at the end of the text counts as 1.0, so "2*" is 2. A
// character that starts no token stops the reader: it ends the expression,
// or is "Prim expected" where an operand is still needed (it never leaves an
// operator in place to be read again).
#include "zordpf.h"

#include "zoerror.h"
#include "zordp_local.h"
#include "zostring.h"

namespace {

enum class Tok { End, Number, Plus, Minus, Mul, Div, LParen, RParen, Stop };

struct Reader {
    Tok token;
    float number;
    const char *text;
    int pos;
    ZoRdpVarFunc getVar;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void ReadName(Reader &r) {
    r.token = Tok::Number;
    r.number = 0.0f;
    r.pos = ZoRdpReadVar(r.text, r.pos, r.getVar, &r.number, nullptr);
}

void ReadNumber(Reader &r) {
    float value = 0.0f;
    float scale = 0.0f; // 0 before the point, then the weight of the next digit
    for (;;) {
        const char c = r.text[r.pos];
        if (IsDigit(c)) {
            if (scale == 0.0f) {
                value = value * 10.0f + static_cast<float>(c - '0');
            } else {
                value += static_cast<float>(c - '0') * scale;
                scale *= 0.1f;
            }
        } else if (c == '.') {
            if (scale != 0.0f) {
                ZO_ERROR("Unexpected decimal point!");
                break;
            }
            scale = 0.1f;
        } else {
            break;
        }
        r.pos++;
    }
    r.token = Tok::Number;
    r.number = value;
}

void Next(Reader &r) {
    while (r.text[r.pos] == ' ' || r.text[r.pos] == '\t')
        r.pos++;
    const char c = r.text[r.pos];
    Tok op;
    switch (c) {
    case 0:
    case ';':
        r.token = Tok::End;
        return;
    case '+':
        op = Tok::Plus;
        break;
    case '-':
        op = Tok::Minus;
        break;
    case '*':
        op = Tok::Mul;
        break;
    case '/':
        op = Tok::Div;
        break;
    case '(':
        op = Tok::LParen;
        break;
    case ')':
        op = Tok::RParen;
        break;
    default:
        if (IsDigit(c) || c == '.')
            ReadNumber(r);
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            ReadName(r);
        else
            r.token = Tok::Stop;
        return;
    }
    r.pos++;
    r.token = op;
}

float Expression(Reader &r);

// Entered with the primary's first token current; leaves the token after it.
float Primary(Reader &r) {
    switch (r.token) {
    case Tok::Minus:
        Next(r);
        return -Primary(r);
    default:
        return ZoRdpPrimary(r, Next, Expression);
    }
}

float Term(Reader &r) {
    float value = Primary(r);
    while (r.token == Tok::Mul || r.token == Tok::Div) {
        const Tok op = r.token;
        Next(r);
        const float rhs = Primary(r);
        value = op == Tok::Mul ? value * rhs : value / rhs;
    }
    return value;
}

float Expression(Reader &r) {
    float value = Term(r);
    while (r.token == Tok::Plus || r.token == Tok::Minus) {
        const Tok op = r.token;
        Next(r);
        const float rhs = Term(r);
        value = op == Tok::Plus ? value + rhs : value - rhs;
    }
    return value;
}

} // namespace

int ZoRdpReadVar(const char *text, int pos, ZoRdpVarFunc getVar, float *f, int *i) {
    constexpr int kNameMax = 255;
    char name[kNameMax + 1];
    int n = 0;
    while (ZoIsIdentChar(static_cast<unsigned char>(text[pos]))) {
        if (n < kNameMax)
            name[n++] = text[pos];
        pos++;
    }
    name[n] = 0;
    if (!getVar)
        ZO_ERROR("unexpected variable '%s' - GetVar Not Set", name);
    else if (getVar(name, f, i) != 0)
        ZO_ERROR("Unknown variable - '%s'", name);
    return pos;
}

float ZoRdpfEvalVar(const char *text, ZoRdpVarFunc getVar) {
    Reader r{Tok::End, 0.0f, text ? text : "", 0, getVar};
    Next(r);
    return Expression(r);
}

float ZoRdpfEval(const char *text) {
    return ZoRdpfEvalVar(text, nullptr);
}
