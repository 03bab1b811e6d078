// The list-window frame without a database: layout files at first opening, at
// closing and on reset through the main window, dock panels kept hidden, the
// background picture of the main window, the icon and the grid bar.

#include "../support/MessageRecorder.h"

#include "core/Data_Lookup.h"
#include "core/Global.h"
#include "core/Haupt.h"
#include "framework/Form_MDI_Basis_Grid.h"
#include "platform/GridFilterBox.h"
#include "platform/GridNavigator.h"
#include "platform/GridProxy.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"
#include "platform/GridZeilenAnzeiger.h"
#include "platform/IniDatei.h"
#include "platform/LayoutItem.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// Construction options for ProbeListe. The defaults give icon index 2, the custom grid bar on and
// dock-panel Tag 0. Tests change a single field with designated initializers, as in {.dockTag =
// -1} or {.barOff = true}.
struct Bauart {
    int icon = 2;
    bool barOff = false;
    int dockTag = 0;
};

// Test list window with the form name "Form_Probe". The test class builds its layout file paths
// from that name: Form_Probe.ini for the user and Form_Probe_Standard.ini for the standard.
class ProbeListe : public TForm_Basis_MDI_Grid {
    Q_OBJECT
public:
    // Icon index, bar switch, dock Tag and the two columns are all set before FormCreate() is
    // called, so that call finds them in place.
    explicit ProbeListe(Bauart art = {}) : TForm_Basis_MDI_Grid("Form_Probe", nullptr) {
        FormRecord.IconIndex = art.icon;
        FormRecord.CustomGridBar_Off = art.barOff;
        DockPanel_Basis_Left_1->setProperty("Tag", art.dockTag);
        // Keeps the column index that addColumn returns. Tests use it to hide or show the name
        // column, to find a row's cell for clicks, and to group by name.
        name = View_Basis_->addColumn({.name = "View_Basis_Name", .fieldName = "name"});
        View_Basis_->addColumn({.name = "View_Basis_Ort", .fieldName = "ort"});
        FormCreate();
    }
    // Reads nothing; every test puts its rows in with ds_Form->setRows instead.
    void datenlesen() override {}
    // Applies a list's own settings: single selection, search field, footer, no filter row and no
    // navigator buttons, plus two more columns and two filter captions. Only navigatorOhneKnoepfe
    // and definitionshilfen call it, and they check exactly these effects.
    void definieren() {
        Ansicht_Setzen({.Einzelauswahl = true,
                        .Suchfeld = true,
                        .Filterzeile = false,
                        .Fusszeile = true,
                        .Navigatorknoepfe = false});
        // Both columns carry the caption "Rabatt" and differ only in alternateCaption.
        // definitionshilfen expects the column chooser to list "Rabatt Satz" and "Rabatt Wert",
        // and expects a header picture on the first one.
        Spalten_Setzen({{{.name = "View_Basis_Satz",
                          .fieldName = "satz",
                          .caption = "Rabatt",
                          .alternateCaption = "Rabatt Satz"},
                         16},
                        {{.name = "View_Basis_Wert",
                          .fieldName = "wert",
                          .caption = "Rabatt",
                          .alternateCaption = "Rabatt Wert"}}});
        // The two calls differ in their trailing arguments. definitionshilfen expects filter 2 to
        // get the accessible name "Projekt", the tooltip "Bauvorhaben", a visible picture and its
        // caption left of the edit. Filter 3 keeps its caption above the edit.
        Filter_Beschriften(li_Filtertext_2, "Projekt", 2, "Bauvorhaben", true);
        Filter_Beschriften(li_FilterText_3, "Kunde", 2);
    }
    // Set once in the constructor from addColumn and never changed afterwards.
    int name;
};

// Forty people in three towns: Bonn, Köln and Ulm in turn.
QVector<QVector<QVariant>> vierzigZeilen() {
    // The towns repeat with i % 3. Bonn gets i = 0, 3, …, 39, which is 14 rows; that is the count
    // the "gefiltert" row expects.
    const QStringList orte{"Bonn", "Köln", "Ulm"};
    QVector<QVector<QVariant>> zeilen;
    // The names are zero-padded to two digits, so "Name 00" to "Name 39" sort as text in the same
    // order as i. In the Ulm group (i = 2, 5, …, 38) the last record is "Name 38".
    for (int i = 0; i < 40; ++i)
        zeilen.push_back({QString("Name %1").arg(i, 2, 10, QChar('0')), orte[i % 3]});
    return zeilen;
}

// Returns a button only when its tooltip and its accessible name both equal the hint and it is
// visible. Hidden buttons therefore give nullptr, which navigatorOhneKnoepfe relies on.
QToolButton *navigatorKnopf(const ProbeListe &w, const QString &hinweis) {
    for (QToolButton *knopf : w.Navigator_Basis->findChildren<QToolButton *>())
        if (knopf->toolTip() == hinweis && knopf->accessibleName() == hinweis && knopf->isVisible())
            return knopf;
    return nullptr;
}

// The window on screen with the rows given.
void zeigenMit(ProbeListe &w, int hoehe, const QVector<QVector<QVariant>> &zeilen) {
    // The height decides how many rows are in sight, and page steps depend on that. The window is
    // exposed before the rows arrive.
    w.resize(700, hoehe);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ds_Form->setRows({"name", "ort"}, zeilen);
}

// Clicks a row's tick box, as a person does with the mouse.
void tickKlicken(ProbeListe &w, int zeile, Qt::KeyboardModifiers tasten = {}) {
    // The ticks are drawn by the GridZeilenAnzeiger child, so the click goes to that widget at the
    // tick rectangle of the row as it is shown now.
    auto *anzeiger = w.View_Basis_->findChild<GridZeilenAnzeiger *>();
    const QRect box = anzeiger->tickRect(w.View_Basis_->viewRow(zeile));
    // An empty rectangle fails the test and names the row, instead of clicking at some unrelated
    // point.
    QVERIFY2(!box.isEmpty(), qPrintable(QString("row %1 shows no tick box").arg(zeile)));
    QTest::mouseClick(anzeiger, Qt::LeftButton, tasten, box.center());
}

