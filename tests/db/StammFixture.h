#pragma once
// Master-data windows on a real database: the modules registered, the lookup
// lists loaded, a list window loaded like the main window does, and an editor
// driven while its modal loop runs.

#include "../gui/ModalFixture.h"
#include "../support/MessageRecorder.h"
#include "../support/TestDatabase.h"

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "core/Haupt.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "records/Module.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

namespace stamm {

// A fresh database with the modules and the lookup lists of a started program.
inline QSqlDatabase einrichten(const QString &name, const QTemporaryDir &ordner) {
    QSqlDatabase db = TestDatabase::create(name);
    RLWL.INI = ordner.path() + "/";
    RCode.User_ID = 1;
    Farben_Init();
    delete DM_Lookup;
    DM_Lookup = new TDM_Lookup(qApp);
    Module_Registrieren();
    return db;
}

inline int zahl(const QSqlDatabase &db, const QString &sql) {
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// The list window the main window's button opens, through its first load.
template <class Liste> Liste *oeffnen(TForm_Haupt &haupt, const QString &button) {
    haupt.show();
    haupt.Button(button)->trigger();
    QMdiSubWindow *unter = haupt.MDIManager_Haupt->activeSubWindow();
    auto *liste = unter ? qobject_cast<Liste *>(unter->widget()) : nullptr;
    if (liste && !QTest::qWaitFor([liste] { return liste->Q_Form_Active(); }))
        return nullptr;
    return liste;
}

// A field of every row, in the order the list shows them.
inline QStringList werte(const TForm_Basis_MDI_Grid &w, const QString &feld) {
    QStringList ergebnis;
    const int spalte = w.ds_Form->fieldIndex(feld);
    for (int zeile : w.View_Basis_->proxy()->records())
        ergebnis << w.ds_Form->value(zeile, spalte).toString();
    return ergebnis;
}

// Makes the row whose field holds the value the current one.
inline bool waehlen(TForm_Basis_MDI_Grid &w, const QString &feld, const QString &wert) {
    const int spalte = w.ds_Form->fieldIndex(feld);
    for (int zeile = 0; zeile < w.ds_Form->rowCount(); ++zeile)
        if (w.ds_Form->value(zeile, spalte).toString() == wert)
            return w.View_Basis_->setCurrentRecord(zeile);
    return false;
}

// A double-click on the current row, as the table view reports it.
inline void doppelklick(TForm_Basis_MDI_Grid &w) {
    QTreeView *tabelle = w.View_Basis_->treeView();
    emit tabelle->doubleClicked(tabelle->currentIndex());
}

// Types any text, umlauts too (QTest::keyClicks types ASCII only).
inline void tippen(QWidget *feld, const QString &text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, feld, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs `tun` on the editor that `oeffnen` shows modally; no editor, or one still
// open afterwards (hidden then, which ends its modal loop), counts as a failure.
template <class Editor, class Tun, class Oeffnen> bool imEditor(Oeffnen oeffnen, Tun tun) {
    bool gezeigt = false, offenGeblieben = false;
    imDialog([&](TForm_Modal_Basis *dialog) {
        gezeigt = true;
        tun(static_cast<Editor *>(dialog));
        offenGeblieben = dialog->isVisible();
        dialog->hide();
    });
    oeffnen();
    return gezeigt && !offenGeblieben;
}

// Runs `ausloesen`, which is to open no editor; true when one opened all the
// same (it is closed again, which ends its modal loop).
template <class Ausloesen> bool oeffnetEditor(Ausloesen ausloesen) {
    bool gezeigt = false;
    QTimer schliessen;
    schliessen.setSingleShot(true);
    QObject::connect(&schliessen, &QTimer::timeout, [&gezeigt] {
        if (auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            gezeigt = true;
            editor->hide();
        }
    });
    schliessen.start(0);
    ausloesen();
    return gezeigt;
}

// What every module test holds: its database, its folder and the main window.
class Modul {
public:
    QTemporaryDir ordner;
    QSqlDatabase db;
    std::unique_ptr<TForm_Haupt> haupt;

    bool starten(const QString &name) {
        db = einrichten(name, ordner);
        haupt = std::make_unique<TForm_Haupt>();
        return db.isOpen();
    }
    bool sql(const QString &text) { return TestDatabase::runSql(db, text); }
    // The module's list window through the main window's button, silently loaded.
    template <class Liste> Liste *liste(const QString &button) {
        MessageRecorder stumm;
        return oeffnen<Liste>(*haupt, button);
    }
    bool fensterSchliessen() {
        haupt->MDIManager_Haupt->closeAllSubWindows();
        return QTest::qWaitFor(
            [this] { return haupt->MDIManager_Haupt->subWindowList().isEmpty(); });
    }
    void beenden(const QString &name, tDetailTyp typ) {
        haupt.reset();
        ShowModal_Freigeben(typ);
        if (TestDatabase::available())
            TestDatabase::drop(name);
    }
};

} // namespace stamm
