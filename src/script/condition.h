// The condition language: a list of terms joined by "," (all must hold) or, when any "|" is in the
// list, by either separator (one suffices). A term is an optional "!" (or a blank and "!"), a
// keyword and its words. Empty, null or "1" holds.
#pragma once

int EvalCondition(const char* condition);
int EvalTerm(const char* term);