// Clicks the middle of the row's name cell in the tree view's viewport, away from the tick box, so
// only the modifier keys decide what the click selects.
void zeileKlicken(ProbeListe &w, int zeile, Qt::KeyboardModifiers tasten = {}) {
    QTreeView *baum = w.View_Basis_->treeView();
    const QRect platz = baum->visualRect(w.View_Basis_->viewRow(zeile).siblingAtColumn(w.name));
    QTest::mouseClick(baum->viewport(), Qt::LeftButton, tasten, platz.center());
}

// A file that cannot be opened reads as "<fehlt>". Checks with contains() then fail, and a
// comparison of the trimmed text with an empty string also fails, instead of passing by accident.
QString inhalt(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<fehlt>");
}

} // namespace

// Every test points RLWL.INI at the same temporary directory. QtTest calls init() before each test
// function and before each data row, so every run starts without layout files.
class TestListBasis : public QObject {
    Q_OBJECT
    QTemporaryDir m_ordner;
    // Per-user layout file of ProbeListe. It is written when the window closes and emptied by a
    // form reset through the main window.
    QString user() const { return RLWL.INI + "Form_Probe.ini"; }
    // Standard layout file. ersteOeffnungUndSchliessen expects it to hold the view's layout after
    // the first opening.
    QString standard() const { return RLWL.INI + "Form_Probe_Standard.ini"; }

private slots:

    void init() {
        // The trailing slash is needed because user() and standard() add the file name directly to
        // this path.
        RLWL.INI = m_ordner.path() + "/";
        QFile::remove(user());
        // Deleting both files makes each window in the test a first opening unless the test itself
        // wrote a file earlier.
        QFile::remove(standard());
    }

    // A masked quick filter shows its error picture while the typed value does
    // not fit; the field can be left with it; an unmasked one has none.
    void maskenFehlerbild_data() {
        // art is the mask kind handed to SetzteSchnellFilter; 'T' is the kind the test expects to
        // have no error picture. text is what the field holds after typing, and fehler is whether
        // the error picture shows.
        QTest::addColumn<QChar>("art");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fehler");
        QTest::newRow("date, half typed") << QChar('D') << "17/1"
                                          << "17/1" << true;
        QTest::newRow("date, whole") << QChar('D') << "17/12/26"
                                     << "17/12/26" << false;
        QTest::newRow("date, four-digit year") << QChar('D') << "1/2/2026"
                                               << "1/2/2026" << false;
        // Typing "1/13" leaves "1/1": the final 3 is refused because it would make month 13, and
        // the half date still does not fit the mask.
        QTest::newRow("date, month 13 not taken") << QChar('D') << "1/13"
                                                  << "1/1" << true;
        QTest::newRow("digits") << QChar('N') << "4711"
                                << "4711" << false;
        // From "47a" the letter is refused, so "47" remains, and it fits.
        QTest::newRow("digits, letters not taken") << QChar('N') << "47a"
                                                   << "47" << false;
        QTest::newRow("no mask") << QChar('T') << "17/1"
                                 << "17/1" << false;
    }
    void maskenFehlerbild() {
        QFETCH(QChar, art);
        QFETCH(QString, getippt);
        QFETCH(QString, text);
        QFETCH(bool, fehler);
        ProbeListe w;
        // The field's mask comes only from art; every other argument is the same for all rows.
        w.SetzteSchnellFilter(w.FilterText_1, "and nr = ~V~", {}, art, 0);
        // The layout items that hold the filter fields are shown explicitly so the edit is visible
        // and can take focus.
        w.li_FilterText_1_Basis->show();
        w.li_Filtertext_2->show();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The error picture is any action on the field other than its clear button. It is nullptr
        // when no such action exists, and for 'T' the test expects exactly that.
        const auto fehlerBild = [&w]() -> QAction * {
            for (QAction *a : w.FilterText_1->actions())
                if (a != w.Filter_LeerenKnopf(w.FilterText_1))
                    return a;
            return nullptr;
        };
        QCOMPARE(fehlerBild() != nullptr, art != u'T');
        w.FilterText_1->setFocus();
        QTest::keyClicks(w.FilterText_1, getippt);
        QCOMPARE(w.FilterText_1->text(), text);
        // Only a field with an error picture is checked for it. The picture's visibility must
        // match fehler, and it must always carry a tooltip.
        if (fehlerBild()) {
            QCOMPARE(fehlerBild()->isVisible(), fehler);
            QVERIFY(!fehlerBild()->toolTip().isEmpty());
        }
        // Tab must leave the field even while its text does not fit, and leaving must not change
        // the text.
        QTest::keyClick(w.FilterText_1, Qt::Key_Tab);
        QVERIFY(!w.FilterText_1->hasFocus());
        QCOMPARE(w.FilterText_1->text(), text);
        w.FilterText_1->clear();
        if (fehlerBild())
            QVERIFY(!fehlerBild()->isVisible()); // an empty field fits
    }

