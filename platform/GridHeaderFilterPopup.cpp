/*
 * Shows a pop-up list of one grid column's distinct values to tick and hands the ticked ones to
 * the view as its header filter. The constructor fills a tree from the proxy's distinct keys and
 * the column's current header filter. For a date column it puts the relative periods on top and
 * files each date under year and month nodes. OK runs apply, which walks the tree, turns ticked
 * periods into the column's matching dates as of today, passes the key set to the view and closes;
 * Cancel only closes.
 */
#include "platform/GridHeaderFilterPopup.h"

#include "platform/GridView.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data roles: a value's key, and a period's index in relativePeriods(). Year and month nodes
// carry neither, so apply never takes them as keys themselves.
constexpr int SchluesselRolle = Qt::UserRole + 1;
constexpr int ZeitraumRolle = Qt::UserRole + 2;
const QString Leer = QStringLiteral("(Leer)");

// Creates a checkable, unticked item under `eltern`, or at the top of `liste` when `eltern` is
// null. Auto-tristate lets a year or month node show the state of its days.
QTreeWidgetItem *eintrag(QTreeWidgetItem *eltern, QTreeWidget *liste, const QString &text) {
    auto *item = eltern ? new QTreeWidgetItem(eltern) : new QTreeWidgetItem(liste);
    item->setText(0, text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

} // namespace

const QStringList &GridHeaderFilterPopup::relativePeriods() {
    static const QStringList namen{
        QStringLiteral("Heute"),        QStringLiteral("Gestern"),
        QStringLiteral("Diese Woche"),  QStringLiteral("Letzte Woche"),
        QStringLiteral("Dieser Monat"), QStringLiteral("Letzter Monat"),
        QStringLiteral("Dieses Jahr"),  QStringLiteral("Letztes Jahr"),
    };
    return namen;
}

std::pair<QDate, QDate> GridHeaderFilterPopup::periodRange(int i, const QDate &heute) {
    // dayOfWeek counts Monday as 1, so a Thursday (4) steps back 3 days to its Monday.
    const QDate montag = heute.addDays(1 - heute.dayOfWeek());
    const QDate monat(heute.year(), heute.month(), 1);
    const QDate jahr(heute.year(), 1, 1);
    switch (i) {
    case 0:
        return {heute, heute};
    case 1:
        return {heute.addDays(-1), heute.addDays(-1)};
    case 2:
        return {montag, montag.addDays(6)};
    case 3:
        return {montag.addDays(-7), montag.addDays(-1)};
    case 4:
        return {monat, monat.addMonths(1).addDays(-1)};
    case 5:
        return {monat.addMonths(-1), monat.addDays(-1)};
    case 6:
        return {jahr, jahr.addYears(1).addDays(-1)};
    case 7:
        return {jahr.addYears(-1), jahr.addDays(-1)};
    default:
        return {};
    }
}

GridHeaderFilterPopup::GridHeaderFilterPopup(GridView *view, int spalte)
    : QFrame(view, Qt::Popup), m_view(view), m_spalte(spalte), m_liste(new QTreeWidget(this)) {
    // The pop-up deletes itself once it is closed, whether by OK, by Cancel or by a click outside
    // it.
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
    // Periods come first as keyless top-level items; they have no children, so auto-tristate is
    // taken off them.
    if (datum)
        for (int i = 0; i < relativePeriods().size(); ++i) {
            QTreeWidgetItem *zeitraum = eintrag(nullptr, m_liste, relativePeriods()[i]);
            zeitraum->setFlags(zeitraum->flags() & ~Qt::ItemIsAutoTristate);
            zeitraum->setData(0, ZeitraumRolle, i);
        }
    for (const QString &key : view->proxy()->distinctHeaderKeys(spalte)) {
        QTreeWidgetItem *item = nullptr;
        // A key that parses as an ISO date goes into the tree. Any other key, and every key of a
        // non-date column, stays a flat top-level item.
        const QDate d = datum ? QDate::fromString(key, Qt::ISODate) : QDate();
        if (d.isValid()) {
            const QString jahr = QString::number(d.year());
            const QString monat = jahr + u'-' + QString::number(d.month());
            // Year and month nodes are made for the first date that needs them. They are looked up
            // by the year number, and by the year and the unpadded month number joined with a
            // hyphen.
            if (!knoten.contains(jahr))
                knoten.insert(jahr, eintrag(nullptr, m_liste, jahr));
            if (!knoten.contains(monat))
                knoten.insert(
                    monat, eintrag(knoten[jahr], m_liste, deutsch.standaloneMonthName(d.month())));
            item = eintrag(knoten[monat], m_liste, QString::number(d.day()));
        } else {
            // An empty key is shown as the placeholder text but still carries the empty key.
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
    QList<std::pair<QDate, QDate>> zeitraeume;
    const QDate heute = QDate::currentDate();
    QList<QTreeWidgetItem *> offen;
    for (int i = 0; i < m_liste->topLevelItemCount(); ++i)
        offen << m_liste->topLevelItem(i);
    // Breadth-first over every item, so days under collapsed years and months are reached too.
    while (!offen.isEmpty()) {
        QTreeWidgetItem *item = offen.takeFirst();
        for (int i = 0; i < item->childCount(); ++i)
            offen << item->child(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        // Only ticked items with a key or a period count. A ticked year adds its days because
        // auto-tristate ticks its children along with it.
        if (const QVariant key = item->data(0, SchluesselRolle); key.isValid())
            gewaehlt.insert(key.toString());
        if (const QVariant i = item->data(0, ZeitraumRolle); i.isValid())
            zeitraeume << periodRange(i.toInt(), heute);
    }
    // A period stands for the days of the column that fall into it today.
    if (!zeitraeume.isEmpty())
        for (const QString &key : m_view->proxy()->distinctHeaderKeys(m_spalte)) {
            // Periods are resolved here against today and the column's current keys, so only the
            // resulting dates reach the view, not the period itself.
            const QDate d = QDate::fromString(key, Qt::ISODate);
            for (const auto &[von, bis] : std::as_const(zeitraeume))
                if (d.isValid() && d >= von && d <= bis)
                    gewaehlt.insert(key);
        }
    m_view->setHeaderFilter(m_spalte, gewaehlt);
    close();
}
