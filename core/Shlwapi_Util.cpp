/*
 * Matches file names against ";"-separated wildcard masks: each mask is trimmed, empty ones are
 * skipped, and passt compares it with the name case-folded, backtracking to the last "*".
 */
#include "core/Shlwapi_Util.h"

#include <QList>
#include <QStringView>

namespace {

bool passt(QStringView name, QStringView maske) {
    // Iterative glob match with backtracking to the last "*".
    qsizetype n = 0, m = 0, sternM = -1, sternN = 0;
    while (n < name.size()) {
        if (m < maske.size() && maske[m] == u'*') {
            sternM = m++;
            sternN = n;
        } else if (m < maske.size() &&
                   (maske[m] == u'?' || maske[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (sternM >= 0) {
            // On a mismatch, the last "*" swallows one more name character. For "a*c" against
            // "abxc", the "c" is tried at "b", then at "x", then matches at "c".
            m = sternM + 1;
            n = ++sternN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab*" matches "ab".
    while (m < maske.size() && maske[m] == u'*')
        ++m;
    return m == maske.size();
}

} // namespace

bool Datei_Passt_Maske(const QString &dateiName, const QString &maske) {
    const auto masken = QStringView(maske).split(u';');
    for (QStringView einzeln : masken) {
        einzeln = einzeln.trimmed();
        if (!einzeln.isEmpty() && passt(dateiName, einzeln))
            return true;
    }
    return false;
}
