// Writes a registration database of generated registrations.
// Usage: make_bench_db <template> <count> <out> [seed]
#include "registration_generator.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    // argc counts the program's own name, so 4 means template, count and output file, and 5 means
    // a seed as well. Exit code 2 marks bad arguments; 1 marks a failed generation.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <template djk.sys> <registration count> <output file> [seed]\n", argv[0]);
        return 2;
    }
    bool ok = false;
    // toInt clears ok for empty, non-numeric or overflowing text and returns 0, so ok has to be
    // tested as well as the sign. A count of 0 is accepted.
    const int count = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (!ok || count < 0) {
        std::fprintf(stderr, "the registration count must be a whole number, not \"%s\"\n", argv[2]);
        return 2;
    }
    uint32_t seed = 1;
    if (argc == 5) {
        // toUInt refuses a minus sign, so "-1" ends in the message below instead of wrapping to a
        // large seed.
        seed = QString::fromLocal8Bit(argv[4]).toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "the seed must be a whole number, not \"%s\"\n", argv[4]);
            return 2;
        }
    }
    try {
        QElapsedTimer timer;
        timer.start();
        const bench::GeneratedCounts n =
            bench::GenerateRegistrationDb(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]), count, seed);
        std::printf("%lld registrations in %lld mining areas, %lld quality rows, %lld reserve rows: %.1f s\n",
                    static_cast<long long>(n.registrations), static_cast<long long>(n.miningAreas),
                    static_cast<long long>(n.qualityRows), static_cast<long long>(n.reserveRows),
                    static_cast<double>(timer.elapsed()) / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_bench_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
