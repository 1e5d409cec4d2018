#include "toolkit/runtime.h"

#include <chrono>

TRandomGenerator::TRandomGenerator(std::uint64_t seed)
    : engine(seed)
{
}

int TRandomGenerator::Random(int range)
{
    if (range <= 1)
        return 0;
    std::uniform_int_distribution<int> distribution(0, range - 1);
    return distribution(engine);
}

std::uint64_t ClockSeed()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

TRandomGenerator &ProgramRandom()
{
    static TRandomGenerator generator(ClockSeed());
    return generator;
}

int Random(int range)
{
    return ProgramRandom().Random(range);
}

QString IntToStr(int value)
{
    return QString::number(value);
}

QString Format3d(int value)
{
    return QString::asprintf("%3d", value);
}
