#include "core/Data_Lookup.h"

#include "core/Global.h"
#include "core/SQL_Utils.h"
#include "platform/DatumEdit.h"
#include "platform/LookupCombo.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

TDM_Lookup *DM_Lookup = nullptr;

namespace {

const char *const PflichtEigenschaft = "merovinPflicht";

QFont tahoma(int pixel, bool fett, bool unterstrichen = false, bool kursiv = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixel);
    f.setBold(fett);
    f.setUnderline(unterstrichen);
    f.setItalic(kursiv);
    return f;
}

const QMap<QString, TGridStil> &stile() {
    static const QColor geld(192, 220, 192); // money green
    static const QColor creme(255, 251, 240);
    static const QMap<QString, TGridStil> tabelle{
        {"stBlueFont", {QColor(), Qt::blue, tahoma(12, true)}},
        {"stRedFont", {QColor(), Qt::red, tahoma(12, true)}},
        {"stGreenFont", {Qt::green, Qt::black, tahoma(12, true)}},
        {"stFeldlime", {Qt::green, Qt::black, tahoma(12, true)}},
        {"stFeldyellow", {Qt::yellow, QColor(), tahoma(12, true)}},
        {"stFeldred", {Qt::red, QColor(), tahoma(12, true)}},
        {"stTableHeader",
         {QApplication::palette().color(QPalette::Highlight).lighter(160), QColor(),
          tahoma(11, true)}},
        {"stTableDetailsHeader", {geld, QColor(0, 0, 128), tahoma(11, true)}},
        {"stTablerow1", {creme, QColor(), QFont()}},
        {"stTableHeaderGridMode", {Qt::red, QColor(), tahoma(11, true)}},
        {"stTablerow2", {Qt::white, QColor(), QFont()}},
        {"stUnderline", {QColor(), QColor(), tahoma(11, false, true)}},
        {"stBlueUnderlineFont", {QColor(), Qt::blue, tahoma(11, false, true)}},
        {"stBlackWhite", {Qt::white, Qt::black, tahoma(11, false)}},
        {"st_AL_Tagebuch_Preview", {geld, QColor(0, 0, 128), tahoma(11, true, false, true)}},
    };
    return tabelle;
}

// Text edits are cream, read-only ones light grey; text in the window text colour.
const QString EditStil =
    QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox[editable=\"true\"] "
                   "{ background-color: rgb(255, 251, 240); color: palette(window-text); }"
                   "QLineEdit[readOnly=\"true\"], QTextEdit[readOnly=\"true\"], "
                   "QPlainTextEdit[readOnly=\"true\"] { background-color: rgb(233, 233, 233); }");

// A style sheet reads a property selector when it polishes the widget only: an edit
// made read-only or editable later would keep the colour of its first state.
class NeuPolieren : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *objekt, QEvent *ereignis) override {
        if (ereignis->type() == QEvent::ReadOnlyChange) {
            auto *w = static_cast<QWidget *>(objekt);
            w->style()->unpolish(w);
            w->style()->polish(w);
            w->update();
        }
        return false;
    }
};

} // namespace

TDM_Lookup::TDM_Lookup(QObject *owner) : TDM_Basis(owner) {
    setObjectName(QStringLiteral("DM_Lookup"));
    Mache_Rep_SQL_LookUp("Rep_MwSt", "Status", "Name",
                         "select status,Name from v_Status where Task = 'MWST' ", {});
    Mache_Rep_SQL_LookUp("Rep_AT_Art", "cStatus", "Name",
                         "select cstatus,Name from v_Status where Task = 'AT_Art' ", {});
    Mache_Rep_SQL_LookUp("Rep_AT_Status", "Status", "Name",
                         "select status,Name from v_Status where Task = 'AT_Status' ", {});
    Mache_Rep_SQL_LookUp("Rep_RE_Status", "Status", "Name",
                         "select status,Name from v_Status where Task = 'RE_Status' ", {});
    Mache_Rep_SQL_LookUp("Rep_RE_Art", "cStatus", "Name",
                         "select cstatus,Name from v_Status where Task = 'RE_Art' ", {});
    Mache_Rep_SQL_LookUp("Rep_ZB", "lfdnr", "AnzeigeName",
                         "select lfdnr ,AnzeigeName from Zahlungsbedingung ", {});
    Mache_Rep_SQL_LookUp("Rep_Land", "iso", "Name", "select * from Land order by iso", {});
    Mache_Rep_SQL_LookUp("Rep_User_All", "lfdnr", "Vollname",
                         "select * from Benutzer order by lfdnr", {});
    mTabListe.insert(QStringLiteral("Rep_MRV_Anrede"),
                     LookupListe::ausTexten({"Firma", "Herr", "Frau", "Familie"}));
}

void TDM_Lookup::Mache_Rep_SQL_LookUp(const QString &rep, const QString &schluessel,
                                      const QString &name, const QString &sql,
                                      const QString &orderBy) {
    const Abfrage abfrage{schluessel, name, sql + u' ' + orderBy};
    m_abfragen.insert(rep, abfrage);
    Lesen(rep, abfrage);
}

