/*
 * Builds the strip of buttons and the record-position label under a grid view. Buttons are added
 * by number and kept in a map for lookup. The standard buttons replay Home, Page Up, Page Down and
 * End on the view's tree view. Once setView is called, the label refreshes whenever the current
 * record or the proxy's rows change.
 */
#include "platform/GridNavigator.h"

#include "platform/GridView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

GridNavigator::GridNavigator(QWidget *parent) : QWidget(parent) {
    m_leiste = new QHBoxLayout(this);
    m_leiste->setContentsMargins(0, 0, 0, 0);
    m_leiste->setSpacing(2);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("Navigator_Info"));
    m_leiste->addWidget(m_info);
    m_leiste->addStretch(1);
}

QToolButton *GridNavigator::knopfHinzufuegen(int nummer, const QIcon &bild, const QString &text,
                                             const QString &hinweis) {
    auto *knopf = new QToolButton(this);
    knopf->setText(text);
    // The accessible name falls back to the hint and the tooltip falls back to the caption, so an
    // icon-only button still has both.
    knopf->setAccessibleName(text.isEmpty() ? hinweis : text);
    knopf->setToolTip(hinweis.isEmpty() ? text : hinweis);
    if (!bild.isNull()) {
        knopf->setIcon(bild);
        knopf->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                                 : Qt::ToolButtonTextBesideIcon);
    } else {
        knopf->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // Buttons stand left of the info panel, in the order they are added.
    m_leiste->insertWidget(m_leiste->indexOf(m_info), knopf);
    // QMap::insert replaces the entry, so reusing a number makes knopf() return the later button
    // while the earlier one stays in the strip.
    m_knoepfe.insert(nummer, knopf);
    return knopf;
}

void GridNavigator::standardKnoepfeHinzufuegen() {
    const struct {
        int nummer;
        QStyle::StandardPixmap bild;
        const char16_t *hinweis;
        Qt::Key taste;
    } knoepfe[] = {
        {0, QStyle::SP_MediaSkipBackward, u"Anfang", Qt::Key_Home},
        {1, QStyle::SP_MediaSeekBackward, u"Seite zurück", Qt::Key_PageUp},
        {4, QStyle::SP_MediaSeekForward, u"Seite vor", Qt::Key_PageDown},
        {5, QStyle::SP_MediaSkipForward, u"Ende", Qt::Key_End},
    };
    for (const auto &k : knoepfe) {
        QToolButton *knopf = knopfHinzufuegen(k.nummer, style()->standardIcon(k.bild), QString(),
                                              QString::fromUtf16(k.hinweis));
        // A click before setView does nothing. The key is captured by value for each button.
        connect(knopf, &QToolButton::clicked, this, [this, taste = k.taste] {
            if (!m_view)
                return;
            // The table's own keys: group rows and the page height behave as a
            // person knows them from the keyboard. Ticks are the selection, so
            // with them only the focus moves, as with Ctrl.
            QKeyEvent druck(QEvent::KeyPress, taste,
                            m_view->hasSelectionTicks() ? Qt::ControlModifier : Qt::NoModifier);
            // The event goes straight to the tree view, so its own key handling moves the current
            // row.
            QCoreApplication::sendEvent(m_view->treeView(), &druck);
        });
    }
}

void GridNavigator::trennerHinzufuegen(int nummer) {
    // A plain "|" text button, disabled so it never reacts, yet it still takes its number in the
    // map.
    knopfHinzufuegen(nummer, {}, QStringLiteral("|"), {})->setEnabled(false);
}

void GridNavigator::setView(GridView *view) {
    m_view = view;
    // Every change that can move the current record or its position refreshes the label, and it is
    // filled once right away.
    const auto folgen = [this] { infoZeigen(); };
    connect(view, &GridView::currentRecordChanged, this, folgen);
    connect(view->proxy(), &QAbstractItemModel::layoutChanged, this, folgen);
    connect(view->proxy(), &QAbstractItemModel::modelReset, this, folgen);
    connect(view->proxy(), &QAbstractItemModel::rowsInserted, this, folgen);
    connect(view->proxy(), &QAbstractItemModel::rowsRemoved, this, folgen);
    infoZeigen();
}

QString GridNavigator::infoText(const GridView &view) {
    const QList<int> saetze = view.proxy()->records();
    // indexOf yields -1 for a record not among the shown ones, so the text reads "0 von M"; an
    // empty view gives "0 von 0".
    const int position = int(saetze.indexOf(view.currentRecord())) + 1;
    return QStringLiteral("%1 von %2").arg(position).arg(saetze.size());
}

void GridNavigator::infoZeigen() {
    if (m_view)
        m_info->setText(infoText(*m_view));
}
