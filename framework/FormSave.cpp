#include "framework/FormSave.h"

#include "core/Fehler.h"
#include "core/Global.h"
#include "framework/GitterUtil.h"
#include "platform/Grid.h"
#include "platform/GridView.h"
#include "platform/IniDatei.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDockWidget>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIODevice>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <memory>
#include <optional>

namespace {

const QString Height = QStringLiteral("Height");
const QString Width = QStringLiteral("Width");
const QString WindowState = QStringLiteral("WindowState");
const QString FormSektion = QStringLiteral("Form");
const QString DockLayout = QStringLiteral("DockPanlesLayout");
const QString DockNamen = QStringLiteral("DockPanlesNames");

// The file given, or the user's file for the form, opened for the routine's run.
struct IniWahl {
    IniWahl(QWidget *form, IniDatei *ini) {
        if (!ini) {
            eigen =
                std::make_unique<IniDatei>(RLWL.INI + form->objectName() + QStringLiteral(".ini"));
            ini = eigen.get();
        }
        datei = ini;
    }
    std::unique_ptr<IniDatei> eigen;
    IniDatei *datei;
};

// A stored size larger than the whole desktop is not applied.
bool groesseErlaubt(int wert, Qt::Orientation richtung) {
    if (wert <= 0)
        return false;
    const QScreen *schirm = QGuiApplication::primaryScreen();
    if (!schirm)
        return wert <= 100000;
    const QSize gesamt = schirm->virtualSize();
    return wert <= (richtung == Qt::Horizontal ? gesamt.width() : gesamt.height());
}

bool istMdiKindImTabManager(const QWidget *form) {
    bool mdiKind = false;
    for (const QWidget *w = form->parentWidget(); w; w = w->parentWidget())
        mdiKind = mdiKind || qobject_cast<const QMdiSubWindow *>(w);
    return mdiKind && RGlobal.HauptMDIManager &&
           RGlobal.HauptMDIManager->viewMode() == QMdiArea::TabbedView;
}

void groessenSchreiben(IniDatei &ini, const QWidget *w) {
    ini.eraseSection(w->objectName());
    if (w->width() > 0)
        ini.writeInteger(w->objectName(), Width, w->width());
    if (w->height() > 0)
        ini.writeInteger(w->objectName(), Height, w->height());
}

void groesseSetzen(QWidget *w, int breite, int hoehe) {
    if (auto *teiler = qobject_cast<QSplitter *>(w->parentWidget())) {
        // Inside a splitter the stored size is the widget's share along the splitter.
        const int wert = teiler->orientation() == Qt::Horizontal ? breite : hoehe;
        QList<int> anteile = teiler->sizes();
        const int pos = teiler->indexOf(w);
        if (wert > 0 && pos >= 0 && pos < anteile.size()) {
            anteile[pos] = wert;
            teiler->setSizes(anteile);
        }
        return;
    }
    w->resize(breite > 0 ? breite : w->width(), hoehe > 0 ? hoehe : w->height());
}

void groessenLesen(const IniDatei &ini, QWidget *w) {
    int breite = ini.readInteger(w->objectName(), Width, 0);
    int hoehe = ini.readInteger(w->objectName(), Height, 0);
    breite = groesseErlaubt(breite, Qt::Horizontal) ? breite : 0;
    hoehe = groesseErlaubt(hoehe, Qt::Vertical) ? hoehe : 0;
    if (breite > 0 || hoehe > 0)
        groesseSetzen(w, breite, hoehe);
}

// Tag -1 keeps a component out of the layout, except layout items and tool bars.
bool nimmtTeil(const FormKomponente &k) {
    return k.art == FormKomponentenArt::LayoutItem || k.art == FormKomponentenArt::Leiste ||
           k.art == FormKomponentenArt::DockingManager || Komponente_Tag(k.objekt) != -1;
}

// A dock arrangement is kept in an envelope of our own: QMainWindow::restoreState
// trusts its input and crashes, or loops for minutes, on damaged bytes, so only a
// whole state written by this Qt reaches it. An arrangement without the
// envelope cannot be checked and is not restored.
const QByteArray HuelleKennung = QByteArrayLiteral("MRVDOCK");
constexpr quint16 HuelleFormat = 1;
constexpr auto HuellePruefung = QCryptographicHash::Sha256;

QByteArray huellePruefsumme(const QByteArray &kopfUndZustand) {
    return QCryptographicHash::hash(kopfUndZustand, HuellePruefung);
}

QByteArray zustandEinhuellen(const QByteArray &zustand) {
    QByteArray huelle;
    QDataStream aus(&huelle, QIODevice::WriteOnly);
    aus.setVersion(QDataStream::Qt_6_4);
    aus.writeRawData(HuelleKennung.constData(), HuelleKennung.size());
    aus << HuelleFormat << QByteArray(qVersion()) << zustand;
    return huelle + huellePruefsumme(huelle);
}

std::optional<QByteArray> zustandAuspacken(const QByteArray &huelle) {
    const qsizetype summenLaenge = QCryptographicHash::hashLength(HuellePruefung);
    if (huelle.size() <= HuelleKennung.size() + summenLaenge || !huelle.startsWith(HuelleKennung))
        return std::nullopt;
    const QByteArray inhalt = huelle.first(huelle.size() - summenLaenge);
    if (huellePruefsumme(inhalt) != huelle.last(summenLaenge))
        return std::nullopt;
    QDataStream ein(inhalt.sliced(HuelleKennung.size()));
    ein.setVersion(QDataStream::Qt_6_4);
    quint16 format = 0;
    QByteArray version, zustand;
    ein >> format >> version >> zustand;
    if (ein.status() != QDataStream::Ok || !ein.atEnd() || format != HuelleFormat ||
        version != qVersion())
        return std::nullopt;
    return zustand;
}

void dateiSchreibenStill(const IniDatei &ini) {
    try {
        ini.updateFile();
    } catch (const MerovinFehler &) {
        // Dropping a stored dock arrangement is best effort; the next save rewrites the file.
    }
}

} // namespace