void TDM_Lookup::Lesen(const QString &rep, const Abfrage &abfrage) {
    QList<LookupEintrag> eintraege;
    QSqlQuery query = SQL_Neue_Abfrage();
    // Read once from the start: a scrollable result's record asks the server for
    // each column's table name, one statement per table, which no list needs.
    query.setForwardOnly(true);
    if (SQL_Ausfuehren(query, abfrage.sql)) {
        const QSqlRecord satz = query.record();
        const int k = satz.indexOf(abfrage.schluessel);
        const int n = satz.indexOf(abfrage.name);
        while (k >= 0 && n >= 0 && query.next())
            eintraege << LookupEintrag{query.value(k), query.value(n).toString()};
    }
    // The fixed order is by the shown text, whatever the statement orders;
    // a fixed list keeps its given order.
    mTabListe.insert(rep, LookupListe(eintraege));
}

void TDM_Lookup::Neu_Lesen(const QString &name) {
    const auto it = m_abfragen.constFind(name);
    if (it == m_abfragen.constEnd())
        return;
    Lesen(name, *it);
    emit Neu_Gelesen(name);
}

void TDM_Lookup::Binden(LookupCombo *combo, const QString &name) {
    combo->setListe(Rep(name));
    connect(this, &TDM_Lookup::Neu_Gelesen, combo, [this, combo, name](const QString &gelesen) {
        if (gelesen == name)
            combo->setListe(Rep(name));
    });
}

const LookupListe &TDM_Lookup::Rep(const QString &name) const {
    static const LookupListe leer;
    const auto it = mTabListe.constFind(name);
    return it == mTabListe.constEnd() ? leer : *it;
}

QIcon TDM_Lookup::ImageList_Basis(int index) {
    // The pictures live in this static library; their resource needs an explicit start.
    static const bool geladen = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(geladen);
    // Each picture read once: every window asks for its own again, and a shared
    // icon keeps the pixmaps it has drawn. Released with the application, while
    // pixmaps can still be freed.
    static QHash<int, QIcon> gelesen;
    if (const auto it = gelesen.constFind(index); it != gelesen.constEnd())
        return *it;
    const QString pfad = QStringLiteral(":/icons/%1.png").arg(index);
    if (index < 0 || index >= ImageList_Anzahl || !QFile::exists(pfad)) {
        qWarning("ImageList_Basis: no picture %d", index);
        return QIcon();
    }
    if (gelesen.isEmpty())
        qAddPostRoutine([] { gelesen.clear(); });
    return *gelesen.insert(index, QIcon(pfad));
}

const TGridStil &TDM_Lookup::StyleRepository_Grid(const QString &name) {
    static const TGridStil leer;
    const auto it = stile().constFind(name);
    return it == stile().constEnd() ? leer : *it;
}

void TDM_Lookup::Setze_Pflicht_Look(QWidget *caption, bool pflicht) {
    caption->setProperty(PflichtEigenschaft, pflicht);
    // An optional caption takes the window's font again.
    caption->setFont(pflicht ? tahoma(11, true, true) : QFont());
}

bool TDM_Lookup::Ist_Pflicht_Look(const QWidget *caption) {
    return caption->property(PflichtEigenschaft).toBool();
}

void TDM_Lookup::Setze_Hausfarben(QWidget *form) {
    // Each edit gets the sheet of its own, and each list's viewport for the cell
    // editors it makes later: on the form, the sheet would re-polish every widget
    // and paint every one through itself. An edit's own sheet stays; the edits
    // inside another (a spin box's or combo's line) follow their parent's.
    const auto istEdit = [](const QWidget *w) {
        return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
               qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
               qobject_cast<const QAbstractSpinBox *>(w);
    };
    const auto eingebettet = [&](const QWidget *w) {
        for (const QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
            if (istEdit(p))
                return true;
        return false;
    };
    for (QWidget *w : form->findChildren<QWidget *>()) {
        QWidget *ziel = w;
        if (const auto *liste = qobject_cast<QAbstractItemView *>(w))
            ziel = liste->viewport();
        else if (!istEdit(w))
            continue;
        if (!ziel->styleSheet().isEmpty() || eingebettet(ziel))
            continue;
        ziel->setStyleSheet(EditStil);
        if (ziel == w) {
            static NeuPolieren *const neuPolieren = new NeuPolieren(qApp);
            w->installEventFilter(neuPolieren);
        }
    }
}

void TDM_Lookup::SetzeKomponentenGrundeinstellung(QWidget *form) {
    Setze_Hausfarben(form);
    for (QToolBar *leiste : form->findChildren<QToolBar *>()) {
        leiste->setMovable(false);
        leiste->setFloatable(false);
        leiste->setAllowedAreas(Qt::TopToolBarArea);
    }
    for (QDockWidget *dock : form->findChildren<QDockWidget *>())
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    for (QAbstractItemView *gitter : form->findChildren<QAbstractItemView *>()) {
        if (qobject_cast<QComboBox *>(gitter->parentWidget()))
            continue; // a combo's own list
        gitter->setTabKeyNavigation(true);
    }
    for (DatumEdit *datum : form->findChildren<DatumEdit *>())
        if (datum->property("Tag").toInt() != -1)
            datum->Grundeinstellung();
}