    // Like the modal base, a list window keeps the sizes of its layout items,
    // controls and groups, and the layout file gives them back.
    void layoutTeileInDerDatei() {
        {
            // Waiting until FormNeu turns false makes the close come after the after-show step, so
            // the closing window writes a complete user layout.
            ProbeListe w;
            w.resize(800, 500);
            w.show();
            QTRY_VERIFY(!w.FormRecord.FormNeu);
            w.close();
        }
        const QString text = inhalt(user());
        // Each layout item, control and group needs its own section in the file with a positive
        // Width.
        for (const char *teil : {"lc_BasisForm", "lc_BasisFilter", "lg_TreeList", "li_VorFilter_1",
                                 "li_FilterText_1_Basis", "li_Filtertext_2", "li_FilterText_3"}) {
            QVERIFY2(text.contains(QString("[%1]").arg(teil)), teil);
            QVERIFY2(IniDatei(user()).readInteger(teil, "Width", 0) > 0, teil);
        }
        // updateFile writes the changed values to disk. The next window must then read back a size
        // of 123 by 45 for li_FilterText_3.
        IniDatei datei(user());
        datei.writeInteger("li_FilterText_3", "Width", 123);
        datei.writeInteger("li_FilterText_3", "Height", 45);
        datei.updateFile();
        ProbeListe w;
        w.show();
        QTRY_VERIFY(!w.FormRecord.FormNeu);
        QCOMPARE(w.li_FilterText_3->size(), QSize(123, 45)); // hidden: no layout overrides it
    }

    // The place holder at the right edge is hidden from the creation on.
    void platzhalterRechts() {
        ProbeListe w;
        w.resize(800, 500);
        w.show();
        QTRY_VERIFY(!w.FormRecord.FormNeu);
        // The place holder must be hidden as soon as the window is shown, while keeping a width of
        // 48.
        QVERIFY(w.DockSite_PlaceHolder->isHidden());
        QCOMPARE(w.DockSite_PlaceHolder->width(), 48);
        w.DockSite_PlaceHolder->show();
        // QTRY is used because showing the place holder only moves it once the layout has run. Its
        // right edge must then touch the window's last pixel column.
        QTRY_COMPARE(w.DockSite_PlaceHolder->geometry().right(), w.width() - 1);
    }

    void ersteOeffnungUndSchliessen() {
        ProbeListe w;
        w.show();
        // FormNeu is still true right after show(). It only turns false once the posted step has
        // run.
        QVERIFY(w.FormRecord.FormNeu);
        QTRY_VERIFY(!w.FormRecord.FormNeu); // the posted after-show step ran
        QVERIFY(inhalt(standard()).contains("View_Basis_"));
        QVERIFY(!inhalt(user()).contains("View_Basis_")); // read as empty
        QVERIFY(w.View_Basis_->isColumnVisible(w.name));
        w.close();
        // Closing writes the dock panel layout into the user file.
        QVERIFY(inhalt(user()).contains("DockPanlesLayout"));
        // A second close finds the files released and changes nothing.
        QFile::remove(user());
        w.close();
        QVERIFY(!QFile::exists(user()));
    }

    // The first block hides the name column and saves that in the user layout. The main window
    // must then open the module with this layout.
    void resetUeberHauptfenster() {
        {
            ProbeListe w;
            w.show();
            QTRY_VERIFY(!w.FormRecord.FormNeu);
            w.View_Basis_->setColumnVisible(w.name, false);
            w.close();
        }
        // Registers a factory so the main window's button "Button_Kunden" opens a ProbeListe named
        // "Form_Probe", which is the same layout files as above.
        TForm_Haupt::Modul_Setzen("Button_Kunden", "Form_Probe", [] { return new ProbeListe; });
        TForm_Haupt haupt;
        haupt.show();
        haupt.Button_Basis_Click("Button_Kunden");
        // The first MDI sub window is the only one, the module just opened.
        auto *w = qobject_cast<ProbeListe *>(haupt.MDIManager_Haupt->subWindowList()[0]->widget());
        QTRY_VERIFY(!w->FormRecord.FormNeu);
        QVERIFY(!w->View_Basis_->isColumnVisible(w->name)); // the user's layout

        MessageRecorder boxen;
        // One prepared "yes" answers the reset question. Exactly one message is expected, so a
        // second question would fail the test.
        boxen.answers = {true};
        haupt.Button_Basis_Direkt_Click("Button_FormularReset");
        QCOMPARE(boxen.messages.size(), 1);
        // After the reset the user file holds nothing but whitespace, and the window shows the
        // design layout again.
        QCOMPARE(inhalt(user()).trimmed(), QString());
        QVERIFY(w->View_Basis_->isColumnVisible(w->name)); // the design again
        w->parentWidget()->close();
        // Closing the sub window writes the user layout again, view included.
        QVERIFY(inhalt(user()).contains("View_Basis_"));
    }

    // Keys the window does not use, in a section of their own, inside the view's
    // section or before any section: the user's layout still applies and the
    // extra keys are kept when the file is written back.
    void vieleFremdeSchluessel_data() {
        QTest::addColumn<QString>("abschnitt");
        // The foreign keys go at the top of the file under their own [Fremd] header.
        QTest::newRow("eigener Abschnitt") << "Fremd";
        // A [View_Basis_] header followed by the keys is inserted before the existing view
        // section, so that section appears twice.
        QTest::newRow("Abschnitt der Ansicht") << "View_Basis_";
        // Without a header the keys stand before any section.
        QTest::newRow("vor jedem Abschnitt") << "";
    }
    void vieleFremdeSchluessel() {
        QFETCH(QString, abschnitt);
        {
            ProbeListe w;
            w.show();
            QTRY_VERIFY(!w.FormRecord.FormNeu);
            w.View_Basis_->setColumnVisible(w.name, false);
            w.close();
        }
        // 100000 lines of the form KeyN=N, which makes the file large. The header line comes first
        // when there is a section name.
        QString fremd = abschnitt.isEmpty() ? QString() : '[' + abschnitt + "]\n";
        for (int i = 0; i < 100000; ++i)
            fremd += QString("Key%1=%1\n").arg(i);
        QString text = inhalt(user());
        const qsizetype kopf = text.indexOf('[' + abschnitt + ']');
        // The Fremd and no-section cases insert at position 0. The view case inserts at the
        // existing [View_Basis_] header.
        text.insert(abschnitt == "Fremd" || abschnitt.isEmpty() ? 0 : kopf, fremd);
        {
            QFile f(user());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
        }

        {
            ProbeListe w;
            w.show();
            QTRY_VERIFY(!w.FormRecord.FormNeu);
            // Despite the extra keys and the doubled section, the saved layout still hides the
            // name column.
            QVERIFY(!w.View_Basis_->isColumnVisible(w.name));
            w.View_Basis_->setColumnVisible(w.name, true);
            w.close();
        }
        // After the write-back, keys that had a section can be read again. The lookup uses
        // "KEY99999" for "Key99999", so reading is expected to ignore letter case. Keys that stood
        // before any section are not written back.
        const IniDatei gelesen(user());
        if (abschnitt.isEmpty())
            QVERIFY(!inhalt(user()).contains("Key0="));
        else
            QCOMPARE(gelesen.readInteger(abschnitt, "KEY99999", -1), 99999);
        ProbeListe w;
        w.show();
        QTRY_VERIFY(!w.FormRecord.FormNeu);
        // The window reads the layout it wrote itself, with the name column shown again.
        QVERIFY(w.View_Basis_->isColumnVisible(w.name)); // the layout written back
    }

