// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/URL.h"

#include <QTest>

class TestURL : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no colon") << "example.org/a"
                                  << "";
        QTest::newRow("colon without slashes") << "mailto:a"
                                               << "";
        QTest::newRow("colon with one slash") << "file:/a"
                                              << "";
        QTest::newRow("first colon decides") << "a:b://host"
                                             << "";
        QTest::newRow("colon at the end") << "http:"
                                          << "";
        QTest::newRow("nothing behind the slashes") << "http://"
                                                    << "";
        QTest::newRow("host alone") << "http://example.org"
                                    << "example.org";
        QTest::newRow("host and path") << "http://example.org/a/b"
                                       << "example.org";
        QTest::newRow("no host") << "file:///a/b"
                                 << "";
        QTest::newRow("user, password and port stay") << "http://me:secret@example.org:80/a"
                                                      << "me:secret@example.org:80";
    }

    void findsTheHost()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE(URL::getHost(url), host);
    }
};

QTEST_GUILESS_MAIN(TestURL)
#include "tst_URL.moc"
