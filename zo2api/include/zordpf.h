#pragma once
// Float expression reader: + - * / and brackets over decimal numbers, with
// names resolved through an optional variable callback. Errors are fatal
// reports; text after the expression is ignored.

// Stores the named variable's value through f (float reader) or i (integer
// reader; the other pointer is null) and returns 0; non-zero: unknown name.
typedef int (*ZoRdpVarFunc)(const char *name, float *f, int *i);

float ZoRdpfEval(const char *text);
float ZoRdpfEvalVar(const char *text, ZoRdpVarFunc getVar);
