#pragma once
// Integer expression reader: arithmetic, bitwise and logical operators and
// comparisons, decimal and '$' hexadecimal numbers, names resolved through an
// optional variable callback. Comparisons bind as tightly as '*'. Errors
// (division by zero included) are fatal reports that count the operand as 0.

typedef int (*ZoRdpVarFunc)(const char *name, float *f, int *i);

int ZoRdpiEval(const char *text);
int ZoRdpiEvalVar(const char *text, ZoRdpVarFunc getVar);
