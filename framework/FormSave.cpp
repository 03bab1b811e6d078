/*
 * Saves and restores a form's arrangement in an IniDatei, either the one passed in or a per-form
 * file that IniWahl owns for the call. Both directions run one pass, komponentenAbgleichen, over
 * the form's declared components in order, with a Durchlauf flag choosing write or read. The pass
 * records the dock manager and concatenates the dock panel names, and when reading it also
 * collects the tool bars. Loading then reorders those bars by their stored positions and restores
 * the dock arrangement only when the stored panel names match and its checksummed envelope is
 * intact. Saving writes the file once, at its end.
 */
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
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <memory>
#include <optional>
#include <tuple>

namespace {

const QString Height = QStringLiteral("Height");
const QString Width = QStringLiteral("Width");
const QString WindowState = QStringLiteral("WindowState");
const QString FormSektion = QStringLiteral("Form");
const QString DockLayout = QStringLiteral("DockPanlesLayout");
const QString DockNamen = QStringLiteral("DockPanlesNames");
const QString DockedLeft = QStringLiteral("DockedLeft");

// The file given, or the user's file for the form, opened for the routine's run.
struct IniWahl {
    // A null ini makes this object open and own the form's own file; datei points at whichever
    // file the routine uses.
    IniWahl(QWidget *form, IniDatei *ini) {
        if (!ini) {
            eigen =
                std::make_unique<IniDatei>(RLWL.INI + form->objectName() + QStringLiteral(".ini"));
            ini = eigen.get();
        }
        datei = ini;
    }
    // Set only when no file was given; the owned file is released when the routine's IniWahl goes
    // out of scope.
    std::unique_ptr<IniDatei> eigen;
    IniDatei *datei;
};

// A stored size larger than the whole desktop is not applied.
bool groesseErlaubt(int wert, Qt::Orientation richtung) {
    // Zero or negative means missing or unusable: groessenLesen reads 0 for an absent key.
    if (wert <= 0)
        return false;
    const QScreen *schirm = QGuiApplication::primaryScreen();
    // Without a primary screen there is no desktop to compare with, so only a fixed upper bound
    // applies.
    if (!schirm)
        return wert <= 100000;
    // On a desktop 3840 by 1080, a stored width of 4000 is refused and a height of 900 accepted.
    const QSize gesamt = schirm->virtualSize();
    return wert <= (richtung == Qt::Horizontal ? gesamt.width() : gesamt.height());
}

bool istMdiKindImTabManager(const QWidget *form) {
    // Any ancestor that is an MDI sub-window counts, however deeply the form is nested.
    bool mdiKind = false;
    for (const QWidget *w = form->parentWidget(); w; w = w->parentWidget())
        mdiKind = mdiKind || qobject_cast<const QMdiSubWindow *>(w);
    return mdiKind && RGlobal.HauptMDIManager &&
           RGlobal.HauptMDIManager->viewMode() == QMdiArea::TabbedView;
}

void groessenSchreiben(IniDatei &ini, const QWidget *w) {
    // Erasing first means a size that is now zero leaves no stale key. It also drops any other key
    // of that section, so gruppeAbgleichen writes "Expanded" after the sizes.
    ini.eraseSection(w->objectName());
    if (w->width() > 0)
        ini.writeInteger(w->objectName(), Width, w->width());
    if (w->height() > 0)
        ini.writeInteger(w->objectName(), Height, w->height());
}

void groesseSetzen(QWidget *w, int breite, int hoehe) {
    // In a horizontal splitter with sizes [200, 600], a stored width of 450 for the widget at
    // index 1 asks for [200, 450]; the height is ignored there.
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
    // A zero width or height keeps the widget's current one.
    w->resize(breite > 0 ? breite : w->width(), hoehe > 0 ? hoehe : w->height());
}

void groessenLesen(const IniDatei &ini, QWidget *w) {
    // Each size is checked on its own, so a refused width can still leave a valid height applied.
    int breite = ini.readInteger(w->objectName(), Width, 0);
    int hoehe = ini.readInteger(w->objectName(), Height, 0);
    breite = groesseErlaubt(breite, Qt::Horizontal) ? breite : 0;
    hoehe = groesseErlaubt(hoehe, Qt::Vertical) ? hoehe : 0;
    if (breite > 0 || hoehe > 0)
        groesseSetzen(w, breite, hoehe);
}

// Tag -1 keeps a component out of the layout, except layout items and tool bars.
bool nimmtTeil(const FormKomponente &k) {
    // Komponente_Tag gives 0 for a null object, so such a component takes part.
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

// The checksum covers the identifier, format, Qt version and state, so a change to any of them is
// detected.
QByteArray huellePruefsumme(const QByteArray &kopfUndZustand) {
    return QCryptographicHash::hash(kopfUndZustand, HuellePruefung);
}

// Layout: identifier as raw bytes, then through a QDataStream the format number, the Qt version
// string and the state, then the SHA-256 of all of that appended.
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
    // With a 7-byte identifier and a 32-byte SHA-256, anything shorter than 40 bytes is refused
    // before hashing.
    if (huelle.size() <= HuelleKennung.size() + summenLaenge || !huelle.startsWith(HuelleKennung))
        return std::nullopt;
    const QByteArray inhalt = huelle.first(huelle.size() - summenLaenge);
    if (huellePruefsumme(inhalt) != huelle.last(summenLaenge))
        return std::nullopt;
    // The identifier was checked above; the stream starts at the format number.
    QDataStream ein(inhalt.sliced(HuelleKennung.size()));
    ein.setVersion(QDataStream::Qt_6_4);
    quint16 format = 0;
    QByteArray version, zustand;
    ein >> format >> version >> zustand;
    // The stream must read cleanly, end exactly after the state, and carry this format and the
    // running Qt version; anything else yields no state.
    if (ein.status() != QDataStream::Ok || !ein.atEnd() || format != HuelleFormat ||
        version != qVersion())
        return std::nullopt;
    return zustand;
}

void dateiSchreibenStill(const IniDatei &ini) {
    // Only MerovinFehler is absorbed; any other exception from updateFile still propagates.
    try {
        ini.updateFile();
    } catch (const MerovinFehler &) {
        // Dropping a stored dock arrangement is best effort; the next save rewrites the file.
    }
}

// One pass over a form's components, writing them to the file or reading them back;
// the dock manager and the panel names are collected for the arrangement after it.
struct Durchlauf {
    IniDatei &ini;
    bool speichern;
    // The last DockingManager component of the pass; null means there is no dock arrangement to
    // save or restore.
    QMainWindow *manager = nullptr;
    // Names of the dock panels in pass order, joined with no separator; a load compares it with
    // the stored string to see whether the panel set changed.
    QString panelNamen{};
    QList<QToolBar *> leisten{}; // read back once the pass has seen them all
};

// A QMainWindow places its tool bars itself, one after the other in each row:
// the stored positions come back as the order of the bars in their row. Only
// bars in sight have a row: a hidden one keeps its place.
void leistenOrdnen(const IniDatei &ini, const QList<QToolBar *> &leisten) {
    // A row is keyed by window, tool bar area and y, so bars in one row share a key; floating or
    // invisible bars are left out.
    QMap<std::tuple<QMainWindow *, int, int>, QList<QToolBar *>> reihen;
    for (QToolBar *leiste : leisten) {
        auto *fenster = qobject_cast<QMainWindow *>(leiste->parentWidget());
        if (fenster && leiste->isVisible() && !leiste->isFloating())
            reihen[{fenster, int(fenster->toolBarArea(leiste)), leiste->y()}] << leiste;
    }
    for (auto it = reihen.cbegin(); it != reihen.cend(); ++it) {
        QList<QToolBar *> reihe = it.value();
        const auto links = [&ini](const QToolBar *leiste) {
            // A bar with no stored position keeps its current x.
            return ini.readInteger(leiste->objectName(), DockedLeft, leiste->x());
        };
        std::sort(reihe.begin(), reihe.end(),
                  [](const QToolBar *a, const QToolBar *b) { return a->x() < b->x(); });
        QList<QToolBar *> soll = reihe;
        // The stable sort keeps the current order for bars with equal stored positions.
        std::stable_sort(soll.begin(), soll.end(), [&links](const QToolBar *a, const QToolBar *b) {
            return links(a) < links(b);
        });
        if (soll == reihe)
            continue;
        // From the right: each bar goes in front of the one that follows it.
        QMainWindow *fenster = std::get<0>(it.key());
        // Row [A, B, C] with stored x A=300, B=0, C=150 wants [B, C, A]: C before A gives [C, A,
        // B], then B before C gives [B, C, A].
        for (qsizetype i = soll.size() - 2; i >= 0; --i)
            fenster->insertToolBar(soll[i + 1], soll[i]);
    }
}

void groessenAbgleichen(Durchlauf &lauf, QWidget *w) {
    if (lauf.speichern)
        groessenSchreiben(lauf.ini, w);
    else
        groessenLesen(lauf.ini, w);
}

void gruppeAbgleichen(Durchlauf &lauf, QWidget *w) {
    // Sizes first: groessenSchreiben erases the section that "Expanded" is written into.
    groessenAbgleichen(lauf, w);
    auto *gruppe = qobject_cast<QGroupBox *>(w);
    if (!gruppe || !gruppe->isCheckable())
        return;
    const QString abschnitt = gruppe->objectName(), schluessel = QStringLiteral("Expanded");
    if (lauf.speichern)
        lauf.ini.writeBool(abschnitt, schluessel, gruppe->isChecked());
    else
        gruppe->setChecked(lauf.ini.readBool(abschnitt, schluessel, true));
}

void gitterAbgleichen(Durchlauf &lauf, QObject *objekt) {
    auto *grid = qobject_cast<Grid *>(objekt);
    if (!grid)
        return;
    for (GridView *view : grid->views()) {
        if (!lauf.speichern) {
            View_LadeEinstellungen(view, lauf.ini);
            continue;
        }
        // The "Views" section lists each view under its own name before its settings are written.
        lauf.ini.writeString(QStringLiteral("Views"), view->objectName(), view->objectName());
        View_SpeichereEinstellungen(view, lauf.ini, true, true);
    }
}

void dockPanelAbgleichen(Durchlauf &lauf, QWidget *panel) {
    IniDatei &ini = lauf.ini;
    const QString name = panel->objectName();
    // Names are collected when saving and when loading, so both build the same string while the
    // panels are unchanged.
    lauf.panelNamen += name;
    if (lauf.speichern) {
        ini.writeInteger(name, Width, panel->width());
        ini.writeInteger(name, Height, panel->height());
        return;
    }
    // A missing stored size reads as the panel's current one.
    const int breite = ini.readInteger(name, Width, panel->width());
    const int hoehe = ini.readInteger(name, Height, panel->height());
    auto *dock = qobject_cast<QDockWidget *>(panel);
    auto *fenster = dock ? qobject_cast<QMainWindow *>(dock->parentWidget()) : nullptr;
    // A dock inside a QMainWindow is sized through resizeDocks, each direction only when its value
    // passes groesseErlaubt.
    if (fenster && groesseErlaubt(breite, Qt::Horizontal))
        fenster->resizeDocks({dock}, {breite}, Qt::Horizontal);
    if (fenster && groesseErlaubt(hoehe, Qt::Vertical))
        fenster->resizeDocks({dock}, {hoehe}, Qt::Vertical);
    // A panel not docked in a QMainWindow is resized directly; a refused size becomes 0 and keeps
    // the current one.
    if (!fenster)
        groesseSetzen(panel, groesseErlaubt(breite, Qt::Horizontal) ? breite : 0,
                      groesseErlaubt(hoehe, Qt::Vertical) ? hoehe : 0);
}

void komponenteAbgleichen(Durchlauf &lauf, const FormKomponente &k) {
    // Null when the object is not a widget; the Gitter and DockingManager cases work on k.objekt
    // instead.
    auto *w = qobject_cast<QWidget *>(k.objekt);
    switch (k.art) {
    case FormKomponentenArt::LayoutItem:
        groessenAbgleichen(lauf, w);
        break;
    case FormKomponentenArt::LayoutControl:
        // Reading resizes the container's children one by one: paint once, after all of them.
        if (!lauf.speichern)
            w->setUpdatesEnabled(false);
        groessenAbgleichen(lauf, w);
        if (!lauf.speichern)
            w->setUpdatesEnabled(true);
        break;
    case FormKomponentenArt::LayoutGruppe:
        gruppeAbgleichen(lauf, w);
        break;
    case FormKomponentenArt::Leiste:
        // Saving records the bar's x; loading only collects the bar, as leistenOrdnen needs every
        // bar of a row at once.
        if (lauf.speichern)
            lauf.ini.writeInteger(k.objekt->objectName(), DockedLeft, w->x());
        else if (auto *leiste = qobject_cast<QToolBar *>(w))
            lauf.leisten << leiste;
        break;
    case FormKomponentenArt::Gitter:
        gitterAbgleichen(lauf, k.objekt);
        break;
    case FormKomponentenArt::DockingManager:
        lauf.manager = qobject_cast<QMainWindow *>(k.objekt);
        break;
    case FormKomponentenArt::DockPanel:
        dockPanelAbgleichen(lauf, w);
        break;
    }
}

void komponentenAbgleichen(Durchlauf &lauf, const FormKomponenten &komponenten) {
    for (const FormKomponente &k : komponenten)
        if (nimmtTeil(k))
            komponenteAbgleichen(lauf, k);
}

} // namespace