    void dockPanelMitTagMinusEinsBleibtVersteckt() {
        {
            ProbeListe w;
            w.show();
            QTRY_VERIFY(!w.FormRecord.FormNeu);
            w.close();
        }
        // The panel's place is saved in the user layout, yet a Tag of -1 must still keep it hidden
        // after loading.
        QVERIFY(inhalt(user()).contains("DockPanel_Basis_Left_1"));
        ProbeListe w({.dockTag = -1});
        w.show();
        QTRY_VERIFY(!w.FormRecord.FormNeu);
        QVERIFY(w.DockPanel_Basis_Left_1->isHidden());
        w.DockPanel_Basis_Left_1->show();
        w.FormReset();
        // FormReset must not show the panel either while its Tag is -1.
        QVERIFY(w.DockPanel_Basis_Left_1->isHidden());
    }

    void filterPanelVerbergenUndZeigen() {
        const auto knopf = [](ProbeListe &w, const char *name) {
            return w.findChild<QToolButton *>(name);
        };
        {
            ProbeListe w;
            w.show();
            QTRY_VERIFY(!w.FormRecord.FormNeu);
            // Leiste_Ausgeblendet, the bar at the window's edge, is only expected while the filter
            // panel is hidden.
            QVERIFY(w.Leiste_Ausgeblendet->isHidden());
            QToolButton *verbergen = knopf(w, "DockPanel_Basis_Left_1_Verbergen");
            QCOMPARE(verbergen->accessibleName(), QString("Ausblenden"));
            verbergen->click();
            QVERIFY(w.DockPanel_Basis_Left_1->isHidden());
            QVERIFY(!w.Leiste_Ausgeblendet->isHidden());
            // The panel's hide button swaps it for a button named "…_Zeigen" labelled "Filter" on
            // that bar.
            QCOMPARE(knopf(w, "DockPanel_Basis_Left_1_Zeigen")->text(), QString("Filter"));
            w.close();
        }
        {
            // Hidden with the layout, and shown again from the window's edge.
            ProbeListe w;
            w.show();
            QTRY_VERIFY(!w.FormRecord.FormNeu);
            // The hidden panel comes from the user layout written by the first block.
            QVERIFY(w.DockPanel_Basis_Left_1->isHidden());
            QVERIFY(!w.Leiste_Ausgeblendet->isHidden());
            knopf(w, "DockPanel_Basis_Left_1_Zeigen")->click();
            QVERIFY(!w.DockPanel_Basis_Left_1->isHidden());
            QVERIFY(w.Leiste_Ausgeblendet->isHidden());
            w.DockPanel_Basis_Left_1->hide();
            // After FormReset the panel is visible again and the edge bar goes away.
            w.FormReset(); // the design shows the panel
            QVERIFY(!w.DockPanel_Basis_Left_1->isHidden());
            QVERIFY(w.Leiste_Ausgeblendet->isHidden());
        }
        // A panel hidden by design (Tag -1) is not offered at the edge.
        ProbeListe w({.dockTag = -1});
        w.show();
        QTRY_VERIFY(!w.FormRecord.FormNeu);
        QVERIFY(w.DockPanel_Basis_Left_1->isHidden());
        // With Tag -1 the panel stays hidden, but nothing offers to show it.
        QVERIFY(w.Leiste_Ausgeblendet->isHidden());
    }

    void selektiertFolgtDenZeilen_data() {
        QTest::addColumn<int>("aenderung");
        QTest::addColumn<QString>("danach");
        // Each row makes the visible rows change in a different way: a filter, a search, grouping,
        // or re-reading with no rows. Each time the selection count must drop to 0.
        QTest::newRow("Filter leert die Liste") << 0 << "Selektiert: 0";
        QTest::newRow("Suche leert die Liste") << 1 << "Selektiert: 0";
        QTest::newRow("Gruppieren") << 2 << "Selektiert: 0";
        QTest::newRow("neu gelesen ohne Zeilen") << 3 << "Selektiert: 0";
    }
    void selektiertFolgtDenZeilen() {
        QFETCH(int, aenderung);
        QFETCH(QString, danach);
        ProbeListe w;
        w.show();
        const QStringList felder{"name", "ort"};
        w.ds_Form->setRows(felder, {{"Anna", "Bonn"}, {"Bert", "Köln"}, {"Cleo", "Bonn"}});
        w.View_Basis_->selectRows(0, 2);
        // StatusPanel[1] counts the selected rows; rows 0 to 2 are selected here, which gives
        // "Selektiert: 2" (the test's own expectation).
        QCOMPARE(w.StatusPanel[1]->text(), QString("Selektiert: 2"));
        switch (aenderung) {
        case 0:
            w.View_Basis_->setColumnFilter(w.name, GridFilterOperator::Gleich, "niemand");
            break;
        case 1:
            w.View_Basis_->setFindText("niemand");
            break;
        case 2:
            // Grouping keeps the records, yet the selection is still expected to be cleared.
            w.View_Basis_->setGroupColumns({w.name});
            break;
        default:
            w.ds_Form->setRows(felder, {});
            break;
        }
        QCOMPARE(w.StatusPanel[1]->text(), danach);
        // The status text and the view's selection must agree.
        QCOMPARE(w.View_Basis_->selectedRowIndexes().size(), 0);
    }

