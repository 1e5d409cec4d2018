#ifndef TOOLKIT_RUNTIME_P_H
#define TOOLKIT_RUNTIME_P_H

//
// Not part of the toolkit's interface: the program's generator, which the
// tests and the screenshots tool reseed to replay a run.
//

#include <QRandomGenerator>

QRandomGenerator &ProgramRandom();
QRandomGenerator SeededGenerator(quint64 seed);

#endif
