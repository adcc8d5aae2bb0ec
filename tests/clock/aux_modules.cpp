// A clock storing its module list over and over, for the module list's tests:
// it stores list A (40 modules), then B (A without its 18th), then A again,
// and so on, saying "storing" once before the first store. The test kills it
// at some moment and reads what is left in the store.
//
//   aux_modules cycle
#include "clock/modulelist.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Dialmere::Clock;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) != QLatin1String("cycle")) {
        std::fprintf(stderr, "usage: aux_modules cycle\n");
        return 2;
    }
    ModuleList a;
    for (int i = 0; i < 40; ++i)
        a.add(QStringLiteral("/opt/modules/tool%1").arg(i, 2, 10, QLatin1Char('0')));
    ModuleList b = a;
    b.remove(17);
    std::printf("storing\n");
    std::fflush(stdout);
    for (;;) {
        if (!a.store() || !b.store())
            return 1;
    }
}
