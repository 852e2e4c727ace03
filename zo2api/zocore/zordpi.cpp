// Integer expression reader: recursive descent over one token of look-ahead,
// two levels only: additive and bitwise/logical operators in one, multiplicative
// operators and comparisons in the other, each left to right. Arithmetic wraps
// (unsigned), so no input overflows. A character that starts no token stops the
// reader as in the float reader.
#include "zordpi.h"

#include <cstdint>

#include "zoerror.h"
#include "zordp_local.h"

namespace {

enum class Tok {
    End,
    Number,
    Plus,
    Minus,
    Mul,
    Div,
    Mod,
    LParen,
    RParen,
    Or,
    OrOr,
    And,
    AndAnd,
    Xor,
    Not,
    LogNot,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Stop
};

struct Reader {
    Tok token;
    int number;
    const char *text;
    int pos;
    ZoRdpVarFunc getVar;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void ReadName(Reader &r) {
    r.token = Tok::Number;
    r.number = 0;
    r.pos = ZoRdpReadVar(r.text, r.pos, r.getVar, nullptr, &r.number);
}

// The operator at the position and the characters it takes.
struct Op {
    Tok token;
    int length;
};

Op Operator(const char *p) {
    switch (p[0]) {
    case '+':
        return {Tok::Plus, 1};
    case '-':
        return {Tok::Minus, 1};
    case '*':
        return {Tok::Mul, 1};
    case '/':
        return {Tok::Div, 1};
    case '%':
        return {Tok::Mod, 1};
    case '(':
        return {Tok::LParen, 1};
    case ')':
        return {Tok::RParen, 1};
    case '^':
        return {Tok::Xor, 1};
    case '~':
        return {Tok::Not, 1};
    case '|':
        return p[1] == '|' ? Op{Tok::OrOr, 2} : Op{Tok::Or, 1};
    case '&':
        return p[1] == '&' ? Op{Tok::AndAnd, 2} : Op{Tok::And, 1};
    case '!':
        return p[1] == '=' ? Op{Tok::Ne, 2} : Op{Tok::LogNot, 1};
    case '=':
        return p[1] == '=' ? Op{Tok::Eq, 2} : Op{Tok::Eq, 1};
    case '<':
        return p[1] == '=' ? Op{Tok::Le, 2} : Op{Tok::Lt, 1};
    case '>':
        return p[1] == '=' ? Op{Tok::Ge, 2} : Op{Tok::Gt, 1};
    default:
        return {Tok::Stop, 0};
    }
}

void Next(Reader &r) {
    while (r.text[r.pos] == ' ' || r.text[r.pos] == '\t')
        r.pos++;
    const char c = r.text[r.pos];
    if (c == 0 || c == ';') {
        r.token = Tok::End;
        return;
    }
    if (c == '$' || (c >= '0' && c <= '9')) {
        const uint32_t base = c == '$' ? 16 : 10;
        if (c == '$')
            r.pos++;
        uint32_t value = 0;
        for (int d; (d = HexDigit(r.text[r.pos])) >= 0 && static_cast<uint32_t>(d) < base; r.pos++)
            value = value * base + static_cast<uint32_t>(d);
        r.token = Tok::Number;
        r.number = static_cast<int>(value);
        return;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        ReadName(r);
        return;
    }
    const Op op = Operator(r.text + r.pos);
    r.pos += op.length;
    r.token = op.token;
}

int Add(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int Sub(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Signed division; -1 is a negation (INT_MIN / -1 does not trap), 0 a report.
int Divide(Tok op, int a, int b) {
    if (b == 0) {
        ZO_ERROR(op == Tok::Div ? "Division by zero" : "Remainder by zero");
        return 0;
    }
    if (b == -1)
        return op == Tok::Div ? Sub(0, a) : 0;
    return op == Tok::Div ? a / b : a % b;
}

int Expression(Reader &r);

int Primary(Reader &r) {
    switch (r.token) {
    case Tok::Minus:
        Next(r);
        return Sub(0, Primary(r));
    case Tok::Not:
        Next(r);
        return ~Primary(r);
    case Tok::LogNot:
        Next(r);
        return !Primary(r);
    default:
        return ZoRdpPrimary(r, Next, Expression);
    }
}

int Term(Reader &r) {
    int value = Primary(r);
    for (;;) {
        const Tok op = r.token;
        switch (op) {
        case Tok::Mul:
        case Tok::Div:
        case Tok::Mod:
        case Tok::Eq:
        case Tok::Ne:
        case Tok::Lt:
        case Tok::Gt:
        case Tok::Le:
        case Tok::Ge:
            break;
        default:
            return value;
        }
        Next(r);
        const int rhs = Primary(r);
        switch (op) {
        case Tok::Mul:
            value = static_cast<int>(static_cast<uint32_t>(value) * static_cast<uint32_t>(rhs));
            break;
        case Tok::Div:
        case Tok::Mod:
            value = Divide(op, value, rhs);
            break;
        case Tok::Eq:
            value = value == rhs;
            break;
        case Tok::Ne:
            value = value != rhs;
            break;
        case Tok::Lt:
            value = value < rhs;
            break;
        case Tok::Gt:
            value = value > rhs;
            break;
        case Tok::Le:
            value = value <= rhs;
            break;
        default:
            value = value >= rhs;
            break;
        }
    }
}

int Expression(Reader &r) {
    int value = Term(r);
    for (;;) {
        const Tok op = r.token;
        switch (op) {
        case Tok::Plus:
        case Tok::Minus:
        case Tok::Or:
        case Tok::And:
        case Tok::Xor:
        case Tok::OrOr:
        case Tok::AndAnd:
            break;
        default:
            return value;
        }
        Next(r);
        const int rhs = Term(r); // both sides of || and && are always evaluated
        switch (op) {
        case Tok::Plus:
            value = Add(value, rhs);
            break;
        case Tok::Minus:
            value = Sub(value, rhs);
            break;
        case Tok::Or:
            value |= rhs;
            break;
        case Tok::And:
            value &= rhs;
            break;
        case Tok::Xor:
            value ^= rhs;
            break;
        case Tok::OrOr:
            value = value || rhs;
            break;
        default:
            value = value && rhs;
            break;
        }
    }
}

} // namespace

int ZoRdpiEvalVar(const char *text, ZoRdpVarFunc getVar) {
    Reader r{Tok::End, 0, text ? text : "", 0, getVar};
    Next(r);
    return Expression(r);
}

int ZoRdpiEval(const char *text) {
    return ZoRdpiEvalVar(text, nullptr);
}
