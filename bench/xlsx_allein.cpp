// The baseline of the export figures in bench_grid: libxlsxwriter alone writes
// the cells that the grid's export writes for bench_grid's invoice rows (the
// visible columns, their captions, the footer sums), with the rows made
// before the clock starts. Prints the milliseconds from the new workbook to
// the closed file.
//
//   xlsx_allein ROWS FILE [TEMPFOLDER]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

// One row of cells. The number is a double because it is written as a numeric cell, and the date
// carries no time of day.
struct Rechnung {
    double nummer;
    lxw_datetime datum;
    bool bezahlt, fibu;
    const char *status;
    std::string kunde;
    double netto, mwst;
    std::string auftrag;
    const char *art;
};

// The same values as bench_grid's rechnungen().
std::vector<Rechnung> rechnungen(int anzahl) {
    using namespace std::chrono;
    const char *const namen[] = {"Müller", "Meier",  "Schulz", "Ärztehaus Nord", "Zander",
                                 "adler",  "Becker", "Öztürk", "Fischer",        "Wagner"};
    std::vector<Rechnung> zeilen;
    zeilen.reserve(size_t(anzahl));
    const sys_days start = 2024y / January / 1;
    for (int i = 0; i < anzahl; ++i) {
        // Net is in cents, below 1,000,000, and VAT is 19% cut by integer division. For example, i
        // = 1 gives 7919 cents, which is 79.19, and 7919 * 19 / 100 = 1504, which is 15.04. The LL
        // keeps i * 7919 from overflowing int at large row counts.
        const long long netto = (i * 7919LL) % 1000000, mwst = netto * 19 / 100;
        // Dates repeat every 900 days from the start day.
        const year_month_day tag{start + days(i % 900)};
        // Every 3rd row is paid, every 7th has fibu set, every 5th is "in Arbeit" and every 11th
        // is a Sonderrechnung. The order number is 220000 + i / 3, so three invoices share each
        // order.
        zeilen.push_back(
            {double(230000 + i),
             {int(tag.year()), int(unsigned(tag.month())), int(unsigned(tag.day())), 0, 0, 0.0},
             i % 3 == 0,
             i % 7 == 0,
             i % 5 == 0 ? "01 - in Arbeit" : "04 - erstellt",
             std::string(namen[i % 10]) + ' ' + std::to_string(i % 997),
             double(netto) / 100,
             double(mwst) / 100,
             std::to_string(220000 + i / 3),
             i % 11 == 0 ? "Sonderrechnung" : "Rechnung"});
    }
    return zeilen;
}

// The thirteen captions match the column indices 0 to 12 that the cell writes use below.
const char *const Ueberschriften[] = {"Rechnung", "Datum",   "B",           "F",     "Status",
                                      "Kunde",    "Summe",   "Rabatt_Wert", "Netto", "MWST_Wert",
                                      "Brutto",   "Auftrag", "Art"};

// The formats are made once per workbook and shared by every cell.
void schreiben(lxw_workbook *buch, const std::vector<Rechnung> &zeilen) {
    lxw_worksheet *blatt = workbook_add_worksheet(buch, "Tabelle1");
    lxw_format *fett = workbook_add_format(buch);
    format_set_bold(fett);
    lxw_format *datum = workbook_add_format(buch);
    format_set_num_format(datum, "dd.mm.yyyy");
    lxw_format *euro = workbook_add_format(buch);
    format_set_num_format(euro, "#,##0.00 \"€\";-#,##0.00 \"€\"");
    lxw_format *euroFett = workbook_add_format(buch);
    format_set_num_format(euroFett, "#,##0.00 \"€\";-#,##0.00 \"€\"");
    format_set_bold(euroFett);
    for (lxw_col_t x = 0; x < std::size(Ueberschriften); ++x) {
        worksheet_set_column(blatt, x, x, 12, nullptr);
        worksheet_write_string(blatt, 0, x, Ueberschriften[x], fett);
    }
    double summe = 0, mwst = 0;
    lxw_row_t y = 1;
    for (const Rechnung &r : zeilen) {
        worksheet_write_number(blatt, y, 0, r.nummer, nullptr);
        // The date is copied because worksheet_write_datetime takes a non-const pointer.
        lxw_datetime tag = r.datum;
        worksheet_write_datetime(blatt, y, 1, &tag, datum);
        worksheet_write_boolean(blatt, y, 2, r.bezahlt, nullptr);
        worksheet_write_boolean(blatt, y, 3, r.fibu, nullptr);
        worksheet_write_string(blatt, y, 4, r.status, nullptr);
        worksheet_write_string(blatt, y, 5, r.kunde.c_str(), nullptr);
        worksheet_write_number(blatt, y, 6, r.netto, euro);
        // Column 7 is always 0, and the net value fills both column 6 and column 8.
        worksheet_write_number(blatt, y, 7, 0, euro);
        worksheet_write_number(blatt, y, 8, r.netto, euro);
        worksheet_write_number(blatt, y, 9, r.mwst, euro);
        worksheet_write_number(blatt, y, 10, r.netto + r.mwst, euro);
        worksheet_write_string(blatt, y, 11, r.auftrag.c_str(), nullptr);
        worksheet_write_string(blatt, y, 12, r.art, nullptr);
        summe += r.netto;
        mwst += r.mwst;
        ++y;
    }
    // The footer goes in the row after the last data row, summing columns 6 to 10.
    for (const auto &[x, wert] : {std::pair{6, summe}, std::pair{7, 0.0}, std::pair{8, summe},
                                  std::pair{9, mwst}, std::pair{10, summe + mwst}})
        worksheet_write_number(blatt, y, lxw_col_t(x), wert, euroFett);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xlsx_allein ROWS FILE [TEMPFOLDER]\n");
        return 2;
    }
    // The rows are built before the clock starts. A ROWS value that is not a number gives atoi's
    // 0, which still writes the captions and the footer.
    const std::vector<Rechnung> zeilen = rechnungen(std::atoi(argv[1]));
    lxw_workbook_options optionen{};
    optionen.tmpdir = argc > 3 ? argv[3] : nullptr;
    // The clock covers creating the workbook, the cell writes and the close.
    const auto anfang = std::chrono::steady_clock::now();
    lxw_workbook *buch = workbook_new_opt(argv[2], &optionen);
    if (!buch)
        return 1;
    schreiben(buch, zeilen);
    // The time is taken right after the close, but a failed close prints its error and returns 1
    // with no figure.
    const lxw_error fehler = workbook_close(buch);
    const std::chrono::duration<double, std::milli> zeit =
        std::chrono::steady_clock::now() - anfang;
    if (fehler != LXW_NO_ERROR) {
        std::fprintf(stderr, "%s\n", lxw_strerror(fehler));
        return 1;
    }
    // Only the milliseconds are printed, so a caller can read them as a single number.
    std::printf("%.2f\n", zeit.count());
    return 0;
}
