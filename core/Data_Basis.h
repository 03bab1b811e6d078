#pragma once
// The base data module: it owns the in-memory lookup tables its descendant
// creates and frees them with itself.

#include "platform/LookupListe.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TDM_Basis : public QObject {
    Q_OBJECT
public:
    explicit TDM_Basis(QObject *owner) : QObject(owner) {}

protected:
    // Owned in-memory tables, by the name of the repository item that shows them.
    QMap<QString, LookupListe> mTabListe;
};
