#pragma once
// Fresh databases on the test cluster that scripts/test starts (PGHOST names
// its socket folder, PGPORT its port, PGPASSFILE the password).

#include <QSqlDatabase>
#include <QString>

namespace TestDatabase {

enum class Level {
    Bootstrap, // what a new installation holds before its first start
    Full,      // a bootstrap database after the program's start-up upgrade
    Sources,   // an empty database with every SQL source run in install order
};

// The tests' template: the bootstrap with the cluster's first user, under a
// name of the tests' own, so that a program using the cluster's "Merovin"
// never disturbs them.
inline constexpr char Template[] = MEROVIN_TEST_TEMPLATE;

// Builds the template once per cluster; true when it is there.
bool ensureTemplate();

bool available();
// MEROVIN_OHNE_DATENBANK=1: the run has no cluster on purpose.
bool withoutOnPurpose();

// Drops and creates database `name` (lower case, unique per test program)
// from the template (Sources: from template0), brings it to `level` and opens it as the
// application's connection RGlobal.SQL_Server. Returns an invalid handle and warns on failure.
QSqlDatabase create(const QString &name, Level level = Level::Full);

// A further, independent connection to database `name`.
QSqlDatabase connect(const QString &name, const QString &connectionName);

void drop(const QString &name);

// Runs an SQL file or text unprepared (several statements, $$ bodies); false on error.
bool runSql(QSqlDatabase db, const QString &sql, QString *error = nullptr);

} // namespace TestDatabase

// Without a cluster a database test fails: a test that did not run never
// counts as passed. MEROVIN_OHNE_DATENBANK=1 says on purpose that there is
// none, and the test is skipped.
#define TESTDB_REQUIRE()                                                                           \
    do {                                                                                           \
        if (!TestDatabase::available()) {                                                          \
            if (TestDatabase::withoutOnPurpose())                                                  \
                QSKIP("no test database cluster (MEROVIN_OHNE_DATENBANK=1)");                      \
            QFAIL("no test database cluster: run through scripts/test "                            \
                  "(MEROVIN_OHNE_DATENBANK=1 skips on purpose)");                                  \
        }                                                                                          \
    } while (false)
