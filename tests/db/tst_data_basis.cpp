// The dataset handlers of the base data module, through a module that holds
// its datasets as a descendant does: cached updates written only from an open
// dataset and never reported as written when another workstation changed the
// row, closing that spares Tag -99, the change stamps, and the save items.

#include "core/Data_Basis.h"
#include "core/Datenmenge.h"
#include "core/Fehler.h"
#include "core/Global.h"
#include "platform/LayoutItem.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

namespace {

class KundenModul : public TDM_Basis {
public:
    KundenModul() : TDM_Basis(nullptr) {
        kunden = new TDatenmenge("kunden", "lfdnr", this);
        bleibt = new TDatenmenge("kunden", "lfdnr", this);
        bleibt->setProperty("Tag", -99);
    }
    TDatenmenge *kunden;
    TDatenmenge *bleibt;
};

} // namespace

class TestDataBasis : public QObject {
    Q_OBJECT

    QSqlDatabase m_db;
    QSqlDatabase m_anderer;
    int m_kunde = 0;

    QVariant gespeichert(const QString &spalte) {
        QSqlQuery q(m_anderer);
        if (!q.exec(QString("select %1 from kunden where lfdnr = %2").arg(spalte).arg(m_kunde)) ||
            !q.next())
            return QStringLiteral("<fehlt>");
        return q.value(0);
    }
    static void nameSetzen(TDatenmenge &menge, const QString &name) {
        QVERIFY(menge.setData(menge.index(0, menge.fieldIndex("name")), name));
    }

private slots:
    void initTestCase() {
        TESTDB_REQUIRE();
        m_db = TestDatabase::create("t_data_basis");
        QVERIFY(m_db.isOpen());
        m_anderer = TestDatabase::connect("t_data_basis", "anderer_platz");
        QVERIFY(m_anderer.isOpen());
        RCode.User_ID = 7;
    }

    void init() {
        QSqlQuery q(m_anderer);
        QVERIFY(q.exec("delete from kunden"));
        QVERIFY(q.exec("insert into kunden (aktiv, name, ort) values (1, 'Müller', 'Köln') "
                       "returning lfdnr") &&
                q.next());
        m_kunde = q.value(0).toInt();
    }

    // A dataset not open has nothing to write: false, and nothing changes.
    void applyUpdatesNurOffen() {
        KundenModul modul;
        QVERIFY(!modul.ApplyUpdates_Basis(*modul.kunden));
        QVERIFY(modul.kunden->Oeffnen(m_kunde));
        nameSetzen(*modul.kunden, "Meier");
        modul.DatenClose_Basis();
        QVERIFY(!modul.ApplyUpdates_Basis(*modul.kunden));
        QCOMPARE(gespeichert("name").toString(), QString("Müller"));
    }

    // The before-post stamps and the written change, read back from another connection.
    void applyUpdatesSchreibt() {
        KundenModul modul;
        QVERIFY(modul.kunden->Oeffnen(m_kunde));
        nameSetzen(*modul.kunden, "Meier");
        const QDateTime vorher = QDateTime::currentDateTime().addSecs(-1);
        modul.Basis_BeforePost(*modul.kunden, 0);
        QVERIFY(modul.ApplyUpdates_Basis(*modul.kunden));
        QCOMPARE(gespeichert("name").toString(), QString("Meier"));
        QCOMPARE(gespeichert("updated_by").toInt(), 7);
        QVERIFY(gespeichert("updated_at").toDateTime() >= vorher);
        QVERIFY(!modul.kunden->isDirty());
    }

    // Another workstation changed the row since it was read: the write is
    // refused, reaches the caller, and the user's change stays in the dataset.
    void applyUpdatesGeaendertAnderswo() {
        KundenModul modul;
        QVERIFY(modul.kunden->Oeffnen(m_kunde));
        QSqlQuery q(m_anderer);
        QVERIFY(q.exec(QString("update kunden set name = 'Schulz' where lfdnr = %1").arg(m_kunde)));
        nameSetzen(*modul.kunden, "Meier");
        QVERIFY_THROWS_EXCEPTION(SatzGeaendert, modul.ApplyUpdates_Basis(*modul.kunden));
        QCOMPARE(gespeichert("name").toString(), QString("Schulz"));
        QVERIFY(modul.kunden->isDirty());
    }