int Komponente_Tag(const QObject *objekt) {
    return objekt ? objekt->property("Tag").toInt() : 0;
}

void Form_SpeichereGroesse(QWidget *form, IniDatei &ini) {
    const QString name = form->objectName();
    ini.writeInteger(name, Height, form->height());
    ini.writeInteger(name, Width, form->width());
    ini.writeInteger(name, WindowState, form->isMaximized() ? 2 : (form->isMinimized() ? 1 : 0));
}

void Form_SpeichereEinstellungen(QWidget *form, const FormKomponenten &komponenten,
                                 IniDatei *gegeben) {
    IniWahl wahl(form, gegeben);
    IniDatei &ini = *wahl.datei;
    ini.writeInteger(form->objectName(), QStringLiteral("FormTag"), Komponente_Tag(form));
    if (!istMdiKindImTabManager(form))
        Form_SpeichereGroesse(form, ini);

    QMainWindow *manager = nullptr;
    QString panelNamen;
    for (const FormKomponente &k : komponenten) {
        if (!nimmtTeil(k))
            continue;
        switch (k.art) {
        case FormKomponentenArt::LayoutItem:
        case FormKomponentenArt::LayoutControl:
            groessenSchreiben(ini, static_cast<QWidget *>(k.objekt));
            break;
        case FormKomponentenArt::LayoutGruppe:
            groessenSchreiben(ini, static_cast<QWidget *>(k.objekt));
            if (auto *gruppe = qobject_cast<QGroupBox *>(k.objekt); gruppe && gruppe->isCheckable())
                ini.writeBool(gruppe->objectName(), QStringLiteral("Expanded"),
                              gruppe->isChecked());
            break;
        case FormKomponentenArt::Leiste:
            ini.writeInteger(k.objekt->objectName(), QStringLiteral("DockedLeft"),
                             static_cast<QWidget *>(k.objekt)->x());
            break;
        case FormKomponentenArt::Gitter:
            if (auto *grid = qobject_cast<Grid *>(k.objekt))
                for (GridView *view : grid->views()) {
                    ini.writeString(QStringLiteral("Views"), view->objectName(),
                                    view->objectName());
                    View_SpeichereEinstellungen(view, ini, true, true);
                }
            break;
        case FormKomponentenArt::DockingManager:
            manager = qobject_cast<QMainWindow *>(k.objekt);
            break;
        case FormKomponentenArt::DockPanel:
            panelNamen += k.objekt->objectName();
            ini.writeInteger(k.objekt->objectName(), Width,
                             static_cast<QWidget *>(k.objekt)->width());
            ini.writeInteger(k.objekt->objectName(), Height,
                             static_cast<QWidget *>(k.objekt)->height());
            break;
        }
    }
    if (manager) {
        ini.writeBinary(FormSektion, DockLayout, zustandEinhuellen(manager->saveState()));
        ini.writeString(FormSektion, DockNamen, panelNamen);
    }
    ini.updateFile();
}