int Komponente_Tag(const QObject *objekt) {
    // A property that is missing or not a number gives 0 through toInt.
    return objekt ? objekt->property("Tag").toInt() : 0;
}

void Form_SpeichereGroesse(QWidget *form, IniDatei &ini) {
    const QString name = form->objectName();
    ini.writeInteger(name, Height, form->height());
    ini.writeInteger(name, Width, form->width());
    // Stored state: 2 maximized, 1 minimized, 0 otherwise.
    ini.writeInteger(name, WindowState, form->isMaximized() ? 2 : (form->isMinimized() ? 1 : 0));
}

void Form_SpeichereEinstellungen(QWidget *form, const FormKomponenten &komponenten,
                                 IniDatei *gegeben) {
    IniWahl wahl(form, gegeben);
    Durchlauf lauf{.ini = *wahl.datei, .speichern = true};
    lauf.ini.writeInteger(form->objectName(), QStringLiteral("FormTag"), Komponente_Tag(form));
    // A form shown as a tab of the main manager keeps its stored size untouched.
    if (!istMdiKindImTabManager(form))
        Form_SpeichereGroesse(form, lauf.ini);
    komponentenAbgleichen(lauf, komponenten);
    // The dock arrangement and panel names are written only when a DockingManager component was
    // seen in the pass.
    if (lauf.manager) {
        lauf.ini.writeBinary(FormSektion, DockLayout, zustandEinhuellen(lauf.manager->saveState()));
        lauf.ini.writeString(FormSektion, DockNamen, lauf.panelNamen);
    }
    lauf.ini.updateFile();
}

