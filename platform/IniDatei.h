#pragma once
// An INI file held in memory and written back whole on request, with the
// value forms of the per-form layout files: integers in decimal, Booleans
// as "1"/"0", binary values as one line of upper-case hex digits. Section
// and key names compare without regard to case.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class IniDatei {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit IniDatei(const QString &pfad);

    const QString &fileName() const { return m_pfad; }

    QString readString(const QString &section, const QString &key, const QString &vorgabe) const;
    int readInteger(const QString &section, const QString &key, int vorgabe) const;
    bool readBool(const QString &section, const QString &key, bool vorgabe) const;
    // Nothing when the key is missing or its value is not well-formed hex.
    std::optional<QByteArray> readBinary(const QString &section, const QString &key) const;

    void writeString(const QString &section, const QString &key, const QString &wert);
    void writeInteger(const QString &section, const QString &key, int wert);
    void writeBool(const QString &section, const QString &key, bool wert);
    void writeBinary(const QString &section, const QString &key, const QByteArray &wert);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);
    void clear();

    // Rewrites the whole file; throws MerovinFehler when it cannot be written.
    void updateFile() const;

private:
    // Keys keep the file's order; the index maps a case-folded key to its
    // place, so that reading and lookups stay linear in the file's size.
    struct Abschnitt {
        QString name;
        QList<QPair<QString, QString>> werte;
        QHash<QString, qsizetype> index;

        const QString *wert(const QString &key) const;
        void setzen(const QString &key, const QString &wert);
        void entfernen(const QString &key);
    };
    const Abschnitt *finde(const QString &section) const;
    Abschnitt &holen(const QString &section);

    QString m_pfad;
    QList<Abschnitt> m_abschnitte;
    QHash<QString, qsizetype> m_index;
};
