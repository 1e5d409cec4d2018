#ifndef TOOLKIT_RUNTIME_H
#define TOOLKIT_RUNTIME_H

#include <QString>

// The few run-time helpers the lesson uses: whole numbers drawn uniformly from
// a range, and the text forms of a number. The program draws from one
// generator, seeded once from the clock when the program starts (before
// main() runs), so every launch shows a new sequence; nothing reseeds it.

// A number from 0 to range - 1 from the program's generator, every value
// equally likely; 0 when the range is 1 or less.
int Random(int range);
QString IntToStr(int value);
QString Format3d(int value);

#endif
