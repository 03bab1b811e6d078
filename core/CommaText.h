#pragma once
// The comma text in which recently-used lists are stored.

#include <QString>
#include <QStringList>

QString CommaText_Schreiben(const QStringList &liste);
QStringList CommaText_Lesen(const QString &text);
