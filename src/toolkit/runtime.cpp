#include "runtime.h"
#include "runtime_p.h"

#include <chrono>

namespace {

quint64 ClockSeed()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

QRandomGenerator programGenerator = SeededGenerator(ClockSeed());

} // namespace

QRandomGenerator SeededGenerator(quint64 seed)
{
    const quint32 words[] = {quint32(seed), quint32(seed >> 32)};
    return QRandomGenerator(words);
}

QRandomGenerator &ProgramRandom()
{
    return programGenerator;
}

int Random(int range)
{
    if (range <= 1)
        return 0;
    return int(programGenerator.bounded(quint32(range)));
}

QString IntToStr(int value)
{
    return QString::number(value);
}

QString Format3d(int value)
{
    return QString::asprintf("%3d", value);
}