void Form_LadeEinstellungen(QWidget *form, const FormKomponenten &komponenten, IniDatei *gegeben) {
    IniWahl wahl(form, gegeben);
    IniDatei &ini = *wahl.datei;
    QMainWindow *manager = nullptr;
    QString panelNamen;
    for (const FormKomponente &k : komponenten) {
        if (!nimmtTeil(k))
            continue;
        switch (k.art) {
        case FormKomponentenArt::LayoutItem:
            groessenLesen(ini, static_cast<QWidget *>(k.objekt));
            break;
        case FormKomponentenArt::LayoutGruppe:
            groessenLesen(ini, static_cast<QWidget *>(k.objekt));
            if (auto *gruppe = qobject_cast<QGroupBox *>(k.objekt); gruppe && gruppe->isCheckable())
                gruppe->setChecked(
                    ini.readBool(gruppe->objectName(), QStringLiteral("Expanded"), true));
            break;
        case FormKomponentenArt::LayoutControl: {
            auto *w = static_cast<QWidget *>(k.objekt);
            w->setUpdatesEnabled(false);
            groessenLesen(ini, w);
            w->setUpdatesEnabled(true);
            break;
        }
        case FormKomponentenArt::Leiste:
            // A QMainWindow places its tool bars itself; their positions come back with the
            // dock arrangement below.
            break;
        case FormKomponentenArt::Gitter:
            if (auto *grid = qobject_cast<Grid *>(k.objekt))
                for (GridView *view : grid->views())
                    View_LadeEinstellungen(view, ini);
            break;
        case FormKomponentenArt::DockingManager:
            manager = qobject_cast<QMainWindow *>(k.objekt);
            break;
        case FormKomponentenArt::DockPanel: {
            auto *panel = static_cast<QWidget *>(k.objekt);
            panelNamen += panel->objectName();
            const int breite = ini.readInteger(panel->objectName(), Width, panel->width());
            const int hoehe = ini.readInteger(panel->objectName(), Height, panel->height());
            auto *dock = qobject_cast<QDockWidget *>(panel);
            auto *fenster = dock ? qobject_cast<QMainWindow *>(dock->parentWidget()) : nullptr;
            if (fenster && groesseErlaubt(breite, Qt::Horizontal))
                fenster->resizeDocks({dock}, {breite}, Qt::Horizontal);
            if (fenster && groesseErlaubt(hoehe, Qt::Vertical))
                fenster->resizeDocks({dock}, {hoehe}, Qt::Vertical);
            if (!fenster)
                groesseSetzen(panel, groesseErlaubt(breite, Qt::Horizontal) ? breite : 0,
                              groesseErlaubt(hoehe, Qt::Vertical) ? hoehe : 0);
            break;
        }
        }
    }
    if (!manager)
        return;
    if (ini.readString(FormSektion, DockNamen, QStringLiteral("-1")) != panelNamen) {
        ini.deleteKey(FormSektion, DockLayout);
        dateiSchreibenStill(ini);
    } else if (ini.valueExists(FormSektion, DockLayout)) {
        const QByteArray sicherung = manager->saveState();
        const auto gespeichert = ini.readBinary(FormSektion, DockLayout);
        const auto zustand = gespeichert ? zustandAuspacken(*gespeichert) : std::nullopt;
        if (!gespeichert ||
            (!gespeichert->isEmpty() && (!zustand || !manager->restoreState(*zustand)))) {
            manager->restoreState(sicherung);
            ini.deleteKey(FormSektion, DockLayout);
            dateiSchreibenStill(ini);
        }
    }
    manager->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
}

void Form_LadeGroesse(QWidget *form, IniDatei &ini) {
    const QString name = form->objectName();
    const int zustand = ini.readInteger(name, WindowState, form->isMaximized() ? 2 : 0);
    if (zustand == 2) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    const int breite = ini.readInteger(name, Width, form->width());
    const int hoehe = ini.readInteger(name, Height, form->height());
    form->resize(groesseErlaubt(breite, Qt::Horizontal) ? breite : form->width(),
                 groesseErlaubt(hoehe, Qt::Vertical) ? hoehe : form->height());
}