    // Closing drops what was not written and spares the dataset with Tag -99;
    // a closed dataset opens again.
    void datenClose() {
        KundenModul modul;
        TDatenmenge fremd("kunden");
        QVERIFY(modul.kunden->Oeffnen(m_kunde));
        QVERIFY(modul.bleibt->Oeffnen(m_kunde));
        QVERIFY(fremd.Oeffnen(m_kunde));
        nameSetzen(*modul.kunden, "Meier");
        modul.DatenClose_Basis();
        QVERIFY(!TDM_Basis::Offen(*modul.kunden));
        QCOMPARE(modul.kunden->rowCount(), 0);
        QVERIFY(!modul.kunden->isDirty());
        QVERIFY(TDM_Basis::Offen(*modul.bleibt));
        QCOMPARE(modul.bleibt->rowCount(), 1);
        QVERIFY(TDM_Basis::Offen(fremd)); // not the module's
        QSqlQuery q(m_anderer);
        QVERIFY(q.exec("insert into kunden (aktiv, name) values (1, 'Zweiter')"));
        QVERIFY(modul.kunden->select()); // opens again on its own row alone
        QCOMPARE(modul.kunden->rowCount(), 1);
        QCOMPARE(
            modul.kunden->data(modul.kunden->index(0, modul.kunden->fieldIndex("name"))).toString(),
            QString("Müller"));
    }

    // A dataset open on one row and opened on another reads once: one reset,
    // which shows the other row.
    void oeffnenLiestEinmal() {
        QSqlQuery q(m_anderer);
        QVERIFY(q.exec("insert into kunden (aktiv, name) values (1, 'Zweiter') returning lfdnr") &&
                q.next());
        const int zweiter = q.value(0).toInt();
        TDatenmenge kunden("kunden");
        QVERIFY(kunden.Oeffnen(m_kunde));
        QSignalSpy zurueckgesetzt(&kunden, &QAbstractItemModel::modelReset);
        QVERIFY(kunden.Oeffnen(zweiter));
        QCOMPARE(zurueckgesetzt.count(), 1);
        QCOMPARE(kunden.rowCount(), 1);
        QCOMPARE(kunden.data(kunden.index(0, kunden.fieldIndex("name"))).toString(),
                 QString("Zweiter"));
    }

    // The save items that are set and shown follow "ON" in any letter case;
    // a hidden one and any other task than "ON" leave them off or as they are.
    void speicherKnoepfe_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("uebernehmenSichtbar");
        QTest::addColumn<bool>("erwUebernehmen");
        QTest::addColumn<bool>("erwSpeichern");
        QTest::newRow("ON") << "ON" << true << true << true;
        QTest::newRow("on") << "on" << true << true << true;
        QTest::newRow("OFF") << "OFF" << true << false << false;
        QTest::newRow("anything else is off") << "AN" << true << false << false;
        QTest::newRow("hidden item untouched") << "OFF" << false << true << false;
    }

    void speicherKnoepfe() {
        QFETCH(QString, task);
        QFETCH(bool, uebernehmenSichtbar);
        QFETCH(bool, erwUebernehmen);
        QFETCH(bool, erwSpeichern);
        KundenModul modul;
        QWidget form;
        auto *uebernehmen = new LayoutItem("li_Button_Uebernehmen", {}, new QPushButton, &form);
        auto *speichern = new LayoutItem("li_But_Save", {}, new QPushButton, &form);
        uebernehmen->setHidden(!uebernehmenSichtbar);
        modul.MyLiButtonUebernehmen = uebernehmen;
        modul.MyLiButtonSave = speichern;
        modul.DataBasis_Speicherbutton_OnOff(task);
        QCOMPARE(uebernehmen->control()->isEnabled(), erwUebernehmen);
        QCOMPARE(speichern->control()->isEnabled(), erwSpeichern);
    }

    // After an edit the indicator comes on and the save items with it; without
    // an indicator or items set nothing fails.
    void nachBearbeiten() {
        KundenModul modul;
        modul.Basis_AfterEdit();
        QAction aenderung("Änderungen vorhanden");
        aenderung.setEnabled(false);
        QWidget form;
        auto *speichern = new LayoutItem("li_But_Save", {}, new QPushButton, &form);
        speichern->setEnabled(false);
        modul.MyChangeBarButton = &aenderung;
        modul.MyLiButtonSave = speichern;
        modul.Basis_AfterEdit();
        QVERIFY(aenderung.isEnabled());
        QVERIFY(speichern->control()->isEnabled());
    }
};

QTEST_MAIN(TestDataBasis)
#include "tst_data_basis.moc"
