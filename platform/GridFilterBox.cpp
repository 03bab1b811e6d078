/*
 * Builds the filter box's one line of text from the proxy's column filters and header filters, and
 * keeps it current. The constructor wires the clear button and the check box to the view, and each
 * filterChanged from the proxy reruns neu. neu rebuilds the text through beschreibung, matches the
 * check box to the proxy's enabled state and hides the box when the text is empty. beschreibung is
 * static, so the same text can be built for a view without a box. Within each column of
 * filteredColumns, its filter-row condition comes before its header filter.
 */
#include "platform/GridFilterBox.h"

#include "platform/GridView.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QString inHochkomma(const QString &text) {
    return u'\'' + text + u'\'';
}

// A header filter's key as the pop-up lists it.
QString schluesselText(const GridColumn &spalte, const QString &schluessel) {
    // An empty key lists as (Leer) rather than as nothing between the quotes.
    if (schluessel.isEmpty())
        return QStringLiteral("(Leer)");
    const bool datum = !spalte.isLookup() && (spalte.art == GridSpaltenArt::Datum ||
                                              spalte.art == GridSpaltenArt::DatumZeit);
    // Only a plain date column's keys are parsed: an ISO key yyyy-MM-dd shows as dd.MM.yyyy, while
    // a key that does not parse, or any lookup column's key, shows unchanged.
    const QDate d = datum ? QDate::fromString(schluessel, Qt::ISODate) : QDate();
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : schluessel;
}

QString kopfBedingung(const GridView &view, int spalte, const QSet<QString> &schluessel) {
    QStringList werte;
    for (const QString &k : schluessel)
        werte << schluesselText(view.column(spalte), k);
    // Sorted by the shown text with the grid's collator, so the description's order does not
    // depend on the set's hashing.
    std::sort(werte.begin(), werte.end(),
              [](const QString &a, const QString &b) { return gridCollator().compare(a, b) < 0; });
    for (QString &w : werte)
        w = inHochkomma(w);
    const QString name = u'[' + view.column(spalte).shownCaption() + u']';
    // One value reads as [Name] = 'x', several as [Name] ist einer von ('a', 'b').
    if (werte.size() == 1)
        return name + QStringLiteral(" = ") + werte.first();
    return name + QStringLiteral(" ist einer von (") + werte.join(QStringLiteral(", ")) + u')';
}

} // namespace

GridFilterBox::GridFilterBox(GridView *view)
    : QWidget(view), m_view(view), m_leeren(new QToolButton(this)), m_aktiv(new QCheckBox(this)),
      m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("FilterBox"));
    setAccessibleName(QStringLiteral("Filter"));
    setAutoFillBackground(true);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(3, 1, 3, 1);
    m_leeren->setText(QStringLiteral("✕"));
    m_leeren->setAutoRaise(true);
    m_leeren->setToolTip(QStringLiteral("Filter löschen"));
    m_leeren->setAccessibleName(m_leeren->toolTip());
    m_aktiv->setToolTip(QStringLiteral("Filter ein- und ausschalten"));
    m_aktiv->setAccessibleName(QStringLiteral("Filter aktiv"));
    m_aktiv->setChecked(true);
    // A long filter never widens the window: the box shows what fits, the hint all.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_text->setTextFormat(Qt::PlainText);
    lay->addWidget(m_leeren);
    lay->addWidget(m_aktiv);
    lay->addWidget(m_text, 1);
    // The buttons act on the view, not on the box; the box itself changes only when the proxy
    // reports filterChanged.
    connect(m_leeren, &QToolButton::clicked, view, &GridView::clearFilters);
    connect(m_aktiv, &QCheckBox::toggled, view, &GridView::setFilterEnabled);
    connect(view->proxy(), &GridProxy::filterChanged, this, &GridFilterBox::neu);
    // Sets the first text and visibility, so a box made while conditions are already set shows
    // them at once.
    neu();
}

void GridFilterBox::setStil(const GridStil &stil) {
    QPalette farben = m_text->palette();
    // An invalid colour in the style leaves the palette's colour as it is; the same holds for the
    // background below.
    if (stil.text.isValid())
        farben.setColor(QPalette::WindowText, stil.text);
    m_text->setPalette(farben);
    m_text->setFont(stil.schriftUeber(font()));
    if (stil.hintergrund.isValid()) {
        QPalette box = palette();
        box.setColor(QPalette::Window, stil.hintergrund);
        setPalette(box);
    }
}

QString GridFilterBox::beschreibung(const GridView &view) {
    QStringList teile;
    const GridProxy *proxy = view.proxy();
    for (int spalte : proxy->filteredColumns()) {
        // A filter-row condition is described only when its text was read for the column's kind,
        // so a malformed condition adds nothing.
        if (const auto f = proxy->columnFilter(spalte); f && f->wert)
            teile << u'[' + view.column(spalte).shownCaption() + QStringLiteral("] ") +
                         gridFilterOperatorName(f->op) + u' ' + inHochkomma(f->text);
        if (const QSet<QString> schluessel = proxy->headerFilter(spalte); !schluessel.isEmpty())
            teile << kopfBedingung(view, spalte, schluessel);
    }
    // Empty when no column has a condition, which makes neu hide the box.
    return teile.join(QStringLiteral(" und "));
}

QString GridFilterBox::text() const {
    return m_text->text();
}

void GridFilterBox::neu() {
    const QString text = beschreibung(*m_view);
    m_text->setText(text);
    m_text->setToolTip(text);
    // Without the blocker, setChecked would emit toggled and call the view's setFilterEnabled
    // again while the check is only being matched to the proxy.
    const QSignalBlocker sperre(m_aktiv);
    m_aktiv->setChecked(m_view->proxy()->isFilterEnabled());
    // Switching the filter off keeps the box shown, because beschreibung ignores whether the
    // filter is enabled; only removing every condition hides it.
    setVisible(!text.isEmpty());
}
