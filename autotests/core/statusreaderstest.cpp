// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "statusreaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace
{
// Put into the by-reference argument before a reader runs, so that a row can tell an argument left
// alone from one set to nothing: "stopped (untouched)" against "running " with no text after the
// blank.
const QString untouched = QStringLiteral("(untouched)");

// Runs one reader and renders what it returned and what it left in its argument.
QString read(const QString &reader, const QJsonDocument &document, const QString &profileName)
{
    if (reader == QLatin1String("status")) {
        QString activeProfile = untouched;
        // The reader runs in a statement of its own because it fills activeProfile. Inside the
        // expression below, the order of the operands is not fixed, and the name could be read
        // before it was set.
        const bool running = readServerStatus(document, activeProfile);
        return (running ? QStringLiteral("running ") : QStringLiteral("stopped ")) + activeProfile;
    }
    if (reader == QLatin1String("profiles")) {
        // As compact JSON a nameless entry stays visible as "", and one comparison covers the
        // count, the order and the texts.
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(readProfiles(document))).toJson(QJsonDocument::Compact));
    }
    if (reader == QLatin1String("port")) {
        // The quotes keep two answers apart that matter to the rows: '' where no profile matched,
        // '0' where one matched but its port is no whole number.
        return QStringLiteral("port '%1'").arg(readProfilePort(document, profileName));
    }
    // Whatever reader name was not matched above ends here, a mistyped one included. A new reader
    // needs its own branch before this point.
    QString drivers = untouched;
    const bool listed = readRunningDrivers(document, drivers);
    return (listed ? QStringLiteral("listed ") : QStringLiteral("none ")) + drivers;
}
}

