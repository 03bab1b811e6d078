#include "platform/IniDatei.h"

#include "core/Fehler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cctype>

IniDatei::IniDatei(const QString &pfad) : m_pfad(pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return;
    Abschnitt *aktuell = nullptr;
    const QStringList zeilen = QString::fromUtf8(datei.readAll()).split(u'\n');
    for (QString zeile : zeilen) {
        zeile = zeile.trimmed();
        if (zeile.isEmpty() || zeile.startsWith(u';'))
            continue;
        if (zeile.startsWith(u'[') && zeile.endsWith(u']')) {
            aktuell = &holen(zeile.mid(1, zeile.size() - 2));
            continue;
        }
        const qsizetype gleich = zeile.indexOf(u'=');
        if (aktuell == nullptr || gleich <= 0)
            continue;
        const QString key = zeile.left(gleich).trimmed();
        const QString wert = zeile.mid(gleich + 1);
        bool ersetzt = false;
        for (auto &paar : aktuell->werte)
            if (paar.first.compare(key, Qt::CaseInsensitive) == 0) {
                paar.second = wert;
                ersetzt = true;
            }
        if (!ersetzt)
            aktuell->werte.append({key, wert});
    }
}

const IniDatei::Abschnitt *IniDatei::finde(const QString &section) const {
    for (const Abschnitt &a : m_abschnitte)
        if (a.name.compare(section, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

IniDatei::Abschnitt &IniDatei::holen(const QString &section) {
    for (Abschnitt &a : m_abschnitte)
        if (a.name.compare(section, Qt::CaseInsensitive) == 0)
            return a;
    m_abschnitte.append({section, {}});
    return m_abschnitte.last();
}

QString IniDatei::readString(const QString &section, const QString &key,
                             const QString &vorgabe) const {
    if (const Abschnitt *a = finde(section))
        for (const auto &paar : a->werte)
            if (paar.first.compare(key, Qt::CaseInsensitive) == 0)
                return paar.second;
    return vorgabe;
}

int IniDatei::readInteger(const QString &section, const QString &key, int vorgabe) const {
    bool ok = false;
    const int wert = readString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? wert : vorgabe;
}

bool IniDatei::readBool(const QString &section, const QString &key, bool vorgabe) const {
    return readInteger(section, key, vorgabe ? 1 : 0) != 0;
}

std::optional<QByteArray> IniDatei::readBinary(const QString &section, const QString &key) const {
    if (!valueExists(section, key))
        return std::nullopt;
    const QByteArray hex = readString(section, key, QString()).trimmed().toLatin1();
    if (hex.size() % 2 != 0)
        return std::nullopt;
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(hex);
}

void IniDatei::writeString(const QString &section, const QString &key, const QString &wert) {
    Abschnitt &a = holen(section);
    for (auto &paar : a.werte)
        if (paar.first.compare(key, Qt::CaseInsensitive) == 0) {
            paar.second = wert;
            return;
        }
    a.werte.append({key, wert});
}

void IniDatei::writeInteger(const QString &section, const QString &key, int wert) {
    writeString(section, key, QString::number(wert));
}

void IniDatei::writeBool(const QString &section, const QString &key, bool wert) {
    writeString(section, key, wert ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniDatei::writeBinary(const QString &section, const QString &key, const QByteArray &wert) {
    writeString(section, key, QString::fromLatin1(wert.toHex().toUpper()));
}

bool IniDatei::sectionExists(const QString &section) const {
    return finde(section) != nullptr;
}

bool IniDatei::valueExists(const QString &section, const QString &key) const {
    if (const Abschnitt *a = finde(section))
        for (const auto &paar : a->werte)
            if (paar.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList IniDatei::sectionNames() const {
    QStringList namen;
    for (const Abschnitt &a : m_abschnitte)
        namen << a.name;
    return namen;
}

QStringList IniDatei::keyNames(const QString &section) const {
    QStringList namen;
    if (const Abschnitt *a = finde(section))
        for (const auto &paar : a->werte)
            namen << paar.first;
    return namen;
}

void IniDatei::eraseSection(const QString &section) {
    m_abschnitte.removeIf(
        [&](const Abschnitt &a) { return a.name.compare(section, Qt::CaseInsensitive) == 0; });
}

void IniDatei::deleteKey(const QString &section, const QString &key) {
    for (Abschnitt &a : m_abschnitte)
        if (a.name.compare(section, Qt::CaseInsensitive) == 0)
            a.werte.removeIf([&](const QPair<QString, QString> &paar) {
                return paar.first.compare(key, Qt::CaseInsensitive) == 0;
            });
}

void IniDatei::clear() {
    m_abschnitte.clear();
}

void IniDatei::updateFile() const {
    QString text;
    for (const Abschnitt &a : m_abschnitte) {
        text += u'[' + a.name + QStringLiteral("]\n");
        for (const auto &paar : a.werte)
            text += paar.first + u'=' + paar.second + u'\n';
        text += u'\n';
    }
    QDir().mkpath(QFileInfo(m_pfad).absolutePath());
    QSaveFile datei(m_pfad);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(text.toUtf8()) < 0 || !datei.commit())
        throw MerovinFehler(QStringLiteral("Die Layoutdatei kann nicht geschrieben werden: ") +
                            m_pfad);
}
