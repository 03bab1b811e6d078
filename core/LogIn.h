#pragma once
// The login dialog: checks name and password against table Benutzer.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TForm_LogIn : public QDialog {
    Q_OBJECT
public:
    explicit TForm_LogIn(QWidget *parent = nullptr);

    QLineEdit *Edit_User;
    QLineEdit *Edit_Password;
    QPushButton *But_OK;

    static QString Haupt_Ini();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Throws StillerAbbruch after a refusal, so the dialog stays open.
    void But_OKClick();
    static void ablehnen(const QString &warnung);
};
