/*
 * Tests the salted password digest and the comma-text list format. Passwort_Hash appends the salt
 * to the password, replaces every non-ASCII character with '?', and returns the MD5 digest as 32
 * upper-case hex digits. CommaText_Schreiben joins entries with commas and quotes those containing
 * blanks, commas or quotes, and also a lone empty entry. CommaText_Lesen reverses this and still
 * reads older unquoted data, in which blanks also separate entries.
 */
#include "core/CommaText.h"
#include "core/Passwort.h"

#include <QCryptographicHash>
#include <QtTest>

class TestPasswort : public QObject {
    Q_OBJECT

    static QString md5(const QByteArray &bytes) {
        // The expected digest is computed independently with QCryptographicHash and upper-cased to
        // match.
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
            .toUpper();
    }

private slots:
    void digest_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        const QString salt = "Salz+Pfeffer_12345";
        QTest::newRow("ascii") << "geheim" << md5("geheimSalz+Pfeffer_12345");
        QTest::newRow("umlauts as question marks") << "äöü" << md5("???Salz+Pfeffer_12345");
        QTest::newRow("trailing blank") << "geheim " << md5("geheim Salz+Pfeffer_12345");
        // A character outside the basic plane is two UTF-16 units and so becomes two '?'.
        QTest::newRow("outside the basic plane gives two bytes")
            << QString::fromUtf8("a\xF0\x9F\x98\x80") << md5("a??Salz+Pfeffer_12345");
        QTest::newRow("empty password") << "" << md5("Salz+Pfeffer_12345");
    }

    void digest() {
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const QString d = Passwort_Hash(password, "Salz+Pfeffer_12345");
        QCOMPARE(d, expected);
        // 32 hex digits are the 16 bytes of an MD5 digest.
        QCOMPARE(d.size(), 32);
        QCOMPARE(d, d.toUpper());
    }

    void digestKnownVector() {
        // RFC 1321 test vector, with an empty salt.
        QCOMPARE(Passwort_Hash("abc", ""), QString("90DAD17FCFF9DC007EECF3757E79146E"));
    }

    void commaText_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringList{"Stück", "kg", "m"} << "Stück,kg,m";
        QTest::newRow("blank quoted") << QStringList{"lfd. m", "h"} << "\"lfd. m\",h";
        QTest::newRow("quote doubled") << QStringList{"5\" Rohr"} << "\"5\"\" Rohr\"";
        QTest::newRow("comma quoted") << QStringList{"a,b"} << "\"a,b\"";
        QTest::newRow("single quote plain") << QStringList{"O'Neil"} << "O'Neil";
        // A lone empty entry is written as "\"\"", because an empty text reads back as the empty
        // list.
        QTest::newRow("one empty entry") << QStringList{""} << "\"\"";
        // Empty entries between others need no quotes, because the commas already mark them.
        QTest::newRow("empty entry inside") << QStringList{"a", "", "b"} << "a,,b";
        QTest::newRow("empty list") << QStringList{} << "";
    }

    void commaText() {
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        QCOMPARE(CommaText_Schreiben(list), text);
        // Reading the written text must give the original list back.
        QCOMPARE(CommaText_Lesen(text), list);
    }

    void commaTextAlteDaten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        // In old data, unquoted blanks split entries, which is why the writer quotes "lfd. m".
        QTest::newRow("unquoted blanks separate") << "lfd. m,h" << QStringList{"lfd.", "m", "h"};
        QTest::newRow("blanks around commas") << "  a , b" << QStringList{"a", "b"};
        // A trailing comma leaves an empty last entry.
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
        QTest::newRow("unterminated quote") << "\"abc" << QStringList{"abc"};
    }

    void commaTextAlteDaten() {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        QCOMPARE(CommaText_Lesen(text), list);
    }
};

QTEST_MAIN(TestPasswort)
#include "tst_passwort.moc"
