#include "platform/GridXlsxExport.h"

#include "core/Fehler.h"
#include "platform/GridRowsModel.h"
#include "platform/GridView.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int MaxEbene = 7; // Excel's deepest outline level

const QString ZuVieleZeilen = QStringLiteral(
    "Die Tabelle hat mehr Zeilen, als ein XLSX-Blatt fassen kann (höchstens 1.048.576)");

const QString ZuLangerText = QStringLiteral(
    "Ein Text ist länger, als eine XLSX-Zelle fassen kann (höchstens 32.767 Zeichen)");

[[noreturn, gnu::cold]] void scheitern(lxw_error fehler) {
    switch (fehler) {
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        throw MerovinFehler(ZuVieleZeilen);
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        throw MerovinFehler(ZuLangerText);
    default:
        throw MerovinFehler(QString::fromUtf8(lxw_strerror(fehler)));
    }
}

// libxlsxwriter leaves out what it cannot write and says so only in the
// call's result: the export fails rather than lose a cell.
inline void pruefen(lxw_error fehler) {
    if (fehler != LXW_NO_ERROR) [[unlikely]]
        scheitern(fehler);
}

// The width of a text as Calc sets it in the sheet's font (Calibri, shown as
// the metrically equal Carlito), in the unit of column widths: the font's
// digit. Per character in hundredths, from the font's advance widths, bold
// ones within `Fett` of them; a letter with a mark takes its base letter's,
// anything else a wide one.
double calcBreite(QStringView text, bool fett) {
    static constexpr std::array<quint8, 95> Ascii{
        45,  65,  81,  99,  100, 141, 135, 44,  60,  60,  99, 99,  50, 61,  50,  80,  // ' '..'/'
        100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 53, 53,  99, 99,  99,  92,  // '0'..'?'
        177, 115, 108, 106, 122, 97,  91,  125, 123, 50,  63, 103, 83, 169, 128, 131, // '@'..'O'
        102, 133, 108, 91,  97,  127, 112, 176, 103, 97,  93, 61,  80, 61,  99,  99,  // 'P'..'_'
        58,  95,  104, 84,  104, 99,  61,  93,  104, 46,  48, 90,  46, 158, 104, 104, // '`'..'o'
        104, 104, 69,  78,  67,  104, 90,  141, 86,  90,  78, 64,  91, 64,  99};      // 'p'..'~'
    constexpr double Fett = 1.07;
    const auto ascii = [](char16_t c) { return c >= 32 && c < 127 ? int(Ascii[c - 32]) : -1; };
    int summe = 0;
    for (const QChar c : text) {
        int breite = ascii(c.unicode());
        if (breite < 0)
            breite = c == u'€' ? 100 : c == u'ß' ? 104 : -1;
        if (breite < 0 && c.decompositionTag() == QChar::Canonical)
            breite = ascii(c.decomposition().front().unicode());
        summe += breite < 0 ? 200 : breite;
    }
    return summe / 100.0 * (fett ? Fett : 1.0);
}

// The column width that holds a text of `breite`: a tenth more and a digit
// of room, for a font that stands in for Carlito.
double spaltenBreite(double breite) {
    return breite * 1.1 + 1;
}

// One call to libxlsxwriter, worked out by the thread that reads the cells.
struct Eintrag {
    enum Art : quint8 { Zeile, Zahl, Summe, Datum, Wahr, Text, EigenerText };
    Art art;
    lxw_col_t x;
    lxw_row_t zeile;
    lxw_format *format;
    union {
        lxw_row_col_options optionen; // Zeile
        double zahl;                  // Zahl, Summe (in the column's group sum format)
        lxw_datetime datum;           // Datum
        int wahr;                     // Wahr
        const char *text;             // Text: UTF-8 kept for the whole export
        size_t anfang;                // EigenerText: its place in the piece's texts
    };
};

// The calls for a run of shown rows.
struct Stueck {
    std::vector<Eintrag> eintraege;
    std::string texte; // of the EigenerText entries, each ending in a zero
};

