#ifndef TOOLKIT_RUNTIME_H
#define TOOLKIT_RUNTIME_H

#include <QString>

#include <cstdint>
#include <random>

// The few run-time helpers the lesson uses: whole numbers drawn uniformly from
// a range, and the text forms of a number. The program draws from one
// generator, seeded once from the clock, so every launch shows a new sequence.
class TRandomGenerator
{
public:
    explicit TRandomGenerator(std::uint64_t seed);

    // A number from 0 to range - 1, every value equally likely.
    int Random(int range);

private:
    std::mt19937_64 engine;
};

TRandomGenerator &ProgramRandom();
std::uint64_t ClockSeed();

int Random(int range);
QString IntToStr(int value);
QString Format3d(int value);

#endif
