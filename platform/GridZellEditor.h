#pragma once
// Cell editors of an editable grid column, drawn like every other cell: an
// exact German number limited to its column, a text with a recently-used list
// (each value taken goes to its top), and a memo that keeps the text's own
// line breaks but does not wrap. A number goes into the model at every
// keystroke that leaves one the column holds, so what is computed from it
// follows the typing; a refused text is said when the cell closes and leaves
// the cell's earlier value; a cell whose number is refused stays open when the
// focus leaves it, for a save to find; Escape puts the value back that the
// cell had before. A cell opens with its text selected, so typing replaces it.

#include "platform/GridDelegate.h"
#include "platform/ZahlEdit.h"

#include <QStringList>
#include <functional>

class GridZellEditor : public GridDelegate {
    Q_OBJECT
public:
    // ZahlEdit of the given kind, decimals shown, scale and precision of the column.
    static GridZellEditor *Zahl(GridView *view, ZahlEdit::Art art, int anzeige, int skala,
                                int praezision);
    // Free text of at most `laenge` characters with the recently-used `liste` to pick from.
    static GridZellEditor *MruText(GridView *view, int laenge);
    static GridZellEditor *Memo(GridView *view);

    // An owner's check of a number typed into the source row `zeile` (see ZahlEdit).
    using Pruefung = std::function<QString(int zeile, const Dezimal &wert)>;
    void setPruefung(Pruefung pruefung) { m_pruefung = std::move(pruefung); }

    // The recently-used list, newest first.
    QStringList liste() const { return m_liste; }
    void setListe(const QStringList &liste) { m_liste = liste; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    enum class Art { Zahl, MruText, Memo };
    GridZellEditor(GridView *view, Art art) : GridDelegate(view), m_art(art) {}

    Art m_art;
    ZahlEdit::Art m_zahlArt = ZahlEdit::Art::Zahl;
    int m_anzeige = 2;
    int m_skala = 2;
    int m_praezision = Dezimal::GeldPraezision;
    int m_laenge = 0;
    Pruefung m_pruefung;
    mutable QStringList m_liste;
    bool m_tippend = false; // a keystroke's commit, not the cell's close
};
