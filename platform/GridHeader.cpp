/*
 * Extends the horizontal header with an optional filter row of editors under the captions and
 * optional filter buttons drawn inside each caption. The caption keeps QHeaderView's own height,
 * captionHeight; sizeHint adds one line for the filter row, and paintSection draws only into the
 * caption part. Editors are made per logical section and placed again on every resize, move or
 * geometry change; editor l always belongs to section l. Edits, operator clicks and filter button
 * presses leave as signals carrying the logical index, and the header keeps only the active marks.
 */
#include "platform/GridHeader.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr int KnopfBreite = 14;
}

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QHeaderView::sectionResized, this, &GridHeader::layoutEditors);
    connect(this, &QHeaderView::sectionMoved, this, &GridHeader::layoutEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &GridHeader::layoutEditors);
    // New sections get editors only while the row is shown; turning the row on later makes the
    // missing ones.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        if (m_filterZeile)
            editorenAnlegen();
    });
}

int GridHeader::captionHeight() const {
    // QHeaderView's own hint, so it excludes the line that sizeHint adds for the filter row.
    return QHeaderView::sizeHint().height();
}

QSize GridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (m_filterZeile)
        s.setHeight(s.height() + fontMetrics().height() + 10);
    return s;
}

void GridHeader::setFilterRowVisible(bool ja) {
    if (ja == m_filterZeile)
        return;
    m_filterZeile = ja;
    // Editors are made before the loop so that it shows all of them; turning the row off only
    // hides them and keeps their text.
    if (ja)
        editorenAnlegen();
    for (const Editor &e : std::as_const(m_editoren))
        e.rahmen->setVisible(ja);
    // The parent lays out by the header's hint, so it has to recompute when the header's height
    // changes.
    updateGeometry();
    if (auto *p = parentWidget())
        p->updateGeometry();
    layoutEditors();
}

void GridHeader::setFilterButtonsVisible(bool ja) {
    m_knoepfe = ja;
    viewport()->update();
}

void GridHeader::setFilterActive(int logisch, bool aktiv) {
    // Grows for any logical index; entries never set count as inactive.
    if (m_aktiv.size() <= logisch)
        m_aktiv.resize(logisch + 1);
    m_aktiv[logisch] = aktiv;
    viewport()->update();
}

void GridHeader::editorenAnlegen() {
    // Makes only the missing editors, so existing ones keep their text; each lambda captures its
    // editor's logical section.
    while (m_editoren.size() < count()) {
        const int logisch = int(m_editoren.size());
        Editor e;
        // Children of the viewport, so their geometry uses the same coordinates as
        // sectionViewportPosition.
        e.rahmen = new QWidget(viewport());
        auto *lay = new QHBoxLayout(e.rahmen);
        lay->setContentsMargins(1, 1, 1, 1);
        lay->setSpacing(0);
        e.op = new QToolButton(e.rahmen);
        e.op->setAutoRaise(true);
        e.op->setFixedWidth(18);
        e.op->setToolTip(QStringLiteral("Vergleichsoperator wählen"));
        e.edit = new QLineEdit(e.rahmen);
        e.edit->setFrame(false);
        lay->addWidget(e.op);
        lay->addWidget(e.edit);
        connect(e.edit, &QLineEdit::textEdited, this,
                [this, logisch] { emit filterEdited(logisch); });
        connect(e.edit, &QLineEdit::returnPressed, this,
                [this, logisch] { emit filterEdited(logisch); });
        connect(e.op, &QToolButton::clicked, this,
                [this, logisch] { emit operatorRequested(logisch); });
        e.rahmen->setVisible(m_filterZeile);
        m_editoren.push_back(e);
    }
    layoutEditors();
}

void GridHeader::layoutEditors() {
    if (!m_filterZeile)
        return;
    const int oben = captionHeight();
    // The editors fill the height below the captions, the part that sizeHint added.
    const int hoehe = viewport()->height() - oben;
    for (int l = 0; l < m_editoren.size(); ++l) {
        const Editor &e = m_editoren[l];
        // After sections are removed, editors can outnumber them; those editors and the editors of
        // hidden sections are hidden, not deleted.
        if (l >= count() || isSectionHidden(l)) {
            e.rahmen->hide();
            continue;
        }
        e.rahmen->setGeometry(sectionViewportPosition(l), oben, sectionSize(l), hoehe);
        e.rahmen->show();
    }
}

QLineEdit *GridHeader::filterEdit(int logisch) const {
    return logisch >= 0 && logisch < m_editoren.size() ? m_editoren[logisch].edit : nullptr;
}

QToolButton *GridHeader::operatorButton(int logisch) const {
    return logisch >= 0 && logisch < m_editoren.size() ? m_editoren[logisch].op : nullptr;
}

QRect GridHeader::filterButtonRect(int logisch) const {
    if (!m_knoepfe || logisch < 0 || logisch >= count() || isSectionHidden(logisch))
        return {};
    // The button sits 2 pixels in from the section's right edge: a section at x 100 with width 80
    // gets a 14-pixel button from x 164.
    const int x = sectionViewportPosition(logisch) + sectionSize(logisch) - KnopfBreite - 2;
    return QRect(x, 2, KnopfBreite, captionHeight() - 4);
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    // The caption is drawn only in the top part, so the filter row's editors cover the rest.
    QRect oben = rect;
    oben.setHeight(captionHeight());
    painter->save();
    QHeaderView::paintSection(painter, oben, logicalIndex);
    painter->restore();
    if (m_knoepfe) {
        const QRect knopf = filterButtonRect(logicalIndex);
        // An active section draws its arrow bold in a fixed blue; sections past the end of m_aktiv
        // count as inactive.
        const bool aktiv = logicalIndex < m_aktiv.size() && m_aktiv[logicalIndex];
        painter->save();
        painter->setPen(aktiv ? QColor(0, 90, 200) : palette().color(QPalette::ButtonText));
        QFont f = painter->font();
        f.setBold(aktiv);
        painter->setFont(f);
        painter->drawText(knopf, Qt::AlignCenter, QStringLiteral("▾"));
        painter->restore();
    }
}

void GridHeader::mousePressEvent(QMouseEvent *event) {
    if (m_knoepfe && event->button() == Qt::LeftButton) {
        const int logisch = logicalIndexAt(event->position().toPoint());
        // A press on the button is handled here and not passed on, so QHeaderView does not also
        // treat it as a click or the start of a move; past the last section logicalIndexAt gives
        // -1, whose rectangle is empty.
        if (filterButtonRect(logisch).contains(event->position().toPoint())) {
            emit filterButtonClicked(logisch);
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::resizeEvent(QResizeEvent *event) {
    QHeaderView::resizeEvent(event);
    // After the base class resizes, the viewport's height has changed, so the editors' height is
    // computed again.
    layoutEditors();
}