void Form_LadeEinstellungen(QWidget *form, const FormKomponenten &komponenten, IniDatei *gegeben) {
    IniWahl wahl(form, gegeben);
    Durchlauf lauf{.ini = *wahl.datei, .speichern = false};
    // The pass comes first: it fills lauf.leisten and lauf.manager that the next steps use.
    komponentenAbgleichen(lauf, komponenten);
    leistenOrdnen(lauf.ini, lauf.leisten);
    if (!lauf.manager)
        return;
    IniDatei &ini = lauf.ini;
    QMainWindow *manager = lauf.manager;
    // A missing name list reads as "-1". A changed panel set drops the stored arrangement and
    // writes the file without letting an error escape.
    if (ini.readString(FormSektion, DockNamen, QStringLiteral("-1")) != lauf.panelNamen) {
        ini.deleteKey(FormSektion, DockLayout);
        dateiSchreibenStill(ini);
    } else if (ini.valueExists(FormSektion, DockLayout)) {
        // The current arrangement is kept so a failed restore can be undone.
        const QByteArray sicherung = manager->saveState();
        const auto gespeichert = ini.readBinary(FormSektion, DockLayout);
        const auto zustand = gespeichert ? zustandAuspacken(*gespeichert) : std::nullopt;
        // A value that cannot be read, a damaged envelope or a restore that Qt refuses brings back
        // the saved arrangement and drops the key; an empty stored value is left alone and changes
        // nothing.
        if (!gespeichert ||
            (!gespeichert->isEmpty() && (!zustand || !manager->restoreState(*zustand)))) {
            manager->restoreState(sicherung);
            ini.deleteKey(FormSektion, DockLayout);
            dateiSchreibenStill(ini);
        }
    }
    // Tab containers: tabs on top, and no panel of them can be closed.
    manager->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    // Only panels that are direct children of the manager are changed.
    for (QDockWidget *panel : manager->findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly))
        panel->setFeatures(panel->features() & ~QDockWidget::DockWidgetClosable);
}

void Form_LadeGroesse(QWidget *form, IniDatei &ini) {
    const QString name = form->objectName();
    // With no stored state, a form that is maximized now counts as 2.
    const int zustand = ini.readInteger(name, WindowState, form->isMaximized() ? 2 : 0);
    // A maximized form keeps its stored sizes unused; any other state, 1 included, restores only
    // the size.
    if (zustand == 2) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    const int breite = ini.readInteger(name, Width, form->width());
    const int hoehe = ini.readInteger(name, Height, form->height());
    // A refused size falls back to the current one, per direction.
    form->resize(groesseErlaubt(breite, Qt::Horizontal) ? breite : form->width(),
                 groesseErlaubt(hoehe, Qt::Vertical) ? hoehe : form->height());
}