// Hands the pieces from the reading thread to the writing one, a few ahead
// at most, and the written pieces back for their memory. A side that fails
// closes it, so that the other one waits for nothing more and stops.
class Band {
public:
    Stueck leeres() {
        std::lock_guard sperre(m_mutex);
        if (m_frei.empty())
            return {};
        Stueck s = std::move(m_frei.back());
        m_frei.pop_back();
        s.eintraege.clear();
        s.texte.clear();
        return s;
    }
    // False once the band is closed: the piece is dropped and reading ends.
    bool abgeben(Stueck s) {
        std::unique_lock sperre(m_mutex);
        m_platz.wait(sperre, [&] { return m_voll.size() < Voraus || m_zu; });
        if (m_zu)
            return false;
        m_voll.push_back(std::move(s));
        m_da.notify_one();
        return true;
    }
    void ende() {
        std::lock_guard sperre(m_mutex);
        m_ende = true;
        m_da.notify_one();
    }
    void schliessen() {
        std::lock_guard sperre(m_mutex);
        m_zu = true;
        m_da.notify_one();
        m_platz.notify_one();
    }
    // Nothing once the reader has ended and every piece is taken, or once
    // the band is closed.
    std::optional<Stueck> nehmen() {
        std::unique_lock sperre(m_mutex);
        m_da.wait(sperre, [&] { return !m_voll.empty() || m_ende || m_zu; });
        if (m_voll.empty() || m_zu)
            return std::nullopt;
        Stueck s = std::move(m_voll.front());
        m_voll.pop_front();
        m_platz.notify_one();
        return s;
    }
    void zurueck(Stueck s) {
        std::lock_guard sperre(m_mutex);
        m_frei.push_back(std::move(s));
    }

private:
    static constexpr size_t Voraus = 4;
    std::mutex m_mutex;
    std::condition_variable m_da, m_platz;
    std::deque<Stueck> m_voll;
    std::vector<Stueck> m_frei;
    bool m_ende = false;
    bool m_zu = false;
};

