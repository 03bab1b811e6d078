// Builds the tests' template database on the test cluster before the suites
// that copy it outside TestDatabase (the end-to-end scenarios).

#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available())
        return TestDatabase::withoutOnPurpose() ? 0 : 1;
    return TestDatabase::ensureTemplate() ? 0 : 1;
}
