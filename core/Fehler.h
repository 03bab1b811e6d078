#pragma once
// The project's exception types.

#include <QString>
#include <stdexcept>

// An error that reaches the caller: a failed statement the routine does not
// catch, a conversion that fails, a file that cannot be written.
class MerovinFehler : public std::runtime_error {
public:
    explicit MerovinFehler(const QString &meldung)
        : std::runtime_error(meldung.toStdString()), m_meldung(meldung) {}
    const QString &meldung() const { return m_meldung; }

private:
    QString m_meldung;
};

// Rejected input: the handler has already warned; the dialog stays open.
class StillerAbbruch : public std::exception {
public:
    const char *what() const noexcept override { return "StillerAbbruch"; }
};

// The message of any error for its box: the project's own text, else what() as
// the platform gives it.
inline QString Fehler_Text(const std::exception &fehler) {
    if (const auto *eigen = dynamic_cast<const MerovinFehler *>(&fehler))
        return eigen->meldung();
    return QString::fromLocal8Bit(fehler.what());
}
