#pragma once
// Filter input of a list window turned into SQL lines with bound values.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QComboBox;
class QTreeWidget;

// A condition text with the values of the parameters it references.
struct TFilterBedingung {
    QString text;
    QList<QPair<QString, QString>> parameter; // placeholder name (with ':'), value

    bool isEmpty() const { return text.isEmpty(); }
    void anhaengen(const TFilterBedingung &andere);
};

// Numbers the parameters of one filter run, so every reference is unique in its statement.
class TParameterNummern {
public:
    QString neu() { return QStringLiteral(":fp%1").arg(++m_n); }

private:
    int m_n = 0;
};

// The SQL lines of a pre-filter combo box, one per item in item order.
QStringList VorFilter_Zeilen(const QComboBox *combo);
void VorFilter_Setzen(QComboBox *combo, const QString &zeilenText);
void VorFilter_Add(QComboBox *combo, const QString &name, const QString &sql);

// "~likeV~" becomes a case-insensitive LIKE against "%value%", "~V~" the value;
// both in any letter case. LIKE wildcards in the value keep their meaning and a
// backslash is an ordinary character.
TFilterBedingung Filter_WertEinsetzen(const QString &vorlage, const QString &wert,
                                      TParameterNummern &nummern);
// A value beginning with "&" or "%" is a list of values joined by AND or OR.
TFilterBedingung Filter_ErzeugeBedingung(const QString &vorlage, const QString &wert,
                                         TParameterNummern &nummern);

// Columns of a filter tree: type, name (with the tick), id, on text, off text.
enum FilterBaumSpalte { FB_Typ, FB_Name, FB_ID, FB_SQL_on, FB_SQL_off };
bool FilterBaum_SQLErzeugen(const QTreeWidget *baum, QStringList &zeilen);
