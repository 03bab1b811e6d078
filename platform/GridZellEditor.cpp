#include "platform/GridZellEditor.h"

#include "core/Utils.h"
#include "platform/GridView.h"
#include "platform/MemoEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>

namespace {

// At most this many entries are kept in a recently-used list.
constexpr int MruHoechstens = 20;

// A number editor's cell and the value it held when the editor opened.
const char *const ZelleEigenschaft = "merovinZelle";
const char *const VorherEigenschaft = "merovinVorher";

QVariant textWert(const QString &text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

GridZellEditor *GridZellEditor::Zahl(GridView *view, ZahlEdit::Art art, int anzeige, int skala,
                                     int praezision) {
    auto *e = new GridZellEditor(view, Art::Zahl);
    e->m_zahlArt = art;
    e->m_anzeige = anzeige;
    e->m_skala = skala;
    e->m_praezision = praezision;
    return e;
}

GridZellEditor *GridZellEditor::MruText(GridView *view, int laenge) {
    auto *e = new GridZellEditor(view, Art::MruText);
    e->m_laenge = laenge;
    return e;
}

GridZellEditor *GridZellEditor::Memo(GridView *view) {
    return new GridZellEditor(view, Art::Memo);
}

QWidget *GridZellEditor::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &index) const {
    switch (m_art) {
    case Art::Zahl: {
        auto *zahl = new ZahlEdit(m_zahlArt, m_anzeige, m_skala, m_praezision, parent);
        zahl->setFeldName(view()->column(index.column()).shownCaption());
        zahl->setMeldungBeimVerlassen(false); // said by setModelData when the cell closes
        if (m_pruefung)
            zahl->setPruefung([pruefung = m_pruefung, zeile = view()->proxy()->sourceRow(index)](
                                  const Dezimal &wert) { return pruefung(zeile, wert); });
        zahl->setProperty(ZelleEigenschaft, QVariant::fromValue(QPersistentModelIndex(index)));
        zahl->setProperty(VorherEigenschaft, index.data(GridRolle::Wert));
        auto *selbst = const_cast<GridZellEditor *>(this);
        connect(zahl, &ZahlEdit::wertGeaendert, selbst, [selbst, zahl] {
            selbst->m_tippend = true;
            emit selbst->commitData(zahl);
            selbst->m_tippend = false;
        });
        return zahl;
    }
    case Art::MruText: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_liste);
        combo->lineEdit()->setMaxLength(m_laenge);
        return combo;
    }
    case Art::Memo: {
        auto *memo = new MemoEdit(0, parent);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return memo;
    }
    }
    return nullptr;
}

void GridZellEditor::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QVariant wert = index.data(GridRolle::Wert);
    // A text cell opens with its whole text selected, as the view selects a number's
    // (and ZahlEdit keeps it so): typing replaces the value, as in a spreadsheet.
    if (auto *zahl = qobject_cast<ZahlEdit *>(editor)) {
        // A value this editor put there keeps the text it was typed as ("1,").
        if (Dezimal::aus(wert) != zahl->zahl())
            zahl->setWert(wert);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentText(wert.toString());
        combo->lineEdit()->selectAll();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(wert.toString());
        memo->selectAll();
    }
}

void GridZellEditor::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const {
    QVariant neu;
    if (auto *zahl = qobject_cast<ZahlEdit *>(editor)) {
        // A refused text holds the cell's earlier value; it is refused once the cell
        // closes, and the box comes after the close, since it takes the focus.
        if (!m_tippend && !zahl->fehler().isEmpty()) {
            QTimer::singleShot(0, qApp, [fehler = zahl->fehler()] { Meldung_Warnung(fehler); });
            zahl->setWert(zahl->wert());
        }
        neu = zahl->wert();
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QString text = combo->currentText();
        neu = textWert(text);
        if (!text.isEmpty()) {
            m_liste.removeAll(text);
            m_liste.prepend(text);
            while (m_liste.size() > MruHoechstens)
                m_liste.removeLast();
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        neu = textWert(memo->toPlainText());
    }
    // Unchanged values stay out of the cache, so opening a cell edits nothing.
    const QVariant alt = index.data(GridRolle::Wert);
    if (alt.isNull() == neu.isNull() && alt.toString() == neu.toString())
        return;
    model->setData(index, neu, Qt::EditRole);
}

bool GridZellEditor::eventFilter(QObject *editor, QEvent *event) {
    // A refused number keeps its cell open when the focus leaves it (for a click
    // on "Speichern", or the box of a check): a save then finds it and says why.
    if (event->type() == QEvent::FocusOut)
        if (auto *zahl = qobject_cast<ZahlEdit *>(editor); zahl && !zahl->fehler().isEmpty())
            return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        qobject_cast<ZahlEdit *>(editor)) {
        const auto zelle = editor->property(ZelleEigenschaft).value<QPersistentModelIndex>();
        const QVariant vorher = editor->property(VorherEigenschaft);
        const QVariant jetzt = zelle.data(GridRolle::Wert);
        if (zelle.isValid() &&
            (vorher.isNull() != jetzt.isNull() || vorher.toString() != jetzt.toString()))
            const_cast<QAbstractItemModel *>(zelle.model())->setData(zelle, vorher, Qt::EditRole);
        // Nor does the closing editor hold a refusal that a save would find.
        static_cast<ZahlEdit *>(editor)->setWert(vorher);
    }
    return GridDelegate::eventFilter(editor, event);
}