class Schreiber {
public:
    Schreiber(const GridView &view, lxw_workbook *buch)
        : m_view(view), m_proxy(*view.proxy()), m_buch(buch),
          m_blatt(workbook_add_worksheet(buch, "Tabelle1")),
          m_spalten(view.visibleColumnsInOrder()) {
        worksheet_outline_settings(m_blatt, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
        m_fett = workbook_add_format(buch);
        format_set_bold(m_fett);
        m_kursiv = workbook_add_format(buch);
        format_set_italic(m_kursiv);
        // A group footer names its group in its first column without a sum,
        // the text running on up to the next sum; with a sum in every column
        // only its place under the group says it.
        for (int x = 0; x < m_spalten.size(); ++x)
            if (m_view.column(m_spalten[x]).groupSumme == GridSumme::Keine) {
                m_fussText = {x, x + 1};
                while (m_fussText.bis < m_spalten.size() &&
                       m_view.column(m_spalten[m_fussText.bis]).groupSumme == GridSumme::Keine)
                    ++m_fussText.bis;
                break;
            }
        m_gruppenText = {0, int(m_spalten.size())};
    }

    void alles() {
        const QVector<GridProxy::Zeile> alle = m_proxy.allRows();
        // Told before anything is written: the header, the rows and the footer.
        const bool fuss = std::any_of(m_spalten.cbegin(), m_spalten.cend(),
                                      [&](int s) { return m_proxy.footerSum(s).has_value(); });
        if (1 + alle.size() + (fuss ? 1 : 0) > LXW_ROW_MAX)
            throw MerovinFehler(ZuVieleZeilen);
        spaltenVorbereiten();
        for (int x = 0; x < m_spalten.size(); ++x) {
            const QString titel = m_view.column(m_spalten[x]).shownCaption();
            text(0, x, titel, m_fett);
            m_vorbereitet[size_t(x)].breite = calcBreite(titel, true);
        }
        m_zeile = 1;
        zeilen(alle);
        for (int x = 0; x < m_spalten.size(); ++x)
            if (const auto summe = m_proxy.footerSum(m_spalten[x])) {
                pruefen(worksheet_write_number(m_blatt, m_zeile, lxw_col_t(x), summe->alsDouble(),
                                               summenFormat(m_spalten[x], true)));
                Spalte &v = m_vorbereitet[size_t(x)];
                v.breite = std::max(
                    v.breite,
                    calcBreite(summenZahlenFormat(m_spalten[x], true).anwenden(*summe), true));
            }
        breitenSetzen();
    }

private:
    // One thread reads the grid's cells and works out each call; this one,
    // the only one that touches the workbook, makes the calls meanwhile.
    // While the reader runs, nothing else reads the grid: its caches fill on
    // first use. Only the grid's own row store is read on another thread;
    // any other model (a table of the database connection) is read here.
    void zeilen(const QVector<GridProxy::Zeile> &alle) {
        if (!qobject_cast<const GridRowsModel *>(m_proxy.cells().quelle())) {
            lesen(alle, [this](Stueck &s) {
                schreiben(s);
                s.eintraege.clear();
                s.texte.clear();
                return true;
            });
        } else {
            nebenher(alle);
        }
        m_zeile += lxw_row_t(alle.size());
    }

    // Reads on a thread of its own while this one writes. Either side that
    // throws closes the band and so ends the other; the reader is joined in
    // any case, and the exception goes on to the caller: the writer's when
    // it threw, else the reader's.
    void nebenher(const QVector<GridProxy::Zeile> &alle) {
        Band band;
        std::exception_ptr leseFehler;
        std::jthread leser([&] {
            try {
                lesen(alle, [&](Stueck &s) {
                    if (!band.abgeben(std::move(s)))
                        return false;
                    s = band.leeres();
                    return true;
                });
                band.ende();
            } catch (...) {
                leseFehler = std::current_exception();
                band.schliessen();
            }
        });
        try {
            while (std::optional<Stueck> s = band.nehmen()) {
                schreiben(*s);
                band.zurueck(std::move(*s));
            }
        } catch (...) {
            band.schliessen();
            throw;
        }
        leser.join();
        if (leseFehler)
            std::rethrow_exception(leseFehler);
    }

    // Hands on each full piece, and the last one, to `abgeben`, which leaves
    // an empty piece in its place, or stops the reading by returning false.
    template <typename Abgeben>
    void lesen(const QVector<GridProxy::Zeile> &alle, const Abgeben &abgeben) {
        constexpr size_t Groesse = 4096; // entries per piece
        Stueck s;
        for (qsizetype i = 0; i < alle.size(); ++i) {
            vorladen(alle, i);
            const GridProxy::Zeile &z = alle[i];
            const lxw_row_t zeile = m_zeile + lxw_row_t(i);
            const auto ebene = uint8_t(std::min(z.ebene, MaxEbene));
            if (ebene > 0 || z.versteckt || z.zu) {
                Eintrag &e =
                    s.eintraege.emplace_back(Eintrag{Eintrag::Zeile, 0, zeile, nullptr, {}});
                e.optionen = {z.versteckt, ebene, z.zu};
            }
            switch (z.art) {
            case GridZeilenArt::Gruppe:
                eigenerText(s, zeile, 0, z.text, m_fett);
                m_gruppenText.sehen(calcBreite(z.text, true));
                break;
            case GridZeilenArt::GruppenFuss:
                if (m_fussText.von >= 0 && !z.text.isEmpty()) {
                    eigenerText(s, zeile, m_fussText.von, z.text, m_kursiv);
                    m_fussText.sehen(calcBreite(z.text, false));
                }
                for (int x = 0; x < m_spalten.size(); ++x)
                    if (const auto summe = z.summen.value(m_spalten.at(x))) {
                        zahl(s, Eintrag::Summe, zeile, x, *summe, nullptr);
                        m_vorbereitet[size_t(x)].summen.sehen(*summe);
                    }
                break;
            case GridZeilenArt::Daten:
                daten(s, zeile, z.quellZeile);
                break;
            }
            if (s.eintraege.size() >= Groesse && !abgeben(s))
                return;
        }
        abgeben(s);
    }

    void schreiben(const Stueck &s) {
        for (const Eintrag &e : s.eintraege) {
            switch (e.art) {
            case Eintrag::Zeile: {
                lxw_row_col_options optionen = e.optionen;
                pruefen(worksheet_set_row_opt(m_blatt, e.zeile, LXW_DEF_ROW_HEIGHT, nullptr,
                                              &optionen));
                break;
            }
            case Eintrag::Zahl:
                pruefen(worksheet_write_number(m_blatt, e.zeile, e.x, e.zahl, e.format));
                break;
            case Eintrag::Summe:
                pruefen(worksheet_write_number(m_blatt, e.zeile, e.x, e.zahl,
                                               summenFormat(m_spalten.at(e.x), false)));
                break;
            case Eintrag::Datum: {
                lxw_datetime datum = e.datum;
                pruefen(worksheet_write_datetime(m_blatt, e.zeile, e.x, &datum, e.format));
                break;
            }
            case Eintrag::Wahr:
                pruefen(worksheet_write_boolean(m_blatt, e.zeile, e.x, e.wahr, e.format));
                break;
            case Eintrag::Text:
                pruefen(worksheet_write_string(m_blatt, e.zeile, e.x, e.text, e.format));
                break;
            case Eintrag::EigenerText:
                pruefen(worksheet_write_string(m_blatt, e.zeile, e.x, s.texte.data() + e.anfang,
                                               e.format));
                break;
            }
        }
    }

    // The records come in the shown order, which leaps through memory: the
    // cells of the rows ahead are asked for early, their strings' characters
    // once the cells are at hand.
    void vorladen(const QVector<GridProxy::Zeile> &alle, qsizetype i) const {
        constexpr qsizetype Voraus = 8;
        const GridZellen &zellen = m_proxy.cells();
        for (const auto &[weit, zeichen] : {std::pair(Voraus, false), std::pair(Voraus / 2, true)})
            if (i + weit < alle.size() && alle[i + weit].art == GridZeilenArt::Daten)
                for (int s : std::as_const(m_spalten))
                    zellen.vorladen(alle[i + weit].quellZeile, s, zeichen);
    }

    // The smallest and the largest of a column's numbers: between them, the
    // one with the longest text in the column's format.
    struct Spanne {
        double kleinste = 0, groesste = 0;
        std::optional<GridZahl> klein, gross;
        void sehen(const GridZahl &z) {
            const double d = z.alsDouble();
            if (!klein || d < kleinste) {
                kleinste = d;
                klein = z;
            }
            if (!gross || d > groesste) {
                groesste = d;
                gross = z;
            }
        }
        double breite(const GridZahlenFormat &f, bool fett) const {
            return klein ? std::max(calcBreite(f.anwenden(*klein), fett),
                                    calcBreite(f.anwenden(*gross), fett))
                         : 0.0;
        }
    };

    // What every cell of a shown column needs, worked out once per export,
    // and what the widest of its cells needs.
    struct Spalte {
        int spalte;
        GridSpaltenArt art;
        bool lookup;
        lxw_format *format;             // numbers and dates
        bool zahlQuelle;                // the source's numeric texts, as read from the database
        std::vector<QByteArray> utf8{}; // texts, per distinct text when the dictionary is built
        double breite = 0;              // of the caption and the texts
        Spanne zahlen{};                // in the column's format (Zahl) or as they are (Text)
        Spanne summen{};                // of the group footers

        void text(const QString &t) { breite = std::max(breite, calcBreite(t, false)); }
    };

    // A text that runs on over the empty cells to its right, from column
    // `von` up to `bis`, and the widest of them.
    struct Ueberlauf {
        int von = -1, bis = -1;
        double breite = 0;
        void sehen(double b) { breite = std::max(breite, b); }
    };

    // Each column as wide as its widest cell; where a text running over
    // empty cells needs more than their columns give, its first one widens.
    void breitenSetzen() {
        std::vector<double> breiten;
        for (const Spalte &v : std::as_const(m_vorbereitet)) {
            const GridColumn &spalte = m_view.column(v.spalte);
            const GridZahlenFormat zahlFormat = spalte.art == GridSpaltenArt::Zahl
                                                    ? m_proxy.cells().format(v.spalte)
                                                    : GridZahlenFormat{};
            double b = std::max({v.breite, v.zahlen.breite(zahlFormat, false),
                                 v.summen.breite(summenZahlenFormat(v.spalte, false), false)});
            if (v.art == GridSpaltenArt::Datum)
                b = std::max(b, calcBreite(u"00.00.0000", false));
            else if (v.art == GridSpaltenArt::DatumZeit)
                b = std::max(b, calcBreite(u"00.00.0000 00:00:00", false));
            else if (v.art == GridSpaltenArt::Bool && !v.lookup)
                b = std::max(b, calcBreite(u"FALSCH", false)); // Calc's German "false"
            breiten.push_back(spaltenBreite(std::max(b, 2.0)));
        }
        for (const Ueberlauf &u : {m_gruppenText, m_fussText}) {
            if (u.von < 0 || u.breite == 0)
                continue;
            const double frei =
                std::accumulate(breiten.begin() + u.von, breiten.begin() + u.bis, 0.0);
            breiten[size_t(u.von)] += std::max(0.0, spaltenBreite(u.breite) - frei);
        }
        for (size_t x = 0; x < breiten.size(); ++x)
            pruefen(worksheet_set_column(m_blatt, lxw_col_t(x), lxw_col_t(x), breiten[x], nullptr));
    }

    static bool istZahl(const QVariant &wert) {
        switch (wert.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    }

    void spaltenVorbereiten() {
        const GridZellen &zellen = m_proxy.cells();
        for (int s : std::as_const(m_spalten)) {
            const GridColumn &spalte = m_view.column(s);
            const auto *zeilen = qobject_cast<const GridRowsModel *>(zellen.quelle());
            const int q = zellen.quellSpalte(s);
            Spalte v{.spalte = s,
                     .art = spalte.art,
                     .lookup = spalte.isLookup(),
                     .format = nullptr,
                     .zahlQuelle = zeilen && q >= 0 && zeilen->hasNumericText(q)};
            if (spalte.art == GridSpaltenArt::Zahl)
                v.format = format(zellen.format(s).excel());
            else if (spalte.art == GridSpaltenArt::Datum)
                v.format = format(QStringLiteral("dd.mm.yyyy"));
            else if (spalte.art == GridSpaltenArt::DatumZeit)
                v.format = format(QStringLiteral("dd.mm.yyyy hh:mm:ss"));
            // A lookup's dictionary costs one light pass; a text column's is
            // used once some step has built it.
            if (v.lookup || (v.art == GridSpaltenArt::Text && zellen.hatTexte(s)))
                v.utf8.resize(size_t(zellen.texte(s).text.size()));
            m_vorbereitet.push_back(std::move(v));
        }
    }

    void textZelle(Stueck &s, lxw_row_t zeile, int x, Spalte &v, int quellZeile) {
        const GridZellen &zellen = m_proxy.cells();
        if (v.utf8.empty()) {
            const QString text = zellen.anzeige(quellZeile, v.spalte);
            v.text(text);
            eigenerText(s, zeile, x, text, nullptr);
            return;
        }
        const int id = zellen.texte(v.spalte).id[quellZeile];
        QByteArray &b = v.utf8[size_t(id)];
        if (b.isNull()) {
            const QString &text = zellen.texte(v.spalte).text[id];
            v.text(text);
            b = text.toUtf8();
        }
        Eintrag &e =
            s.eintraege.emplace_back(Eintrag{Eintrag::Text, lxw_col_t(x), zeile, nullptr, {}});
        e.text = b.constData();
    }

    void daten(Stueck &s, lxw_row_t zeile, int quellZeile) {
        const GridZellen &zellen = m_proxy.cells();
        for (int x = 0; x < int(m_vorbereitet.size()); ++x) {
            Spalte &v = m_vorbereitet[size_t(x)];
            const GridZellen::Wert zelle = zellen.zelle(quellZeile, v.spalte);
            const QVariant &wert = *zelle;
            if (!wert.isValid() || wert.isNull())
                continue;
            if (v.lookup) {
                textZelle(s, zeile, x, v, quellZeile);
                continue;
            }
            switch (v.art) {
            case GridSpaltenArt::Zahl:
                if (const auto &z = zellen.zahl(quellZeile, v.spalte)) {
                    zahl(s, Eintrag::Zahl, zeile, x, *z, v.format);
                    v.zahlen.sehen(*z);
                    break;
                }
                textZelle(s, zeile, x, v, quellZeile);
                break;
            case GridSpaltenArt::Datum:
            case GridSpaltenArt::DatumZeit: {
                const bool nurDatum = v.art == GridSpaltenArt::Datum;
                // A date alone needs no time of day and so no time zone.
                const QDateTime t = wert.typeId() != QMetaType::QDate ? wert.toDateTime()
                                    : nurDatum ? QDateTime(wert.toDate(), QTime(0, 0), Qt::UTC)
                                               : wert.toDate().startOfDay();
                Eintrag &e = s.eintraege.emplace_back(
                    Eintrag{Eintrag::Datum, lxw_col_t(x), zeile, v.format, {}});
                e.datum = {t.date().year(),
                           t.date().month(),
                           t.date().day(),
                           nurDatum ? 0 : t.time().hour(),
                           nurDatum ? 0 : t.time().minute(),
                           nurDatum ? 0.0 : t.time().second() + t.time().msec() / 1000.0};
                break;
            }
            case GridSpaltenArt::Bool: {
                Eintrag &e = s.eintraege.emplace_back(
                    Eintrag{Eintrag::Wahr, lxw_col_t(x), zeile, nullptr, {}});
                e.wahr = gridWahr(wert) ? 1 : 0;
                break;
            }
            case GridSpaltenArt::Text:
                // Numbers shown as text (a document number) stay numbers in the file.
                if (v.zahlQuelle || istZahl(wert))
                    if (const auto &z = zellen.zahl(quellZeile, v.spalte)) {
                        zahl(s, Eintrag::Zahl, zeile, x, *z, nullptr);
                        v.zahlen.sehen(*z);
                        break;
                    }
                textZelle(s, zeile, x, v, quellZeile);
                break;
            }
        }
    }

    lxw_format *summenFormat(int spalte, bool fuss) {
        const int schluessel = spalte * 2 + (fuss ? 1 : 0);
        if (const auto it = m_summenFormate.constFind(schluessel); it != m_summenFormate.cend())
            return *it;
        const GridZahlenFormat f = summenZahlenFormat(spalte, fuss);
        const QString excel =
            f.dezimalen < 0 ? u'"' + f.prefix + QStringLiteral("\"General") : f.excel();
        return m_summenFormate.insert(schluessel, format(excel, fuss)).value();
    }

    // The sum's format with the summary's kind before the number in both
    // sections, so that the file says what the number is ("Summe: 1.334,00 €").
    GridZahlenFormat summenZahlenFormat(int spalte, bool fuss) const {
        const GridColumn &s = m_view.column(spalte);
        const GridSumme art = fuss ? s.footerSumme : s.groupSumme;
        GridZahlenFormat f;
        if (art == GridSumme::Anzahl)
            f.dezimalen = 0;
        else
            f = GridZahlenFormat::parse(s.summenFormat.isEmpty() ? s.displayFormat
                                                                 : s.summenFormat);
        const QString name = gridSummenName(art) + QStringLiteral(": ");
        if (f.dezimalen >= 0 && !f.negEigen) {
            f.negEigen = true;
            f.negPrefix = u'-' + f.prefix;
            f.negSuffix = f.suffix;
        }
        f.prefix = name + f.prefix;
        f.negPrefix = name + f.negPrefix;
        return f;
    }

    lxw_format *format(const QString &zahlenFormat, bool fett = false) {
        if (zahlenFormat.isEmpty() && !fett)
            return nullptr;
        const QString schluessel = zahlenFormat + (fett ? QStringLiteral("|b") : QString());
        if (lxw_format *f = m_formate.value(schluessel))
            return f;
        lxw_format *f = workbook_add_format(m_buch);
        if (!zahlenFormat.isEmpty())
            format_set_num_format(f, zahlenFormat.toUtf8().constData());
        if (fett)
            format_set_bold(f);
        m_formate.insert(schluessel, f);
        return f;
    }

    void text(lxw_row_t zeile, int x, const QString &t, lxw_format *f) {
        pruefen(worksheet_write_string(m_blatt, zeile, lxw_col_t(x), t.toUtf8().constData(), f));
    }

    static void eigenerText(Stueck &s, lxw_row_t zeile, int x, const QString &t, lxw_format *f) {
        Eintrag &e =
            s.eintraege.emplace_back(Eintrag{Eintrag::EigenerText, lxw_col_t(x), zeile, f, {}});
        e.anfang = s.texte.size();
        const QByteArray utf8 = t.toUtf8();
        s.texte.append(utf8.constData(), size_t(utf8.size()) + 1); // with its zero
    }

    static void zahl(Stueck &s, Eintrag::Art art, lxw_row_t zeile, int x, const GridZahl &z,
                     lxw_format *f) {
        Eintrag &e = s.eintraege.emplace_back(Eintrag{art, lxw_col_t(x), zeile, f, {}});
        e.zahl = z.alsDouble();
    }

    const GridView &m_view;
    const GridProxy &m_proxy;
    lxw_workbook *m_buch;
    lxw_worksheet *m_blatt;
    QList<int> m_spalten;
    lxw_format *m_fett = nullptr;
    lxw_format *m_kursiv = nullptr; // the group footer's caption, italic as in the grid
    Ueberlauf m_gruppenText, m_fussText;
    QHash<QString, lxw_format *> m_formate;
    std::vector<Spalte> m_vorbereitet;
    QHash<int, lxw_format *> m_summenFormate;
    lxw_row_t m_zeile = 0;
};

// libxlsxwriter assembles each part of the file in a temporary file before
// zipping it. On a disk these writes wait for the disk once a few exports
// have run; a memory file system (the user's runtime folder or the system's
// shared memory) takes them at once. libxlsxwriter does not notice a write
// that fails for want of room, so a memory file system is only taken with
// room to spare for the export's parts.
QByteArray speicherOrdner(const GridView &view) {
    constexpr qint64 ProZelle = 64; // about what a cell takes in the sheet's XML
    const qint64 bedarf = 2 * ProZelle * (qint64(view.proxy()->cells().zeilen()) + 2) *
                          (qint64(view.visibleColumnsInOrder().size()) + 1);
    for (const QString &ort :
         {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")}) {
        const QFileInfo info(ort);
        if (ort.isEmpty() || !info.isDir() || !info.isWritable())
            continue;
        const QStorageInfo platz(ort);
        if (platz.fileSystemType() == "tmpfs" && platz.bytesAvailable() > bedarf)
            return QFile::encodeName(ort);
    }
    return {};
}

// Nothing when the workbook cannot be begun.
std::optional<lxw_error> schreiben(const GridView &view, const QString &pfad, QByteArray ordner) {
    lxw_workbook_options optionen{};
    optionen.tmpdir = ordner.isEmpty() ? nullptr : ordner.data();
    // Freed without a file when the writing throws.
    std::unique_ptr<lxw_workbook, decltype(&lxw_workbook_free)> buch(
        workbook_new_opt(pfad.toUtf8().constData(), &optionen), &lxw_workbook_free);
    if (!buch)
        return std::nullopt;
    Schreiber(view, buch.get()).alles();
    return workbook_close(buch.release());
}

} // namespace

bool gridXlsxSchreiben(const GridView &view, const QString &pfad, QString *fehler) {
    const auto scheitern = [&](const QString &grund) {
        if (fehler)
            *fehler = grund + QStringLiteral(": ") + pfad;
        return false;
    };
    // The workbook is written under a name of its own beside the target and
    // takes the target's place only once libxlsxwriter reports it complete: a
    // full disk leaves no half-written export that looks like a finished one.
    QTemporaryFile entstehend(pfad + QStringLiteral(".XXXXXX"));
    if (!entstehend.open())
        return scheitern(QStringLiteral("Die Datei kann nicht angelegt werden"));
    entstehend.close();
    const QString neu = entstehend.fileName();
    const QByteArray ordner = speicherOrdner(view);
    std::optional<lxw_error> ergebnis;
    // What throws (memory that runs out while the cells are read or written)
    // fails the export as a full disk does.
    try {
        ergebnis = schreiben(view, neu, ordner);
        if (ergebnis == LXW_ERROR_CREATING_TMPFILE && !ordner.isEmpty())
            ergebnis = schreiben(view, neu, {}); // the memory file system is full
    } catch (const std::exception &ausnahme) {
        return scheitern(Fehler_Text(ausnahme));
    }
    if (!ergebnis)
        return scheitern(QStringLiteral("Die Datei kann nicht angelegt werden"));
    if (*ergebnis != LXW_NO_ERROR)
        return scheitern(QString::fromUtf8(lxw_strerror(*ergebnis)));
    if (std::rename(QFile::encodeName(neu).constData(), QFile::encodeName(pfad).constData()) != 0)
        return scheitern(QStringLiteral("Die Datei kann nicht gespeichert werden"));
    return true;
}
