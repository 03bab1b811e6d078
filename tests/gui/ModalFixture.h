#pragma once
// A small editor on the modal base for the editor tests: one mandatory text
// field, optionally a second page and a grid.

#include "core/Data_Lookup.h"
#include "framework/Modal_Form_Basis.h"
#include "platform/Grid.h"
#include "platform/GridView.h"
#include "platform/LayoutItem.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

struct TestEditorArt {
    bool zweiteSeite = false;
    bool mitGitter = false;
    bool statusBar = false;
    TCloseAction schliessen = TCloseAction::caHide;
};

class TestEditor : public TForm_Modal_Basis {
public:
    inline static int erzeugt = 0;
    inline static int zerstoert = 0;

    explicit TestEditor(const TestEditorArt &art = {}, const QString &name = "Form_Test_Modal") {
        ++erzeugt;
        setObjectName(name);
        resize(520, 360);
        Edit_Name = new QLineEdit;
        Edit_Name->setObjectName("Edit_Name");
        li_Name = new LayoutItem("li_Name", "Name", Edit_Name);
        TDM_Lookup::Setze_Pflicht_Look(li_Name->captionLabel(), true);
        Edit_Ort = new QLineEdit;
        li_Ort = new LayoutItem("li_Ort", "Ort", Edit_Ort);
        lg_Main_Basis->layout()->addWidget(li_Name);
        lg_Main_Basis->layout()->addWidget(li_Ort);
        if (art.zweiteSeite)
            PageControl_Basis->addTab(new QWidget, "Zwei");
        if (art.mitGitter) {
            auto *grid = new Grid;
            grid->setObjectName("Grid_Test");
            grid->addView(new GridView)->setObjectName("View_Test_");
            lg_Main_Basis->layout()->addWidget(grid);
        }
        FormRecord_Modal.Status_Bar_ON = art.statusBar;
        FormCreate();
        FormRecord_Modal.CloseAction = art.schliessen;
    }
    ~TestEditor() override { ++zerstoert; }

    void MyAfterShow() override { ++nachAnzeige; }

    QLineEdit *Edit_Name, *Edit_Ort;
    LayoutItem *li_Name, *li_Ort;
    int nachAnzeige = 0;
};

// Replaces the text of a line edit the way a user types it.
inline void tippen(QLineEdit *feld, const QString &text) {
    feld->selectAll();
    QTest::keyClick(feld, Qt::Key_Backspace);
    QTest::keyClicks(feld, text);
}

// Shows the editor and lets its posted after-show step run.
inline void zeigen(TForm_Modal_Basis &editor, int &nachAnzeige) {
    const int vorher = nachAnzeige;
    editor.show();
    QTRY_VERIFY(nachAnzeige > vorher);
}

// Runs `tun` on the modal dialog once exec() has shown it.
template <class F> void imDialog(F tun) {
    QTimer::singleShot(0, [tun] {
        QTRY_VERIFY(qobject_cast<TForm_Modal_Basis *>(QApplication::activeModalWidget()));
        tun(static_cast<TForm_Modal_Basis *>(QApplication::activeModalWidget()));
    });
}
