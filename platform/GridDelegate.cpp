/*
 * Paints each cell from a copy of the style option, adjusting it by row kind, by the view's
 * custom-draw callback and by column kind before the style draws it. Size hints grow for wrapped
 * text when the view wants automatic cell height. Tooltips show only text that a cell without
 * wrapping cuts off.
 */
#include "platform/GridDelegate.h"

#include "platform/GridHeader.h"
#include "platform/GridProxy.h"
#include "platform/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>

GridDelegate::GridDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) {}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The row kind comes from the model's Art role; only data rows map to a column definition, so
    // s stays null for other rows.
    const auto art = GridZeilenArt(index.data(GridRolle::Art).toInt());
    if (m_view->cellAutoHeight())
        opt.features |= QStyleOptionViewItem::WrapText;
    if (art == GridZeilenArt::GruppenFuss) {
        opt.backgroundBrush = opt.palette.brush(QPalette::Window);
        opt.font.setItalic(true);
        opt.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    const GridProxy *proxy = m_view->proxy();
    const int spalte = index.column();
    const bool daten = art == GridZeilenArt::Daten;
    const GridColumn *s = daten ? &proxy->column(spalte) : nullptr;
    if (daten && m_view->customDraw()) {
        // The callback receives the source row, the raw value and the display text, and sets only
        // the colours it wants; unset colours stay invalid and change nothing.
        GridZelle zelle{m_view, spalte, proxy->sourceRow(index), index.data(GridRolle::Wert),
                        opt.text};
        GridCanvas canvas;
        m_view->customDraw()(zelle, canvas);
        if (canvas.brush.isValid())
            opt.backgroundBrush = canvas.brush;
        if (canvas.font.isValid()) {
            opt.palette.setColor(QPalette::Text, canvas.font);
            opt.palette.setColor(QPalette::HighlightedText, canvas.font);
        }
        if (canvas.brush.isValid() && (opt.state & QStyle::State_Selected)) {
            // The painted colour stays visible on the selected row, framed by the highlight.
            opt.state &= ~QStyle::State_Selected;
            // The highlight is filled across the cell, then the rect shrinks by two pixels at top
            // and bottom so the custom background is painted inside it.
            painter->fillRect(opt.rect, opt.palette.brush(QPalette::Highlight));
            opt.rect.adjust(0, 2, 0, -2);
        }
    }
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Boolean columns first draw the cell background without text or indicator. A check box is
    // then drawn centred in the cell, ticked by gridWahr of the value and never with a focus
    // frame.
    if (daten && s->art == GridSpaltenArt::Bool && !s->isLookup()) {
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator; // drawn centred below
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem check = opt;
        check.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect r =
            style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, widget);
        check.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, r.size(), opt.rect);
        check.state =
            (check.state & ~QStyle::State_HasFocus) |
            (gridWahr(index.data(GridRolle::Wert)) ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (!m_view->cellAutoHeight())
        return s;
    // Eight pixels of the column width are left for margins, the same allowance textAbgeschnitten
    // uses.
    const int breite = m_view->header()->sectionSize(index.column()) - 8;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (breite <= 0 || text.isEmpty())
        return s;
    // A very tall box lets the wrapped text take every line it needs; if three lines measure 45
    // pixels, the hint becomes 51 unless the base hint is taller.
    const QRect r =
        option.fontMetrics.boundingRect(QRect(0, 0, breite, 100000), Qt::TextWordWrap, text);
    s.setHeight(std::max(s.height(), r.height() + 6));
    return s;
}

bool GridDelegate::textAbgeschnitten(const QStyleOptionViewItem &option, const QString &text) {
    const int platz = option.rect.width() - 8;
    return !text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > platz;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (!event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!m_view->cellAutoHeight() && textAbgeschnitten(option, text))
        QToolTip::showText(event->globalPos(), text, view);
    else
        QToolTip::hideText();
    // The tooltip event is always consumed, so the base delegate shows no tooltip of its own for
    // cells.
    return true;
}
