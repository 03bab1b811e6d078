#pragma once
// Recently-used lists of edit controls, kept in table MRV_MRU for every user.

#include <QString>
#include <QStringList>

class QComboBox;

// Loads the named list, creating its row when the name is new.
QStringList MRU_Laden(const QString &name);
void MRU_Speichern(const QStringList &liste, const QString &name);

void MRU_Laden(QComboBox &steuerung, const QString &name);
void MRU_Speichern(const QComboBox &steuerung, const QString &name);