// Puts four readers of the web manager's JSON answers through one table. Each row holds a reader's
// name, a raw answer body, a profile name and the expected text. readers() parses the body and
// hands it to read(), which calls the chosen reader and folds its return value and its argument
// into one string, so that readers with different signatures can share a single comparison.
class StatusReadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("answer");
        // Only the port reader looks at this column; the rows of the other readers pass a null
        // string.
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QString>("expected");

        // The two ports differ, so a match on the wrong entry shows in the result. The literals
        // are joined as they stand, which is why the comma between the objects sits at the end of
        // the first.
        const QByteArray profiles = R"([{"id":1,"name":"Simulators","port":7624,"autostart":0,"autoconnect":0,"scripts":null},)"
                                    R"({"id":2,"name":"My Rig","port":7625,"autostart":0,"autoconnect":0,"scripts":null}])";
        const QString status = QStringLiteral("status");
        const QString names = QStringLiteral("profiles");
        const QString port = QStringLiteral("port");
        const QString drivers = QStringLiteral("drivers");

        QTest::newRow("status: stopped") << status << QByteArray(R"([{"status":"False","active_profile":""}])") << QString()
                                         << QStringLiteral("stopped (untouched)");
        QTest::newRow("status: running") << status << QByteArray(R"([{"status":"True","active_profile":"Simulators"}])") << QString()
                                         << QStringLiteral("running Simulators");
        // Only the exact text "True" means running. The lower case text here and the JSON boolean
        // in the next row both count as stopped.
        QTest::newRow("status: lower case true") << status << QByteArray(R"([{"status":"true","active_profile":"Simulators"}])") << QString()
                                                 << QStringLiteral("stopped (untouched)");
        QTest::newRow("status: boolean") << status << QByteArray(R"([{"status":true,"active_profile":"Simulators"}])") << QString()
                                         << QStringLiteral("stopped (untouched)");
        // The status alone decides between running and stopped. A running server without a usable
        // profile name still overwrites the argument, with an empty string, so "(untouched)" is
        // gone from the expected text.
        QTest::newRow("status: no active_profile") << status << QByteArray(R"([{"status":"True"}])") << QString() << QStringLiteral("running ");
        QTest::newRow("status: active_profile a number")
            << status << QByteArray(R"([{"status":"True","active_profile":7}])") << QString() << QStringLiteral("running ");
        // The state is looked for in the first element of an array. A bare object, an empty array
        // or an element that is no object counts as stopped and leaves the argument alone.
        QTest::newRow("status: object, not array") << status << QByteArray(R"({"status":"True","active_profile":"Simulators"})") << QString()
                                                   << QStringLiteral("stopped (untouched)");
        QTest::newRow("status: empty array") << status << QByteArray("[]") << QString() << QStringLiteral("stopped (untouched)");
        QTest::newRow("status: element not an object") << status << QByteArray(R"(["True"])") << QString() << QStringLiteral("stopped (untouched)");
        QTest::newRow("status: only the first element counts")
            << status << QByteArray(R"([{"status":"False"},{"status":"True","active_profile":"Simulators"}])") << QString()
            << QStringLiteral("stopped (untouched)");
        QTest::newRow("status: not JSON") << status << QByteArray("<html>") << QString() << QStringLiteral("stopped (untouched)");

        QTest::newRow("profiles: in order") << names << profiles << QString() << QStringLiteral(R"(["Simulators","My Rig"])");
        // Elements without a usable name are kept as empty strings and not skipped, so the list
        // has as many entries as the answer: four elements, four entries.
        QTest::newRow("profiles: odd elements") << names << QByteArray(R"([{"port":1},7,{"name":3},{"name":"A"}])") << QString()
                                                << QStringLiteral(R"(["","","","A"])");
        QTest::newRow("profiles: object, not array") << names << QByteArray(R"({"name":"Simulators"})") << QString() << QStringLiteral("[]");
        QTest::newRow("profiles: not JSON") << names << QByteArray() << QString() << QStringLiteral("[]");

        QTest::newRow("port: first profile") << port << profiles << QStringLiteral("Simulators") << QStringLiteral("port '7624'");
        QTest::newRow("port: second profile") << port << profiles << QStringLiteral("My Rig") << QStringLiteral("port '7625'");
        QTest::newRow("port: case matters") << port << profiles << QStringLiteral("simulators") << QStringLiteral("port ''");
        QTest::newRow("port: no such profile") << port << profiles << QStringLiteral("Other") << QStringLiteral("port ''");
        QTest::newRow("port: empty box, named profiles") << port << profiles << QString() << QStringLiteral("port ''");
        // The first match wins, so the second port, 2, is never returned.
        QTest::newRow("port: same name twice") << port << QByteArray(R"([{"name":"A","port":1},{"name":"A","port":2}])") << QStringLiteral("A")
                                               << QStringLiteral("port '1'");
        // A profile that was found but has no whole number as its port gives "0". In the next two
        // rows 7624.5 is not cut to 7624, and the text "7624" is not converted.
        QTest::newRow("port: missing") << port << QByteArray(R"([{"name":"A"}])") << QStringLiteral("A") << QStringLiteral("port '0'");
        QTest::newRow("port: fraction") << port << QByteArray(R"([{"name":"A","port":7624.5}])") << QStringLiteral("A") << QStringLiteral("port '0'");
        QTest::newRow("port: text") << port << QByteArray(R"([{"name":"A","port":"7624"}])") << QStringLiteral("A") << QStringLiteral("port '0'");
        QTest::newRow("port: object, not array") << port << QByteArray(R"({"name":"A","port":7624})") << QStringLiteral("A") << QStringLiteral("port ''");

        const QByteArray telescope
            = R"({"name":"Telescope Simulator","label":"Telescope Simulator","skeleton":null,"version":"1.0","binary":"indi_simulator_telescope",)"
              R"("family":"Telescopes","mdpd":false,"custom":false,"rule":null,"role":""})";
        QTest::newRow("drivers: none") << drivers << QByteArray("[]") << QString() << QStringLiteral("none (untouched)");
        QTest::newRow("drivers: one") << drivers << QByteArray('[' + telescope + ']') << QString() << QStringLiteral("listed Telescope Simulator");
        // A label without text, a missing one and a null one all give way to the name. The drivers
        // are joined by line feeds, one to a line.
        QTest::newRow("drivers: label, else name") << drivers
                                                   << QByteArray(
                                                          R"([{"name":"n1","label":"L1"},{"name":"n2","label":""},{"name":"n3"},{"name":"n4","label":null}])")
                                                   << QString() << QStringLiteral("listed L1\nn2\nn3\nn4");
        // A line break inside a label would look like the start of another driver, so each becomes
        // a blank, with \r\n counting as one break. The blank at the end of "n " shows that the
        // result is not trimmed. The raw literal leaves the escapes for the JSON parser to decode.
        QTest::newRow("drivers: line breaks in a label")
            << drivers << QByteArray(R"([{"label":"CCD\nSim\r\nA\rB\u2028C"},{"name":"n\n"}])") << QString() << QStringLiteral("listed CCD Sim A B C\nn ");
        // The element that is no object still takes a line, an empty one, so the expected text
        // ends in a line feed.
        QTest::newRow("drivers: element not an object") << drivers << QByteArray(R"([{"label":"L1"},"L2"])") << QString() << QStringLiteral("listed L1\n");
        QTest::newRow("drivers: object, not array") << drivers << QByteArray(R"({"label":"L1"})") << QString() << QStringLiteral("none (untouched)");
        QTest::newRow("drivers: not JSON") << drivers << QByteArray("[{") << QString() << QStringLiteral("none (untouched)");
    }

    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, answer);
        QFETCH(QString, profileName);
        QFETCH(QString, expected);
        // A body that does not parse leaves the caller with a null document.
        const QJsonDocument document = QJsonDocument::fromJson(answer);
        QCOMPARE(read(reader, document, profileName), expected);
    }
};

QTEST_GUILESS_MAIN(StatusReadersTest)
#include "statusreaderstest.moc"