    // The navigator's four buttons walk the rows as the list shows them:
    // filtered, sorted or grouped; the info text follows the focused record.
    void navigatorKnoepfe_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("erster");
        QTest::addColumn<QString>("letzter");
        // anzahl is the number of records in the info text "N von anzahl". Grouped it stays 40,
        // because group rows are not counted there.
        QTest::newRow("ganz") << "" << 40 << "Name 00"
                              << "Name 39";
        QTest::newRow("gefiltert") << "Filter" << 14 << "Name 00"
                                   << "Name 39";
        QTest::newRow("absteigend sortiert") << "Sortiert" << 40 << "Name 39"
                                             << "Name 00";
        // Grouped by town, the list starts with Bonn and ends with Ulm, whose last record is "Name
        // 38".
        QTest::newRow("gruppiert nach Ort") << "Gruppiert" << 40 << "Name 00"
                                            << "Name 38";
    }
    void navigatorKnoepfe() {
        QFETCH(QString, ansicht);
        QFETCH(int, anzahl);
        QFETCH(QString, erster);
        QFETCH(QString, letzter);
        ProbeListe w;
        zeigenMit(w, 400, vierzigZeilen());
        const int ort = w.View_Basis_->columnByField("ort");
        if (ansicht == "Filter")
            w.View_Basis_->setColumnFilter(ort, GridFilterOperator::Gleich, "Bonn");
        else if (ansicht == "Sortiert")
            w.View_Basis_->sortBy(w.name, Qt::DescendingOrder);
        else if (ansicht == "Gruppiert") {
            w.View_Basis_->setGroupColumns({ort});
            // The groups are opened so that the page steps and the last row reach the records.
            w.View_Basis_->expandAll();
        }
        QToolButton *anfang = navigatorKnopf(w, "Anfang");
        QToolButton *zurueck = navigatorKnopf(w, "Seite zurück");
        QToolButton *vor = navigatorKnopf(w, "Seite vor");
        QToolButton *ende = navigatorKnopf(w, "Ende");
        // All four buttons must be visible, and each must have an icon.
        QVERIFY(anfang && zurueck && vor && ende);
        for (QToolButton *knopf : {anfang, zurueck, vor, ende})
            QVERIFY(!knopf->icon().isNull());
        const auto fokusName = [&] { return w.Q_Form_Text("name"); };
        const QString bis = QString(" von %1").arg(anzahl);
        QTest::mouseClick(anfang, Qt::LeftButton);
        // Row 1 is ticked before navigating, to check afterwards that moving the focus leaves the
        // ticks unchanged.
        tickKlicken(w, 1);
        const QList<int> getickt = w.View_Basis_->selectedRowIndexes();

        QTest::mouseClick(ende, Qt::LeftButton);
        QCOMPARE(fokusName(), letzter);
        // The last view row is focused. When grouped, viewRowCount includes the three group rows,
        // while the info text still says "40 von 40".
        QCOMPARE(w.View_Basis_->focusedRowIndex(), w.View_Basis_->viewRowCount() - 1);
        QCOMPARE(w.Navigator_Info->text(), QString::number(anzahl) + bis);
        QCOMPARE(w.View_Basis_->selectedRowIndexes(), getickt); // ticks stay as they were

        QTest::mouseClick(anfang, Qt::LeftButton);
        QCOMPARE(w.View_Basis_->focusedRowIndex(), 0);
        // Row 0 of a grouped list is a group row, which has no name of its own to compare.
        if (ansicht != "Gruppiert") // a group row heads the grouped list
            QCOMPARE(fokusName(), erster);

        // A page forward moves by the rows in sight, and a page back returns.
        QTest::mouseClick(anfang, Qt::LeftButton);
        QTest::mouseClick(vor, Qt::LeftButton);
        const int seite = w.View_Basis_->focusedRowIndex();
        // Going forward one page must move further than 5 rows. With all 40 rows in place it must
        // not reach the last row.
        QVERIFY2(seite > 5, qPrintable(QString::number(seite)));
        if (anzahl == 40)
            QVERIFY2(seite < w.View_Basis_->viewRowCount() - 1, qPrintable(QString::number(seite)));
        // The position is the first word of the info text and must lie within 2 to anzahl.
        const int position = w.Navigator_Info->text().section(' ', 0, 0).toInt();
        QVERIFY(position > 1 && position <= anzahl);
        // A page back from the first page returns to row 0.
        QTest::mouseClick(zurueck, Qt::LeftButton);
        QCOMPARE(w.View_Basis_->focusedRowIndex(), 0);
        QTest::mouseClick(ende, Qt::LeftButton);
        QTest::mouseClick(zurueck, Qt::LeftButton);
        // A page back from the end must leave more than 5 rows below the focus.
        QVERIFY(w.View_Basis_->focusedRowIndex() < w.View_Basis_->viewRowCount() - 5);
    }

    // A list's own settings hide the four buttons; the info text stays.
    void navigatorOhneKnoepfe() {
        ProbeListe w;
        w.definieren();
        w.show();
        // With the navigator buttons switched off, navigatorKnopf finds no visible button.
        QVERIFY(!navigatorKnopf(w, "Anfang") && !navigatorKnopf(w, "Ende"));
        QVERIFY(w.Navigator_Info->isVisible());
        QVERIFY(!w.View_Basis_->hasSelectionTicks());
        QVERIFY(!w.View_Basis_->isRowIndicatorVisible()); // the strip came with the ticks
    }

    // The ticks are the selection: a tick selects, Ctrl, Shift and Space
    // select and tick, and "Selektiert:" counts them.
    void haekchenAnDatenzeilen() {
        ProbeListe w;
        zeigenMit(w, 500, vierzigZeilen());
        GridView *v = w.View_Basis_;
        const auto selektiert = [&] { return w.StatusPanel[1]->text(); };
        // A plain selection of row 0 comes first. The first tick then replaces it, so the
        // selection is {1, 3}.
        v->selectRows(0, 0);
        tickKlicken(w, 1);
        tickKlicken(w, 3);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({1, 3}));
        QCOMPARE(selektiert(), QString("Selektiert: 2"));
        QCOMPARE(v->tickState(1), std::optional(Qt::Checked));
        QCOMPARE(v->tickState(2), std::optional(Qt::Unchecked));
        // The focus moves to the ticked row 3, and the info text counts from 1, so it reads "4 von
        // 40".
        QCOMPARE(w.Navigator_Info->text(), QString("4 von 40")); // the focus follows the tick
        // Ticking row 1 again unticks it and removes it from the selection.
        tickKlicken(w, 1);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({3}));

        zeileKlicken(w, 5, Qt::ControlModifier);
        QCOMPARE(v->tickState(5), std::optional(Qt::Checked));
        // Shift extends from the last Ctrl-clicked row 5 to row 8 and keeps row 3, giving {3, 5,
        // 6, 7, 8}.
        zeileKlicken(w, 8, Qt::ShiftModifier);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({3, 5, 6, 7, 8}));
        QCOMPARE(selektiert(), QString("Selektiert: 5"));

        // Space ticks and unticks the focused row.
        v->treeView()->setFocus();
        QTest::keyClick(v->treeView(), Qt::Key_Down);
        QCOMPARE(v->focusedRowIndex(), 9);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({9})); // a plain key selects as ever
        // Ctrl+Down moves the focus to row 10 without selecting it. The Space that follows ticks
        // the row.
        QTest::keyClick(v->treeView(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(v->treeView(), Qt::Key_Space);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({9, 10}));
        QCOMPARE(v->tickState(10), std::optional(Qt::Checked));
        // A second Space unticks row 10 and leaves only row 9 selected.
        QTest::keyClick(v->treeView(), Qt::Key_Space);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({9}));
        QCOMPARE(selektiert(), QString("Selektiert: 1"));

        // A plain click selects one row, and its tick alone stays.
        zeileKlicken(w, 2);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({2}));
        // The plain click drops every other selection along with its tick.
        QCOMPARE(v->tickState(9), std::optional(Qt::Unchecked));
    }

    // A group row's tick selects its records, shows partly ticked when some
    // are, and a collapsed group opens to tick them; other ticks stay.
    void haekchenAnGruppenzeilen() {
        ProbeListe w;
        // In rows 0 to 11 the towns take turns, so each town has 4 records. Collapsed, the view
        // shows one row per town.
        zeigenMit(w, 600, vierzigZeilen().mid(0, 12)); // 4 per town
        GridView *v = w.View_Basis_;
        const int ort = v->columnByField("ort");
        v->setGroupColumns({ort});
        v->collapseAll();
        QCOMPARE(v->viewRowCount(), 3);
        const auto selektiert = [&] { return w.StatusPanel[1]->text(); };
        v->selectRows(0, 0);

        // Bonn opens below its group row. The rows are now 0 Bonn, 1 to 4 its records, 5 Köln and
        // 6 Ulm, seven in all.
        tickKlicken(w, 0); // Bonn: opens, its four records ticked
        QCOMPARE(v->viewRowCount(), 7);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({1, 2, 3, 4}));
        QCOMPARE(v->tickState(0), std::optional(Qt::Checked));
        QCOMPARE(v->tickState(5), std::optional(Qt::Unchecked)); // Köln
        QCOMPARE(selektiert(), QString("Selektiert: 4"));

        // Unticking one Bonn record leaves 3 selected and sets the group to partly ticked.
        tickKlicken(w, 2);
        QCOMPARE(v->tickState(0), std::optional(Qt::PartiallyChecked));
        QCOMPARE(selektiert(), QString("Selektiert: 3"));
        tickKlicken(w, 0); // partly ticked: all again
        QCOMPARE(v->tickState(0), std::optional(Qt::Checked));

        // Ulm is row 6. Its four records open as rows 7 to 10, which makes 11 rows, and Bonn's
        // four ticks stay.
        tickKlicken(w, 6); // Ulm opens below Köln; Bonn keeps its ticks
        QCOMPARE(v->viewRowCount(), 11);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({1, 2, 3, 4, 7, 8, 9, 10}));
        QCOMPARE(selektiert(), QString("Selektiert: 8"));
        // With all of Bonn ticked, its group tick removes all four. Ulm's ticks are kept.
        tickKlicken(w, 0); // all ticked: none
        QCOMPARE(v->selectedRowIndexes(), QList<int>({7, 8, 9, 10}));
        QCOMPARE(v->tickState(0), std::optional(Qt::Unchecked));

        // Space on the focused group row ticks the group; a click on the row
        // itself only focuses it: a group row is never one more selected row.
        zeileKlicken(w, 5, Qt::ControlModifier);
        QCOMPARE(v->focusedRowIndex(), 5);
        QCOMPARE(v->selectedRowIndexes(), QList<int>({7, 8, 9, 10}));
        QTest::keyClick(v->treeView(), Qt::Key_Space);
        QCOMPARE(v->tickState(5), std::optional(Qt::Checked));
        QCOMPARE(v->focusedRowIndex(), 5);
        // Space ticks Köln's group. Bonn has none ticked, Köln four and Ulm four, which is 8 in
        // all.
        QCOMPARE(selektiert(), QString("Selektiert: 8"));
        // A row index one past the last view row has no tick state at all.
        QVERIFY(v->tickState(v->viewRowCount()) == std::nullopt);
    }

    // Headers, group rows and the filter box in the house styles, as painted.
    void hausStile() {
        ProbeListe w;
        w.resize(800, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ds_Form->setRows({"name", "ort"}, {{"Anna", "Bonn"}, {"Bert", "Köln"}});
        GridView *v = w.View_Basis_;
        const QFont kopf =
            v->proxy()->headerData(w.name, Qt::Horizontal, Qt::FontRole).value<QFont>();
        QVERIFY(kopf.bold());
        // The header font and the header background come from the house style "stTableHeader".
        QCOMPARE(kopf.pixelSize(), 11);
        QCOMPARE(v->proxy()->headerData(w.name, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
                 TDM_Lookup::StyleRepository_Grid("stTableHeader").hintergrund);

        v->setGroupColumns({w.name});
        QTreeView *baum = v->treeView();
        // Clearing the selection makes the sampled pixel show the group row's own colour instead
        // of the highlight.
        baum->clearSelection(); // a selected group row shows the highlight instead
        const QRect gruppe = baum->visualRect(v->viewRow(1).siblingAtColumn(1));
        QVERIFY(gruppe.isValid());
        const QImage bild = baum->viewport()->grab().toImage();
        // The colour is sampled 4 pixels inside the right edge of column 1 in the first record
        // row, halfway down the row.
        QCOMPARE(bild.pixelColor(gruppe.right() - 4, gruppe.center().y()), QColor(192, 220, 192));

        v->setColumnFilter(w.name, GridFilterOperator::Gleich, "Anna");
        QLabel *text = nullptr;
        // The filter box is expected to describe the filter in a label as "[name] gleich 'Anna'",
        // drawn in bold red.
        for (QLabel *l : v->filterBox()->findChildren<QLabel *>())
            if (l->text() == "[name] gleich 'Anna'")
                text = l;
        QVERIFY(text);
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(text->font().bold());
    }

    // The chosen pre-filter stands in the middle of its field.
    void vorfilterMittig() {
        ProbeListe w;
        w.SetzteVorFilter(w.VorFilter_1, "Alle", " ");
        w.li_VorFilter_1->show();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QComboBox *combo = w.VorFilter_1;
        QStyleOptionComboBox opt;
        // Builds the combo box's style options to get the rectangle of its edit field. That
        // rectangle is where the chosen text is painted.
        opt.initFrom(combo);
        opt.editable = false;
        const QRect feld = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                          QStyle::SC_ComboBoxEditField, combo);
        const QImage bild = combo->grab().toImage();
        // The start values leave links ≥ rechts when no dark pixel is found, which the "no text
        // drawn" check then catches.
        int links = feld.right(), rechts = feld.left();
        // Scans 2 pixels in from each edge of the field. Pixels with a lightness below 90 count as
        // text.
        for (int x = feld.left() + 2; x < feld.right() - 2; ++x)
            for (int y = feld.top() + 2; y < feld.bottom() - 2; ++y)
                if (bild.pixelColor(x, y).lightness() < 90) {
                    links = std::min(links, x);
                    rechts = std::max(rechts, x);
                }
        QVERIFY2(links < rechts, "no text drawn");
        // The free space left of the text and right of it may differ by at most 3 pixels. For
        // example, text from 40 to 80 in a field from 10 to 110 leaves 30 and 30.
        QVERIFY2(std::abs((links - feld.left()) - (feld.right() - rechts)) <= 3,
                 qPrintable(QString("%1..%2 in %3..%4")
                                .arg(links)
                                .arg(rechts)
                                .arg(feld.left())
                                .arg(feld.right())));
    }

    void hintergrundbildNachDemLetztenFenster() {
        TForm_Haupt::Modul_Setzen("Button_Kunden", "Form_Probe", [] { return new ProbeListe; });
        // A second module with its own form name, so that two sub windows can be open at the same
        // time.
        TForm_Haupt::Modul_Setzen("Button_Artikel", "Form_Probe2", [] { return new ProbeListe; });
        TForm_Haupt haupt;
        haupt.show();
        haupt.Button_Basis_Click("Button_Kunden");
        haupt.Button_Basis_Click("Button_Artikel");
        // The background picture is hidden as long as any sub window is open.
        QVERIFY(haupt.Image_Haupt->isHidden());
        QList<QMdiSubWindow *> fenster = haupt.MDIManager_Haupt->subWindowList();
        QCOMPARE(fenster.size(), 2);
        fenster[0]->close();
        QVERIFY(haupt.Image_Haupt->isHidden());
        fenster[1]->close();
        // The picture comes back only when the last sub window has closed.
        QVERIFY(!haupt.Image_Haupt->isHidden());
    }

    void symbolUndKontextmenue() {
        ProbeListe ohne({.icon = 0});
        // Icon index 0 gives the window no icon.
        QVERIFY(ohne.windowIcon().isNull());
        ProbeListe mit({.icon = 2});
        QVERIFY(!mit.windowIcon().isNull());
        // The dock site offers no context menu, and the filter panel cannot be closed with a
        // button of its own.
        QCOMPARE(mit.DockSite->createPopupMenu(), nullptr);
        QCOMPARE(mit.DockPanel_Basis_Left_1->windowTitle(), QString("Filter"));
        QVERIFY(!(mit.DockPanel_Basis_Left_1->features() & QDockWidget::DockWidgetClosable));
        QCOMPARE(mit.StatusPanel[0]->text(), QString("Datenstand:"));
        QCOMPARE(mit.StatusPanel[1]->text(), QString("Selektiert: 0"));
    }

    void definitionshilfen() {
        ProbeListe w;
        w.definieren();
        QVERIFY(!w.View_Basis_->isFilterRowVisible());
        QVERIFY(w.View_Basis_->isFindPanelVisible());
        QVERIFY(w.View_Basis_->isFooterVisible());
        // No rows are set here, so this call selects nothing.
        w.View_Basis_->selectRows(0, 0);
        // Header picture and the column chooser's own names.
        const int satz = w.View_Basis_->columnByName("View_Basis_Satz");
        QVERIFY(
            !w.View_Basis_->proxy()->headerData(satz, Qt::Horizontal, Qt::DecorationRole).isNull());
        QCOMPARE(w.View_Basis_->proxy()->headerData(satz, Qt::Horizontal).toString(),
                 QString("Rabatt"));
        std::unique_ptr<QMenu> kopf(w.View_Basis_->createHeaderMenu(satz, &w));
        QStringList namen;
        // Collects the entries of every submenu in the header menu as the column chooser. Columns
        // without a caption are expected to show under their field name, such as "name" and "ort".
        for (QAction *a : kopf->actions())
            if (a->menu())
                for (QAction *s : a->menu()->actions())
                    namen << s->text();
        QCOMPARE(namen, (QStringList{"name", "ort", "Rabatt Satz", "Rabatt Wert"}));
        // Captions: accessible name, picture, left of the edit.
        QCOMPARE(w.FilterText_2->accessibleName(), QString("Projekt"));
        QCOMPARE(w.li_Filtertext_2->toolTip(), QString("Bauvorhaben"));
        QVERIFY(!w.li_Filtertext_2->isHidden());
        QVERIFY(!w.li_Filtertext_2->imageLabel()->isHidden());
        // Widget positions only exist once the window is shown and laid out.
        w.show();
        QVERIFY(w.li_Filtertext_2->captionLabel()->mapTo(&w, QPoint()).x() <
                w.FilterText_2->mapTo(&w, QPoint()).x());
        // The caption of filter 3 stays above its edit, while the caption of filter 2 stands to
        // the left.
        QVERIFY(w.li_FilterText_3->captionLabel()->mapTo(&w, QPoint()).y() <
                w.FilterText_3->mapTo(&w, QPoint()).y()); // still above
    }

    // A hint in the main window's status bar goes when the pointer leaves the
    // button: onto the grid, after a click, or away from a tab that closes.
    void hinweisGehtMitDemZeiger_data() {
        // klicken clicks the hovered button before the pointer leaves it. schliessen closes the
        // sub window instead of moving the pointer onto the grid.
        QTest::addColumn<bool>("klicken");
        QTest::addColumn<bool>("schliessen");
        QTest::newRow("onto the grid") << false << false;
        QTest::newRow("after a click") << true << false;
        QTest::newRow("its tab closed") << false << true;
    }
    void hinweisGehtMitDemZeiger() {
        QFETCH(bool, klicken);
        QFETCH(bool, schliessen);
        TForm_Haupt::Modul_Setzen("Button_Kunden", "Form_Probe", [] { return new ProbeListe; });
        TForm_Haupt haupt;
        haupt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&haupt));
        haupt.Button_Basis_Click("Button_Kunden");
        auto *w = qobject_cast<ProbeListe *>(haupt.MDIManager_Haupt->subWindowList()[0]->widget());
        QTRY_VERIFY(!w->FormRecord.FormNeu);
        // Hovering the grid bar's expand button puts its tooltip into StatusPanel[3] of the main
        // window.
        QWidget *knopf = w->Basis_Bar_Grid->widgetForAction(w->BarButton_Grid_Expand);
        QTest::mouseMove(knopf);
        QTRY_COMPARE(haupt.StatusPanel[3]->text(), QString("Tablle aufklappen"));
        if (klicken)
            QTest::mouseClick(knopf, Qt::LeftButton);
        if (schliessen)
            w->parentWidget()->close();
        else
            QTest::mouseMove(w->View_Basis_);
        // In every case the hint must be cleared. QTRY waits because enter and leave events arrive
        // asynchronously.
        QTRY_COMPARE(haupt.StatusPanel[3]->text(), QString());
    }

    void gridBar_data() {
        QTest::addColumn<bool>("barOff");
        QTest::addColumn<QStringList>("sichtbar");
        // The order of the actions on the bar as expected when nothing is switched off. The
        // comparison counts order as well as names.
        const QStringList alle{"BarButton_Refresh",           "BarButton_Excel",
                               "BarButton_Grid_AutoHigh",     "BarButton_Grid_Expand",
                               "BarButton_Grid_Collapse",     "BarButton_Grid_FindPanel",
                               "BarEditItem_CellAuswahl_Item"};
        QTest::newRow("vollständig") << false << alle;
        // With CustomGridBar_Off only Refresh and the find-panel button remain visible.
        QTest::newRow("CustomGridBar_Off")
            << true << QStringList{"BarButton_Refresh", "BarButton_Grid_FindPanel"};
    }
    void gridBar() {
        QFETCH(bool, barOff);
        QFETCH(QStringList, sichtbar);
        ProbeListe w({.barOff = barOff});
        QStringList ist;
        // Separators and hidden actions are skipped, so only the visible buttons are compared, in
        // order.
        for (QAction *a : w.Basis_Bar_Grid->actions())
            if (a->isVisible() && !a->isSeparator())
                ist << a->objectName();
        QCOMPARE(ist, sichtbar);
        QCOMPARE(w.BarButton_Grid_Expand->toolTip(), QString("Tablle aufklappen"));
        QCOMPARE(w.BarButton_Grid_Collapse->toolTip(), QString("Tablle zuklappen"));
        // Refresh is also reached with F5.
        QCOMPARE(w.BarButton_Refresh->shortcut(), QKeySequence(Qt::Key_F5));
        // Without an active grid the grid buttons do nothing.
        w.BarButton_Grid_Collapse->trigger();
        w.BarButton_Grid_FindPanel->trigger();
        // After both triggers the view's find panel is expected to be visible.
        QVERIFY(w.View_Basis_->isFindPanelVisible());
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs the private slots in their
// order. The .moc include is needed because classes with Q_OBJECT are declared in this .cpp file.
QTEST_MAIN(TestListBasis)
#include "tst_listbasis.moc"
