/*
 * Every command ends in aendern, which stores the new PNG bytes through setDaten, redraws through
 * zeigen and emits geaendert; setDaten on its own only shows. Images from a file or the clipboard
 * pass through uebernehmen and alsPng, so only data that decoded as an image and was re-encoded as
 * PNG gets stored. Copying and drawing decode m_daten again each time, and data that does not
 * decode shows an empty label and copies nothing.
 */
#include "platform/BildEdit.h"

#include "core/Utils.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace {

// The action is owned by the edit and added to its actions, which the ActionsContextMenu policy of
// the constructor turns into the context menu; the object name lets it be found by name.
QAction *befehl(BildEdit *edit, const QString &name, const QString &text, void (BildEdit::*tun)()) {
    auto *a = new QAction(text, edit);
    a->setObjectName(name);
    QObject::connect(a, &QAction::triggered, edit, tun);
    edit->addAction(a);
    return a;
}

} // namespace

BildEdit::BildEdit(const QSize &anzeige, QWidget *parent) : QLabel(parent) {
    setFixedSize(anzeige);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    Aktion_Laden =
        befehl(this, QStringLiteral("Aktion_Laden"), QStringLiteral("Laden..."), &BildEdit::laden);
    Aktion_Einfuegen = befehl(this, QStringLiteral("Aktion_Einfuegen"), QStringLiteral("Einfügen"),
                              &BildEdit::einfuegen);
    Aktion_Ausschneiden = befehl(this, QStringLiteral("Aktion_Ausschneiden"),
                                 QStringLiteral("Ausschneiden"), &BildEdit::ausschneiden);
    Aktion_Kopieren = befehl(this, QStringLiteral("Aktion_Kopieren"), QStringLiteral("Kopieren"),
                             &BildEdit::kopieren);
    Aktion_Loeschen = befehl(this, QStringLiteral("Aktion_Loeschen"), QStringLiteral("Löschen"),
                             &BildEdit::loeschen);
    Aktion_Speichern = befehl(this, QStringLiteral("Aktion_Speichern"),
                              QStringLiteral("Speichern unter..."), &BildEdit::speichern);
}

void BildEdit::setDaten(const QByteArray &daten) {
    m_daten = daten;
    zeigen();
}

std::optional<QByteArray> BildEdit::alsPng(const QImage &bild) {
    if (bild.isNull())
        return std::nullopt;
    // Only a picture larger in one direction is scaled, keeping its proportions: 3200x200 becomes
    // 1600x100 and 800x400 becomes 400x200, while a smaller picture keeps its size and is never
    // enlarged.
    const QImage klein =
        bild.width() > MaxGroesse.width() || bild.height() > MaxGroesse.height()
            ? bild.scaled(MaxGroesse, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : bild;
    QByteArray png;
    QBuffer puffer(&png);
    puffer.open(QIODevice::WriteOnly);
    if (!klein.save(&puffer, "PNG"))
        return std::nullopt;
    return png;
}

void BildEdit::laden() {
    const QString pfad = Datei_Oeffnen_Dialog(
        QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif);;Alle Dateien (*)"));
    if (pfad.isEmpty())
        return;
    QImageReader leser(pfad);
    // The bytes decide the format, not the suffix, so a renamed file that is no image is refused.
    leser.setDecideFormatFromContent(true);
    const QImage bild = leser.read();
    if (bild.isNull()) {
        Meldung_Warnung(QStringLiteral("Die Datei ist kein lesbares Bild:\r\n") + pfad);
        return;
    }
    uebernehmen(bild);
}

void BildEdit::einfuegen() {
    const QImage bild = QApplication::clipboard()->image();
    if (bild.isNull()) {
        Meldung_Warnung(QStringLiteral("Die Zwischenablage enthält kein Bild."));
        return;
    }
    uebernehmen(bild);
}

// Copies before deleting so the clipboard still gets the picture; an empty field copies nothing
// and changes nothing.
void BildEdit::ausschneiden() {
    kopieren();
    loeschen();
}

void BildEdit::kopieren() {
    const QImage bild = QImage::fromData(m_daten);
    if (!bild.isNull())
        QApplication::clipboard()->setImage(bild);
}

// Emits geaendert with empty data only when there was a picture, so deleting an empty field is no
// change.
void BildEdit::loeschen() {
    if (!m_daten.isEmpty())
        aendern({});
}

void BildEdit::speichern() {
    if (m_daten.isEmpty())
        return;
    const QString pfad = Datei_Speichern_Dialog(QStringLiteral("Logo.png"), QString());
    if (pfad.isEmpty())
        return;
    QString fehler;
    if (!Datei_Ersetzen(pfad, m_daten, &fehler))
        Meldung_Fehler(QStringLiteral("Das Bild konnte nicht gespeichert werden:\r\n") + pfad +
                       QStringLiteral("\r\n") + fehler);
}

void BildEdit::uebernehmen(const QImage &bild) {
    if (const std::optional<QByteArray> png = alsPng(bild))
        aendern(*png);
    else
        Meldung_Warnung(QStringLiteral("Das Bild kann nicht übernommen werden."));
}

void BildEdit::aendern(const QByteArray &daten) {
    setDaten(daten);
    emit geaendert(m_daten);
}

void BildEdit::zeigen() {
    const QImage bild = QImage::fromData(m_daten);
    if (bild.isNull()) {
        clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(bild);
    // Only the display is scaled down to the label's fixed size; the stored bytes stay as they
    // are.
    setPixmap(pixmap.width() > width() || pixmap.height() > height()
                  ? pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                  : pixmap);
}
