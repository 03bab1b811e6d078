/*
 * Parses an INI text into ordered sections of ordered key/value pairs, answers typed reads and
 * writes against them, and writes everything back on updateFile. Sections and keys each live in a
 * list that keeps file order, next to a hash from the case-folded name to the list position. Every
 * lookup folds its argument the same way. Every removal rebuilds the affected hash, because the
 * positions behind the removed entry shift. Writes change only memory until updateFile is called.
 */
#include "platform/IniDatei.h"

#include "core/Fehler.h"
#include "core/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringTokenizer>
#include <cctype>

namespace {
// Sections and keys are all indexed by this form, so "Grid", "GRID" and "grid" name the same
// entry.
QString gefaltet(const QString &name) {
    return name.toCaseFolded();
}

// Rebuilds an index after a removal shifted the places behind it.
template <typename T, typename Name>
void neuIndizieren(QHash<QString, qsizetype> &index, const QList<T> &liste, Name name) {
    // The index is refilled rather than patched, because every entry behind the removed one moved
    // down one place.
    index.clear();
    for (qsizetype i = 0; i < liste.size(); ++i)
        index.insert(gefaltet(name(liste[i])), i);
}
} // namespace

IniDatei::IniDatei(const QString &pfad) : m_pfad(pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return;
    Abschnitt *aktuell = nullptr;
    const QString text = QString::fromUtf8(datei.readAll());
    // Splitting on line feeds alone also handles CRLF files, since trimming each line drops the
    // carriage return.
    for (const QStringView roh : QStringTokenizer(text, u'\n')) {
        const QStringView zeile = roh.trimmed();
        // Blank lines and ';' comments are dropped, so updateFile does not write them back.
        if (zeile.isEmpty() || zeile.startsWith(u';'))
            continue;
        if (zeile.startsWith(u'[') && zeile.endsWith(u']')) {
            // A repeated header gets the same section from holen, so its keys merge into the first
            // one.
            aktuell = &holen(zeile.mid(1, zeile.size() - 2).toString());
            continue;
        }
        const qsizetype gleich = zeile.indexOf(u'=');
        // Lines before the first header, lines without '=', and lines with an empty key such as
        // "=x" are ignored. The value is everything after the first '=', so "a=b=c" stores "b=c"
        // under "a", and spaces right after '=' are kept.
        if (aktuell == nullptr || gleich <= 0)
            continue;
        aktuell->setzen(zeile.left(gleich).trimmed().toString(), zeile.mid(gleich + 1).toString());
    }
}

const QString *IniDatei::Abschnitt::wert(const QString &key) const {
    const auto it = index.constFind(gefaltet(key));
    return it == index.cend() ? nullptr : &werte[*it].second;
}

// An existing key keeps its place and its first spelling and gets only the new value, so a key
// repeated in the file ends with its last value at its first position.
void IniDatei::Abschnitt::setzen(const QString &key, const QString &wert) {
    const QString schluessel = gefaltet(key);
    if (const auto it = index.constFind(schluessel); it != index.cend()) {
        werte[*it].second = wert;
        return;
    }
    index.insert(schluessel, werte.size());
    werte.append({key, wert});
}

void IniDatei::Abschnitt::entfernen(const QString &key) {
    const auto it = index.constFind(gefaltet(key));
    if (it == index.cend())
        return;
    werte.removeAt(*it);
    neuIndizieren(index, werte, [](const QPair<QString, QString> &paar) { return paar.first; });
}

const IniDatei::Abschnitt *IniDatei::finde(const QString &section) const {
    const auto it = m_index.constFind(gefaltet(section));
    return it == m_index.cend() ? nullptr : &m_abschnitte[*it];
}

IniDatei::Abschnitt &IniDatei::holen(const QString &section) {
    const QString schluessel = gefaltet(section);
    if (const auto it = m_index.constFind(schluessel); it != m_index.cend())
        return m_abschnitte[*it];
    m_index.insert(schluessel, m_abschnitte.size());
    m_abschnitte.append({section, {}, {}});
    return m_abschnitte.last();
}

QString IniDatei::readString(const QString &section, const QString &key,
                             const QString &vorgabe) const {
    if (const Abschnitt *a = finde(section))
        if (const QString *wert = a->wert(key))
            return *wert;
    return vorgabe;
}

int IniDatei::readInteger(const QString &section, const QString &key, int vorgabe) const {
    bool ok = false;
    // A missing key reads as an empty string, which fails toInt and gives the default; " 12 "
    // gives 12 after trimming.
    const int wert = readString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? wert : vorgabe;
}

bool IniDatei::readBool(const QString &section, const QString &key, bool vorgabe) const {
    // Any nonzero integer reads as true; a value that is not an integer falls back to the default.
    return readInteger(section, key, vorgabe ? 1 : 0) != 0;
}

std::optional<QByteArray> IniDatei::readBinary(const QString &section, const QString &key) const {
    // This check runs first so that a missing key gives nothing, while an empty value passes the
    // checks below and yields an empty array.
    if (!valueExists(section, key))
        return std::nullopt;
    const QByteArray hex = readString(section, key, QString()).trimmed().toLatin1();
    // Length and digits are checked before converting, so "0aF" is refused and "0aFF" gives the
    // bytes 0x0A 0xFF.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(hex);
}

void IniDatei::writeString(const QString &section, const QString &key, const QString &wert) {
    holen(section).setzen(key, wert);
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
    const Abschnitt *a = finde(section);
    return a != nullptr && a->wert(key) != nullptr;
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
    const auto it = m_index.constFind(gefaltet(section));
    if (it == m_index.cend())
        return;
    m_abschnitte.removeAt(*it);
    neuIndizieren(m_index, m_abschnitte, [](const Abschnitt &a) { return a.name; });
}

void IniDatei::deleteKey(const QString &section, const QString &key) {
    const auto it = m_index.constFind(gefaltet(section));
    if (it != m_index.cend())
        m_abschnitte[*it].entfernen(key);
}

void IniDatei::clear() {
    m_abschnitte.clear();
    m_index.clear();
}

// Each section is written as its header, its pairs in stored order, then a blank line; comments
// and the read file's spacing are not kept.
void IniDatei::updateFile() const {
    QString text;
    for (const Abschnitt &a : m_abschnitte) {
        text += u'[' + a.name + QStringLiteral("]\n");
        for (const auto &paar : a.werte)
            text += paar.first + u'=' + paar.second + u'\n';
        text += u'\n';
    }
    // The folder is created first so that the file can be written even where its directory does
    // not exist yet.
    QDir().mkpath(QFileInfo(m_pfad).absolutePath());
    if (!Datei_Ersetzen(m_pfad, text.toUtf8()))
        throw MerovinFehler(QStringLiteral("Die Layoutdatei kann nicht geschrieben werden: ") +
                            m_pfad);
}
