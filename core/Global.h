#pragma once
// Application-wide state: the few shared records every unit reads in place.

#include <QColor>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>

class QMdiArea;
class QLabel;

// Kind of object a form, editor, picker or settings section works on. The
// ordinals are written into settings keys and must never change.
enum class tDetailTyp : std::uint8_t {
    tdt_Ohne = 0,
    tdt_Benutzer = 1,
    tdt_kunden = 2,
    tdt_Artikel = 3,
    tdt_xxx_4 = 4,
    tdt_Auftrag = 5,
    tdt_Rechnung = 6,
    tdt_Zahlbed = 7,
    tdt_typ_last_element = 8,
};

inline int Ordinal(tDetailTyp typ) {
    return static_cast<int>(typ);
}

struct TRGlobal {
    QString ApplicationTitel;
    QString Version;
    QString EXE;
    QString Version_DB;
    bool DevelopmentMode = false;
    bool Development_Server = false;
    QSqlDatabase SQL_Server;
    QMdiArea *HauptMDIManager = nullptr;
    QLabel *HauptImage = nullptr;
};

// Folders of the program; each ends with a path delimiter.
struct TRLWL {
    QString INI;
    QString EXE;
    QString USER;
    QString TEMP;
};

// The logged-in user; written only by the login.
struct TRCode {
    int User_ID = 0;
    QString VollName;
};

// Values a picker hands back to its caller; only lfdnr is used.
struct TRReturnValues {
    QString Text;
    int lfdnr = 0;
    int aIntID = 0;
    QString FileName;
    double aDouble = 0;
    QChar aChar;
};

// Outcome of the start: -1 failed or not yet succeeded, 1 succeeded.
extern int ApplicationTag;

extern TRGlobal RGlobal;
extern TRLWL RLWL;
extern TRCode RCode;
extern TRReturnValues RReturnValues;

// The entries of Farben, by their colour; a list or editor says what each marks.
namespace Farbe {
enum : int {
    Pink,
    Gelb,
    Kornblumenblau,
    Schiefergrau,
    Blassgruen,
    Waldgruen,
    Weiss,
    Aqua,
    Pflaume,
    Koralle,
    Grau,
    Hinweisgrund, // the desktop's tool-tip background
    Menuegrund,   // the desktop's menu background
    Orange,
    Anzahl
};
} // namespace Farbe

constexpr int FarbenAnzahl = Farbe::Anzahl;
extern QColor Farben[FarbenAnzahl];

// Fills the colour table once at start; Hinweisgrund and Menuegrund follow the desktop's palette.
void Farben_Init();
