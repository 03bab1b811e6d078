#pragma once
// The editor of one master-data record (customer, article, user) on the modal
// base: the record's row bound to the editor's fields, created through
// SP_Stammdaten when the editor opens for key 0, posted on OK and, when it was
// created for this editor, deleted again on a confirmed cancel. A post that
// meets a column changed at another workstation is refused and the editor
// shows the record as stored.

#include "framework/Modal_Form_Basis.h"

#include <QList>
#include <QSize>
#include <QString>

class QCheckBox;

// What a master-data editor is about, and how its window looks before its fields.
struct TSatzArt {
    QString Tabelle;        // lower case; keyed by lfdnr
    QString TaskNeu;        // creates the row and answers its key in ReturnInt
    QString TaskLoeschen;   // removes a created row again
    QString SchluesselName; // the procedure's parameter that names the row
    QString Name;           // the object name, which also names the layout file
    QString Titel;          // window and page caption; a loaded record adds ": " and TitelFeld
    QString TitelFeld;
    QSize Groesse;
    int SeitenBild = -1; // the page's picture
    int Bild = 0;        // the window's icon
    tDetailTyp DetailTyp = tDetailTyp::tdt_Ohne;
};

class TForm_Modal_Satz : public TForm_Modal_Basis {
    Q_OBJECT
public:
    // Loads the record of the key; 0 creates a new record first. Throws
    // StillerAbbruch when the creation failed (its box has been shown) and
    // SatzFehlt when the record is gone: the editor is not to be shown then.
    virtual void datenlesen(int schluessel);

    int Satz_Schluessel() const { return m_schluessel; }
    bool isNew() const { return m_neu; }

    TDatenmenge *Q_Satz;
    DatensatzBindung *ds_Satz;

protected:
    // Sets up the window and the record status bar; the descendant builds its fields,
    // then calls Felder_Fertig().
    TForm_Modal_Satz(const TSatzArt &art, QWidget *parent);
    // Creates the editor over the fields built, kept hidden between uses.
    void Felder_Fertig();

    // A field of the record: the editor bound to the column, named by its caption
    // for assistive tools, a line's length limited to the column's.
    LayoutItem *Feld(const QString &itemName, const QString &caption, QWidget *editor,
                     const QString &feld, Qt::Orientation richtung = Qt::Horizontal);
    // A row of items in a group (lg_Main_Basis when none is given), and a separator line.
    void Zeile(const QList<QWidget *> &items, QGroupBox *gruppe = nullptr);
    void Trenner(QGroupBox *gruppe = nullptr);
    // Editors by name: a text line, a tick box, a combo over a lookup list of DM_Lookup.
    static QLineEdit *Textfeld(const QString &name);
    static QCheckBox *Haekchen(const QString &name);
    static LookupCombo *Auswahlfeld(const QString &name, const QString &rep);

    // The base's question, then: OK posts the record; anything else drops the
    // edits and deletes a record created for this editor.
    void FormCloseQuery() override;
    // Checks before the record is posted; throwing keeps the editor open.
    virtual void Satz_Pruefen() {}
    // Runs in the write's transaction just before the row is written; throwing
    // rolls it back and keeps the editor open.
    virtual void Satz_Vor_Schreiben() {}
    // After the record was posted or dropped.
    virtual void Satz_Geschlossen() {}

private:
    struct TFeld {
        QString caption;
        QString feld;
        QWidget *editor;
    };
    void Laengen_Pruefen() const;
    // Shows the record of the key as stored, unchanged.
    void Satz_Zeigen();

    TSatzArt m_art;
    QList<TFeld> m_felder;
    int m_schluessel = 0;
    bool m_neu = false;
};
