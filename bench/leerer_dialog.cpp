// The baseline of bench_start.py: the least a start of this program can cost,
// a Qt dialog with a login's fields and nothing else, linked to the libraries
// the program links and started the same way; "Anmelden" shows an empty main
// window of the program's main window's size, maximized as the program's is
// (without a window manager a maximized window keeps its size).

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Leerer Dialog"));
    auto *form = new QFormLayout(&dialog);
    auto *name = new QLineEdit;
    auto *passwort = new QLineEdit;
    passwort->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Benutzername"), name);
    form->addRow(QStringLiteral("Passwort"), passwort);
    auto *anmelden = new QPushButton(QStringLiteral("Anmelden"));
    QMainWindow haupt;
    haupt.setWindowTitle(QStringLiteral("Leeres Hauptfenster"));
    haupt.resize(922, 579);
    QObject::connect(anmelden, &QPushButton::clicked, &dialog, [&] {
        dialog.accept();
        haupt.showMaximized();
    });
    form->addRow(anmelden);
    dialog.show();
    return app.exec();
}
