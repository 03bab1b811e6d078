// Time to open a layout file that holds many keys a window does not use
// (KeyN=N lines beside the window's own keys) and read the window's keys from
// it, at 10,000, 100,000 and 1,000,000 extra keys. The baseline is reading the
// file's bytes and splitting them into lines, which any reader must do, in
// turns with the open.

#include "bench/BenchDb.h"
#include "platform/IniDatei.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Runs = 5;

void schreiben(const QString &pfad, int extra) {
    QByteArray text = "[Form]\nWidth=800\nHeight=600\n[View_Basis_]\nmitFilter=1\n";
    for (int i = 0; i < extra; ++i)
        text += "Key" + QByteArray::number(i) + '=' + QByteArray::number(i) + '\n';
    QFile datei(pfad);
    if (datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        datei.write(text);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("Form_Artikel.ini"));
    std::printf("layout file with extra keys, %d pairs in turns with the plain read\n", Runs);
    double vorher = 0, vorherBasis = 0;
    bool gut = true;
    for (int extra : {10000, 100000, 1000000}) {
        schreiben(pfad, extra);
        const Bench::Paare p = Bench::paare(
            Runs,
            [&] {
                QElapsedTimer uhr;
                uhr.start();
                const IniDatei ini(pfad);
                gut =
                    gut &&
                    ini.readInteger(QStringLiteral("Form"), QStringLiteral("Width"), 0) == 800 &&
                    ini.readBool(QStringLiteral("View_Basis_"), QStringLiteral("mitFilter"), false);
                return Bench::ms(uhr);
            },
            [&] {
                QElapsedTimer uhr;
                uhr.start();
                QFile datei(pfad);
                datei.open(QIODevice::ReadOnly);
                const qsizetype zeilen = QString::fromUtf8(datei.readAll()).split(u'\n').size();
                gut = gut && zeilen > extra;
                return Bench::ms(uhr);
            });
        const double o = Bench::median(p.a);
        const QByteArray name =
            QStringLiteral("layout file open, %1 extra keys").arg(extra).toUtf8();
        Bench::figure(name.constData(), p, "ms", extra == 100000 ? "<= 1000 ms" : "-",
                      extra != 100000 || o <= 1000);
        if (vorher > 0)
            std::printf("growth for 10x the keys: %.1fx, the plain read's %.1fx\n", o / vorher,
                        Bench::median(p.b) / vorherBasis);
        vorher = o;
        vorherBasis = Bench::median(p.b);
    }
    return gut ? 0 : 1;
}
