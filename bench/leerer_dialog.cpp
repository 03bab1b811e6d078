// The baseline of bench_start.py: the least a start of this program can cost,
// a Qt dialog with a login's fields and nothing else, linked to the libraries
// the program links and started the same way.

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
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
    QObject::connect(anmelden, &QPushButton::clicked, &dialog, &QDialog::accept);
    form->addRow(anmelden);
    dialog.show();
    return app.exec();
}
