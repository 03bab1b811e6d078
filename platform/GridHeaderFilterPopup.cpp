#include "platform/GridHeaderFilterPopup.h"

#include "platform/GridView.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int SchluesselRolle = Qt::UserRole + 1;
const QString Leer = QStringLiteral("(Leer)");

QTreeWidgetItem *eintrag(QTreeWidgetItem *eltern, QTreeWidget *liste, const QString &text) {
    auto *item = eltern ? new QTreeWidgetItem(eltern) : new QTreeWidgetItem(liste);
    item->setText(0, text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

} // namespace

GridHeaderFilterPopup::GridHeaderFilterPopup(GridView *view, int spalte)
    : QFrame(view, Qt::Popup), m_view(view), m_spalte(spalte), m_liste(new QTreeWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    m_liste->setHeaderHidden(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(m_liste);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    lay->addWidget(knoepfe);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &GridHeaderFilterPopup::apply);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QWidget::close);

    const GridColumn &s = view->column(spalte);
    const bool datum =
        !s.isLookup() && (s.art == GridSpaltenArt::Datum || s.art == GridSpaltenArt::DatumZeit);
    const QSet<QString> gesetzt = view->proxy()->headerFilter(spalte);
    QHash<QString, QTreeWidgetItem *> knoten;
    const QLocale deutsch(QLocale::German);
    for (const QString &key : view->proxy()->distinctHeaderKeys(spalte)) {
        QTreeWidgetItem *item = nullptr;
        const QDate d = datum ? QDate::fromString(key, Qt::ISODate) : QDate();
        if (d.isValid()) {
            const QString jahr = QString::number(d.year());
            const QString monat = jahr + u'-' + QString::number(d.month());
            if (!knoten.contains(jahr))
                knoten.insert(jahr, eintrag(nullptr, m_liste, jahr));
            if (!knoten.contains(monat))
                knoten.insert(
                    monat, eintrag(knoten[jahr], m_liste, deutsch.standaloneMonthName(d.month())));
            item = eintrag(knoten[monat], m_liste, QString::number(d.day()));
        } else {
            item = eintrag(nullptr, m_liste, key.isEmpty() ? Leer : key);
        }
        item->setFlags(item->flags() & ~Qt::ItemIsAutoTristate);
        item->setData(0, SchluesselRolle, key);
        item->setCheckState(0, gesetzt.contains(key) ? Qt::Checked : Qt::Unchecked);
    }
    resize(220, 280);
}

void GridHeaderFilterPopup::apply() {
    QSet<QString> gewaehlt;
    QList<QTreeWidgetItem *> offen;
    for (int i = 0; i < m_liste->topLevelItemCount(); ++i)
        offen << m_liste->topLevelItem(i);
    while (!offen.isEmpty()) {
        QTreeWidgetItem *item = offen.takeFirst();
        for (int i = 0; i < item->childCount(); ++i)
            offen << item->child(i);
        const QVariant key = item->data(0, SchluesselRolle);
        if (key.isValid() && item->checkState(0) == Qt::Checked)
            gewaehlt.insert(key.toString());
    }
    m_view->setHeaderFilter(m_spalte, gewaehlt);
    close();
}
