#pragma once
// The main window: a tabbed MDI frame for the module windows, its menu and status bar.

#include <QMainWindow>
#include <QMap>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class TForm_Basis_MDI;

class TForm_Haupt : public QMainWindow {
    Q_OBJECT
public:
    using Fabrik = std::function<TForm_Basis_MDI *()>;

    explicit TForm_Haupt(QWidget *parent = nullptr);
    ~TForm_Haupt() override;

    // A module window (list window) of a menu button: its component name and how
    // it is made. Buttons without a module stay disabled.
    static void Modul_Setzen(const QString &button, const QString &kindName, Fabrik fabrik);
    // A modal dialog of a menu button (settings, payment terms).
    static void Dialog_Setzen(const QString &button, std::function<void()> oeffnen);

    QMdiArea *MDIManager_Haupt;
    QLabel *Image_Haupt;
    QMenu *BarSubItem_Development;
    QLabel *StatusPanel[4];

    // The logged-in user and the time of the login in the status bar.
    void Anmeldung_Eintragen();

    QAction *Button(const QString &name) const;
    void Button_Basis_Click(const QString &sender);
    void Button_Basis_Direkt_Click(const QString &sender);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool MDI_Form_Aktivieren(const QString &name);
    void bildZeigen();
    // Enables the buttons whose module or dialog is registered.
    void knoepfeFreigeben();
    QAction *knopf(QWidget *menu, const QString &name, const QString &text, int bild,
                   const QString &hinweis, bool direkt);

    QMap<QString, QAction *> m_knoepfe;
};

extern TForm_Haupt *Form_Haupt;
