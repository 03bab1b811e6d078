#include "platform/Zugang.h"

#include <QAbstractButton>
#include <QAction>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>

namespace {

QString hinweis(const QWidget *control) {
    QString text = control->toolTip().trimmed();
    if (const auto *feld = qobject_cast<const QLineEdit *>(control); feld && text.isEmpty())
        text = feld->placeholderText().trimmed();
    return text;
}

// Buttons with a text and fields with a label (a buddy) are named by Qt
// itself; a combo box's own field goes with the combo box. Other controls
// (combo boxes: their hint may hold data) are left as they are.
bool vonQtBenannt(const QWidget *control) {
    if (const auto *knopf = qobject_cast<const QAbstractButton *>(control))
        return !knopf->text().isEmpty();
    const QWidget *eltern = control->parentWidget();
    if (!qobject_cast<const QLineEdit *>(control) || !eltern ||
        qobject_cast<const QComboBox *>(eltern))
        return true;
    for (const QLabel *label : eltern->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == control && !label->text().isEmpty())
            return true;
    return false;
}

// Runs `folgen` on a watched control whenever its hint changes.
class HinweisFolger : public QObject {
public:
    HinweisFolger(QObject *eltern, void (*folgen)(QWidget *)) : QObject(eltern), m_folgen(folgen) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ToolTipChange)
            if (auto *control = qobject_cast<QWidget *>(watched))
                m_folgen(control);
        return false;
    }

private:
    void (*m_folgen)(QWidget *);
};

void nachHinweisBenennen(QWidget *control) {
    control->setAccessibleName(hinweis(control));
}

void hinweisAlsStatusTipp(QWidget *control) {
    control->setStatusTip(control->toolTip());
}

// An action's tooltip is its text unless it has a hint of its own.
void statusTippFolgen(QAction *aktion) {
    aktion->setStatusTip(aktion->toolTip());
    QObject::connect(aktion, &QAction::changed, aktion, [aktion] {
        if (aktion->statusTip() != aktion->toolTip())
            aktion->setStatusTip(aktion->toolTip());
    });
}

} // namespace

void Zugang_Benennen(QWidget *fenster) {
    auto *folger = new HinweisFolger(fenster, nachHinweisBenennen);
    for (QWidget *control : fenster->findChildren<QWidget *>()) {
        if (!control->accessibleName().isEmpty() || vonQtBenannt(control))
            continue;
        nachHinweisBenennen(control);
        control->installEventFilter(folger);
    }
}

void Hinweise_Zeigen(QWidget *fenster) {
    for (QMenu *menue : fenster->findChildren<QMenu *>())
        menue->setToolTipsVisible(true);
    for (QAction *aktion : fenster->findChildren<QAction *>())
        if (!aktion->isSeparator())
            statusTippFolgen(aktion);
    auto *folger = new HinweisFolger(fenster, hinweisAlsStatusTipp);
    for (QWidget *control : fenster->findChildren<QWidget *>()) {
        if (control->toolTip().isEmpty() || !control->statusTip().isEmpty())
            continue;
        hinweisAlsStatusTipp(control);
        control->installEventFilter(folger);
    }
}

namespace {

// The area as any other container: its child widgets, the tab bar among them,
// and through its viewport the sub-windows.
QAccessibleInterface *mdiFlaeche(const QString &klasse, QObject *objekt) {
    if (klasse == QLatin1String("QMdiArea") && qobject_cast<QMdiArea *>(objekt))
        return new QAccessibleWidget(static_cast<QWidget *>(objekt), QAccessible::Client);
    return nullptr;
}

} // namespace

void Zugang_MdiTabs_Einrichten() {
    QAccessible::installFactory(mdiFlaeche); // installing twice changes nothing
}
