#pragma once
// The picture editor of a form: shows a picture held as PNG data and offers
// the commands load, paste, cut, copy, delete and save in its context menu.
// Whatever comes in is decoded as an image first and stored re-encoded as
// PNG, scaled down to MaxGroesse, so a picture that prints on every document
// stays small and a file that is no image never reaches the data.

#include <QByteArray>
#include <QLabel>
#include <QSize>
#include <optional>

class QAction;
class QImage;

class BildEdit : public QLabel {
    Q_OBJECT
public:
    // Large enough for a sharp print of a letterhead logo (about 200 dpi over
    // the width of an A4 text column), small enough to add little to each PDF.
    static constexpr QSize MaxGroesse{1600, 200};

    explicit BildEdit(const QSize &anzeige, QWidget *parent = nullptr);

    // The stored picture; empty when there is none.
    QByteArray daten() const { return m_daten; }
    // Shows stored data as it is (no re-encoding: only the user's commands change it).
    void setDaten(const QByteArray &daten);

    // PNG data of an image, scaled down to MaxGroesse when larger; nothing for a null image.
    static std::optional<QByteArray> alsPng(const QImage &bild);

    // The commands; each change emits geaendert.
    void laden();
    void einfuegen();
    void ausschneiden();
    void kopieren();
    void loeschen();
    void speichern();

    QAction *Aktion_Laden, *Aktion_Einfuegen, *Aktion_Ausschneiden, *Aktion_Kopieren,
        *Aktion_Loeschen, *Aktion_Speichern;

signals:
    // A user command changed the picture; empty data: no picture.
    void geaendert(const QByteArray &daten);

private:
    void uebernehmen(const QImage &bild);
    void aendern(const QByteArray &daten);
    void zeigen();

    QByteArray m_daten;
};
