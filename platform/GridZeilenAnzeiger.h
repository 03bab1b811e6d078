#pragma once
// The row indicator of a grid view: a narrow strip left of the table that
// marks the focused row with a triangle, level with the row, and, when the
// view selects by ticks, holds a tick box for every data and group row.

#include <QWidget>
#include <functional>
#include <optional>

class QTreeView;

class GridZeilenAnzeiger : public QWidget {
    Q_OBJECT
public:
    explicit GridZeilenAnzeiger(QTreeView *tabelle, QWidget *parent = nullptr);

    // Where the mark stands, in the strip's coordinates; empty without a focused row.
    QRect markRect() const;
    // The tick box of a shown row, in the strip's coordinates; empty when the
    // row has none or is scrolled out of sight.
    QRect tickRect(const QModelIndex &zeile) const;
    // A row's tick; rows it answers std::nullopt for get no box. Without a
    // function the strip shows no boxes.
    using TickZustand = std::function<std::optional<Qt::CheckState>(const QModelIndex &)>;
    void setTicks(TickZustand zustand);
    bool hasTicks() const { return bool(m_tick); }
    QSize sizeHint() const override;

signals:
    void tickClicked(const QModelIndex &zeile);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect zeilenRect(const QModelIndex &zeile) const;
    // Where a row's box goes, whatever its tick.
    QRect boxRect(const QModelIndex &zeile) const;

    QTreeView *m_tabelle;
    TickZustand m_tick;
};
