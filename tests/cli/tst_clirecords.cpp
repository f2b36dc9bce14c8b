// feldmoor-cli's records in a database, SQLite and a PostgreSQL cluster of
// the suite's own, written by the loader run as a process against the
// OpenOCD stand-in; the rows are read back with the databases' own clients.

#include "recordrows.h"
#include "throwawaypostgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

QString exe(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Rows whose report is known: two stations, two files (one named with a
// comma), one failure, the times in another offset than UTC.
const char kKnownBoards[] =
    "INSERT INTO boards (time, host, file, sha256, part, idcode, kind, result, exit_code, seconds, restarts, "
    "location, serial, station, serial_pool, serial_number) VALUES "
    "('2026-12-09T08:10:00+01:00', 'h', 'top.bin', 'aa', 'xc7k325t', '0x03651093', 'bin', 'PASS', 0, '10.0', 0, "
    "'1-1', '', 's1', 'sn', '000100'), "
    "('2026-12-09T09:50:00+01:00', 'h', 'top.bin', 'aa', 'xc7k325t', '0x03651093', 'bin', 'FAIL', 7, '40.0', 1, "
    "'1-1', '', 's1', NULL, NULL), "
    "('2026-12-09T09:05:00+01:00', 'h', 'a,b.bin', 'bb', 'xc7k325t', '0x03651093', 'bin', 'PASS', 0, '20.0', 0, "
    "'1-2', '', 's2', 'sn', '000101') RETURNING id";

const char kBoardColumns[] = "SELECT file, part, kind, result, exit_code, location, serial, station, "
                             "coalesce(serial_pool, '-'), coalesce(serial_number, '-') FROM boards ORDER BY id";

} // namespace

class CliRecords : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *world_ = nullptr;

    QString path(const QString &name) const { return world_->filePath(name); }
    QString board(const QString &name = QString(), int n = 0) const
    {
        return path(QStringLiteral("bus/adapter%1").arg(n) + (name.isEmpty() ? QString() : QLatin1Char('/') + name));
    }
    void addBoard(int n, const QByteArray &location)
    {
        QVERIFY(QDir().mkpath(board(QString(), n)));
        QFile part(board(QStringLiteral("part"), n));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("xc7k325t\n");
        QFile place(board(QStringLiteral("usb-location"), n));
        QVERIFY(place.open(QIODevice::WriteOnly));
        place.write(location + '\n');
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("QB562_SIM_DIR"), path(QStringLiteral("bus")));
        env.insert(QStringLiteral("QB562_SIM_TIME_SCALE"), QStringLiteral("0"));
        return env;
    }
    void startCli(QProcess &process, const QStringList &arguments) const
    {
        process.setProcessEnvironment(environment());
        process.start(exe(QStringLiteral("feldmoor-cli")), arguments);
        process.closeWriteChannel();
    }
    Run cli(const QStringList &arguments)
    {
        QProcess process;
        startCli(process, arguments);
        Run run;
        if (!process.waitForFinished(120000))
            return run;
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }
    QStringList load(const QString &record) const
    {
        return {QStringLiteral("load"), path(QStringLiteral("top.bit")), QStringLiteral("--quiet"),
                QStringLiteral("--record"), record};
    }
    QStringList pool(const QString &record, const QStringList &arguments) const
    {
        return QStringList{QStringLiteral("pool")} + arguments + QStringList{QStringLiteral("--record"), record};
    }
    QStringList create(const QString &record, const QString &name, const QString &first, const QString &last,
                       const QString &format) const
    {
        return pool(record, {QStringLiteral("create"), name, QStringLiteral("--first"), first, QStringLiteral("--last"),
                             last, QStringLiteral("--format"), format});
    }
    // A cluster for the case, or a skip where the server is not installed;
    // a run that asks for every real program fails instead.
    bool startPostgres(ThrowawayPostgres &server)
    {
        if (!ThrowawayPostgres::available()) {
            if (qEnvironmentVariableIsSet("FELDMOOR_REQUIRE_REAL_OPENOCD"))
                qFatal("PostgreSQL's server binaries are not installed (Debian's postgresql)");
            return false;
        }
        const QString problem = server.start();
        if (!problem.isEmpty())
            qFatal("the throwaway PostgreSQL did not start: %s", qPrintable(problem));
        return true;
    }

private slots:
    void init()
    {
        world_ = new QTemporaryDir;
        QVERIFY(world_->isValid());
        QVERIFY(QDir().mkpath(board()));
        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        QCOMPARE(QProcess::execute(exe(QStringLiteral("simbit")),
                                   {QStringLiteral("bit"), QStringLiteral("xc7k325t"), path(QStringLiteral("top.bit"))}),
                 0);
    }

    void cleanup()
    {
        delete world_;
        world_ = nullptr;
    }

    // Made on first use, then appended to: each row the CSV record's
    // columns and the station, named or the host's.
    void sqliteRecordCreatedAndAppended()
    {
        const QString file = path(QStringLiteral("line.db"));
        QCOMPARE(cli(load(QLatin1String("sqlite:") + file) + QStringList{QStringLiteral("--station"),
                                                                        QStringLiteral("bench 7")})
                     .code,
                 0);
        QVERIFY(QDir().rename(board(), path(QStringLiteral("bus/unplugged"))));  // a failed row
        QCOMPARE(cli(load(QLatin1String("sqlite:") + file)).code, 3);
        const Rows rows = sqliteRows(file, kBoardColumns);
        const QString bit = path(QStringLiteral("top.bit"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), QStringList({bit, QStringLiteral("xc7k325t"), QStringLiteral("bit"), QStringLiteral("PASS"),
                                          QStringLiteral("0"), QStringLiteral("1-1"), QString(),
                                          QStringLiteral("bench 7"), QStringLiteral("-"), QStringLiteral("-")}));
        QCOMPARE(rows.at(1).mid(3, 2), QStringList({QStringLiteral("FAIL"), QStringLiteral("3")}));
        QCOMPARE(rows.at(1).at(7), QSysInfo::machineHostName());
        QCOMPARE(sqliteRows(file, "SELECT version FROM feldmoor_schema"), Rows({{QStringLiteral("3")}}));
    }

    // Whatever is wrong with the database is found before any board is
    // touched: nothing written, nothing loaded.
    void databaseRefusedBeforeAnyBoard()
    {
        const QString socket = path(QStringLiteral("tmp"));
        const Run unreachable = cli(load(QStringLiteral("postgresql:///line?host=") + socket));
        QCOMPARE(unreachable.code, 4);
        QVERIFY2(unreachable.err.contains("can't reach the record database") &&
                     unreachable.err.contains("/.s.PGSQL.5432\" failed: No such file or directory"),
                 unreachable.err.constData());

        for (const QString &uri : {QStringLiteral("postgresql://line:s3cret@localhost/line"),
                                   QStringLiteral("postgresql:///line?host=/tmp&password=s3cret")}) {
            const Run password = cli(load(uri));
            QCOMPARE(password.code, 2);
            QVERIFY2(password.err.contains("the URI carries a password"), password.err.constData());
        }
        QCOMPARE(cli(load(QStringLiteral("postgresql://[::1"))).code, 2);

        QCOMPARE(cli(load(QLatin1String("sqlite:") + path(QStringLiteral("nodir/line.db")))).code, 4);
        QCOMPARE(cli(load(QStringLiteral("sqlite:"))).code, 2);
        QCOMPARE(cli(load(path(QStringLiteral("line.csv"))) + QStringList{QStringLiteral("--station"),
                                                                         QStringLiteral("s1")})
                     .code,
                 2);
        QCOMPARE(cli(load(QLatin1String("sqlite:") + path(QStringLiteral("top.bit")))).code, 2);

        // A database a later loader made holds rows this one can't write.
        const QString newer = path(QStringLiteral("newer.db"));
        QCOMPARE(cli({QStringLiteral("erase"), QStringLiteral("--all"), QStringLiteral("--quiet"),
                      QStringLiteral("--record"), QLatin1String("sqlite:") + newer})
                     .code,
                 0);
        sqliteRows(newer, "UPDATE feldmoor_schema SET version = 4");
        QFile::remove(board(QStringLiteral("fpga")));
        const Run refused = cli(load(QLatin1String("sqlite:") + newer));
        QCOMPARE(refused.code, 4);
        QVERIFY2(refused.err.contains("has schema version 4, newer than version 3"), refused.err.constData());
        QCOMPARE(sqliteRows(newer, "SELECT count(*) FROM boards"), Rows({{QStringLiteral("1")}}));

        QVERIFY(!QFile::exists(board(QStringLiteral("fpga"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("nodir"))));
    }

    // Loaders starting at once on a new database: the tables are made once,
    // and every board of both has its row.
    void postgresqlTablesMadeOnceForLoadersAtOnce()
    {
        ThrowawayPostgres server;
        if (!startPostgres(server))
            QSKIP("PostgreSQL's server is not installed (Debian's postgresql)");
        const int loaders = 4;
        for (int n = 1; n < loaders; ++n)
            addBoard(n, QByteArray::number(n + 1) + "-1");
        std::vector<std::unique_ptr<QProcess>> running;
        for (int n = 0; n < loaders; ++n) {
            running.push_back(std::make_unique<QProcess>());
            startCli(*running.back(), load(server.uri()) + QStringList{QStringLiteral("--adapter"),
                                                                       QStringLiteral("%1-1").arg(n + 1),
                                                                       QStringLiteral("--station"),
                                                                       QStringLiteral("s%1").arg(n)});
        }
        for (const auto &process : running) {
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        const Rows rows = postgresRows(server.uri(), "SELECT location, station, result FROM boards ORDER BY station");
        QCOMPARE(rows.size(), loaders);
        for (int n = 0; n < loaders; ++n)
            QCOMPARE(rows.at(n), QStringList({QStringLiteral("%1-1").arg(n + 1), QStringLiteral("s%1").arg(n),
                                              QStringLiteral("PASS")}));
        QCOMPARE(postgresRows(server.uri(), "SELECT version FROM feldmoor_schema"), Rows({{QStringLiteral("3")}}));

        // Gone before the session: refused in the server's words.
        server.stop();
        const Run gone = cli(load(server.uri()) + QStringList{QStringLiteral("--adapter"), QStringLiteral("1-1")});
        QVERIFY2(gone.code == 4, gone.err.constData());
        QVERIFY2(gone.err.contains("can't reach the record database") && gone.err.contains("failed:"),
                 gone.err.constData());
    }
    // A pool is its range and a counter: 2^32 values made at once with no
    // row per value, the whole 64-bit range counted exactly, and every value
    // that does not fit its format refused.
    void poolsCreatedAndRefused()
    {
        const QString file = path(QStringLiteral("line.db"));
        const QString db = QLatin1String("sqlite:") + file;
        // The database and its tables come first, so that what is timed is
        // the pool itself rather than the first use's schema and syncs.
        QCOMPARE(cli(pool(db, {QStringLiteral("show")})).code, 0);
        QElapsedTimer clock;
        clock.start();
        const Run made = cli(create(db, QStringLiteral("board"), QStringLiteral("0"), QStringLiteral("0xffffffff"),
                                    QStringLiteral("u32le")));
        QVERIFY2(made.code == 0, made.err.constData());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(sqliteRows(file, "SELECT count(*) FROM serial_values"), Rows({{QStringLiteral("0")}}));
        QCOMPARE(cli(create(db, QStringLiteral("wide"), QStringLiteral("0"), QStringLiteral("18446744073709551615"),
                            QStringLiteral("u64be")))
                     .code,
                 0);
        QCOMPARE(cli(create(db, QStringLiteral("mac"), QStringLiteral("0x02005e000001"), QStringLiteral("0x02005e0000ff"),
                            QStringLiteral("mac")))
                     .code,
                 0);

        const struct {
            const char *first;
            const char *last;
            const char *format;
        } refused[] = {
            {"0", "0x100000000", "u32be"},         {"0", "0x1000000000000", "mac"},
            {"0", "1000", "text:3"},               {"0", "18446744073709551616", "u64le"},
            {"9", "8", "u32le"},                   {"1", "2", "u16le"},
            {"1", "2", "text:0"},                  {"1", "2", "text:21"},
            {"-1", "2", "u32le"},                  {"0x", "2", "u32le"},
        };
        for (const auto &entry : refused) {
            const Run run = cli(create(db, QStringLiteral("bad"), QLatin1String(entry.first), QLatin1String(entry.last),
                                       QLatin1String(entry.format)));
            QVERIFY2(run.code == 2, entry.format);
        }
        const Run taken = cli(create(db, QStringLiteral("board"), QStringLiteral("5"), QStringLiteral("6"),
                                     QStringLiteral("u32be")));
        QCOMPARE(taken.code, 2);
        QVERIFY2(taken.err.contains("a pool named board exists already"), taken.err.constData());
        QCOMPARE(cli(pool(path(QStringLiteral("line.csv")), {QStringLiteral("show")})).code, 2);

        const Run shown = cli(pool(db, {QStringLiteral("show"), QStringLiteral("--json")}));
        QCOMPARE(shown.code, 0);
        const QList<QByteArray> lines = shown.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QJsonParseError error;
        const QJsonObject board = QJsonDocument::fromJson(lines.at(0), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(board.value(QStringLiteral("name")).toString(), QStringLiteral("board"));
        QCOMPARE(board.value(QStringLiteral("format")).toString(), QStringLiteral("u32le"));
        QCOMPARE(board.value(QStringLiteral("last")).toDouble(), 4294967295.0);
        QCOMPARE(board.value(QStringLiteral("free")).toDouble(), 4294967296.0);
        for (const char *key : {"first", "used", "reserved", "spoiled", "next"})
            QCOMPARE(board.value(QLatin1String(key)).toDouble(), 0.0);
        // Exact in the text, where a double would round the last digits.
        QVERIFY2(lines.at(2).contains("\"last\":18446744073709551615,\"free\":18446744073709551616,"),
                 lines.at(2).constData());
        QVERIFY2(lines.at(1).contains("\"first\":2200600313857,"), lines.at(1).constData());
        QCOMPARE(cli(pool(db, {QStringLiteral("show"), QStringLiteral("none")})).code, 2);
    }

    // Only a spoiled value goes back to free; a used one stays given.
    void spoiledValueReleased()
    {
        const QString file = path(QStringLiteral("line.db"));
        const QString db = QLatin1String("sqlite:") + file;
        QCOMPARE(cli(create(db, QStringLiteral("sn"), QStringLiteral("100"), QStringLiteral("199"),
                            QStringLiteral("text:6")))
                     .code,
                 0);
        sqliteRows(file, "UPDATE serial_pools SET next_value = '103'");
        sqliteRows(file, "INSERT INTO serial_values (pool, value, state) VALUES ('sn', '100', 'used'), "
                         "('sn', '101', 'spoiled'), ('sn', '102', 'reserved')");
        QCOMPARE(cli(pool(db, {QStringLiteral("release"), QStringLiteral("sn"), QStringLiteral("101")})).code, 0);
        for (const char *value : {"100", "101", "102", "150", "0x64"}) {
            const Run refused = cli(pool(db, {QStringLiteral("release"), QStringLiteral("sn"), QLatin1String(value)}));
            QVERIFY2(refused.code == 2, value);
        }
        QCOMPARE(cli(pool(db, {QStringLiteral("release"), QStringLiteral("other"), QStringLiteral("101")})).code, 2);
        const Run shown = cli(pool(db, {QStringLiteral("show"), QStringLiteral("sn")}));
        QCOMPARE(shown.code, 0);
        QCOMPARE(shown.out, QByteArray("sn: text:6, 100 to 199, next 103; free 98, used 1, reserved 1, spoiled 0\n"));
        QCOMPARE(sqliteRows(file, "SELECT state FROM serial_values WHERE value = '101'"),
                 Rows({{QStringLiteral("free")}}));
    }

    // A database of the first version gets the pools' tables on first use.
    void olderDatabaseGetsPools()
    {
        const QString file = path(QStringLiteral("old.db"));
        const QString db = QLatin1String("sqlite:") + file;
        QCOMPARE(cli(pool(db, {QStringLiteral("show")})).code, 0);
        sqliteRows(file, "DROP TABLE serial_values");
        sqliteRows(file, "DROP TABLE serial_pools");
        sqliteRows(file, "UPDATE feldmoor_schema SET version = 1");
        QCOMPARE(cli(create(db, QStringLiteral("p"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("u32be")))
                     .code,
                 0);
        QCOMPARE(sqliteRows(file, "SELECT max(version) FROM feldmoor_schema"), Rows({{QStringLiteral("3")}}));

        // One of the second version, whose boards have no row id, gets it.
        sqliteRows(file, "DROP INDEX boards_by_row_id");
        sqliteRows(file, "ALTER TABLE boards DROP COLUMN row_id");
        sqliteRows(file, "UPDATE feldmoor_schema SET version = 2");
        QCOMPARE(cli(load(db)).code, 0);
        QCOMPARE(sqliteRows(file, "SELECT max(version) FROM feldmoor_schema"), Rows({{QStringLiteral("3")}}));
        QCOMPARE(sqliteRows(file, "SELECT length(row_id) FROM boards"), Rows({{QStringLiteral("36")}}));
    }

    // The server gone mid-session: the board's row waits in the journal, the
    // session stops, and the row arrives once the server is back, through
    // record sync or the next session, which sends it before its own board.
    // A row sent twice (its first sending's answer lost) is one row.
    void rowsWaitInTheJournalWhileTheServerIsGone()
    {
        ThrowawayPostgres server;
        if (!startPostgres(server))
            QSKIP("PostgreSQL's server is not installed (Debian's postgresql)");
        const QString uri = server.uri();
        const QString state = path(QStringLiteral("state/feldmoor"));
        const auto journals = [&state] {
            return QDir(state).entryList({QStringLiteral("record-journal-*.jsonl")}, QDir::Files);
        };
        const auto lostServerMidSession = [&] {
            QProcess session;
            session.setProcessEnvironment(environment());
            session.start(exe(QStringLiteral("feldmoor-cli")), load(uri) + QStringList{QStringLiteral("--repeat")});
            QByteArray out;
            while (!out.contains("PASS board 1") && session.waitForReadyRead(60000))
                out += session.readAllStandardOutput();
            QVERIFY2(out.contains("PASS board 1"), out.constData());
            server.stop();
            session.write("\n");
            QVERIFY(session.waitForFinished(60000));
            const QByteArray err = session.readAllStandardError();
            QCOMPARE(session.exitCode(), 4);
            QCOMPARE(journals().size(), 1);
            QVERIFY2(err.contains("waits in the journal " + QFile::encodeName(state + QLatin1Char('/') +
                                                                             journals().first())),
                     err.constData());
            QVERIFY(server.start().isEmpty());
        };
        const auto boards = [&uri] {
            return postgresRows(uri, "SELECT count(*), count(DISTINCT row_id) FROM boards").value(0);
        };

        lostServerMidSession();
        QCOMPARE(boards(), QStringList({QStringLiteral("1"), QStringLiteral("1")}));
        const QString journal = state + QLatin1Char('/') + journals().first();
        QVERIFY(QFile::copy(journal, path(QStringLiteral("kept.jsonl"))));
        const Run synced = cli({QStringLiteral("record"), QStringLiteral("sync"), QStringLiteral("--record"), uri});
        QVERIFY2(synced.code == 0, synced.err.constData());
        QVERIFY2(synced.out.startsWith("sent 1 row from the journal"), synced.out.constData());
        QCOMPARE(boards(), QStringList({QStringLiteral("2"), QStringLiteral("2")}));
        QVERIFY(journals().isEmpty());
        QVERIFY(QFile::copy(path(QStringLiteral("kept.jsonl")), journal));
        QCOMPARE(cli({QStringLiteral("record"), QStringLiteral("sync"), QStringLiteral("--record"), uri}).code, 0);
        QCOMPARE(boards(), QStringList({QStringLiteral("2"), QStringLiteral("2")}));
        const Run none = cli({QStringLiteral("record"), QStringLiteral("sync"), QStringLiteral("--record"), uri});
        QVERIFY2(none.out.startsWith("sent 0 rows from the journal"), none.out.constData());

        lostServerMidSession();
        QCOMPARE(boards(), QStringList({QStringLiteral("3"), QStringLiteral("3")}));
        QFile waiting(state + QLatin1Char('/') + journals().first());
        QVERIFY(waiting.open(QIODevice::ReadOnly));
        const QString rowId = QJsonDocument::fromJson(waiting.readLine()).object().value(QStringLiteral("row_id")).toString();
        waiting.close();
        QStringList loud = load(uri);
        loud.removeAll(QStringLiteral("--quiet"));
        const Run next = cli(loud);
        QVERIFY2(next.code == 0, next.err.constData());
        QVERIFY2(next.out.contains("sent 1 row from the journal"), next.out.constData());
        QVERIFY(journals().isEmpty());
        QCOMPARE(boards(), QStringList({QStringLiteral("5"), QStringLiteral("5")}));
        // The journal's row went in before the next session's own board's.
        QCOMPARE(postgresRows(uri, "SELECT row_id FROM boards ORDER BY id DESC LIMIT 1 OFFSET 1"), Rows({{rowId}}));
    }

    // Known rows read back: export as the CSV record quotes its fields, from
    // --since on; report's counts, yield and median from the database and
    // from a CSV file of the same rows; the page needs nothing beside it.
    void exportedAndReported()
    {
        const QString file = path(QStringLiteral("line.db"));
        const QString db = QLatin1String("sqlite:") + file;
        QCOMPARE(cli(create(db, QStringLiteral("sn"), QStringLiteral("100"), QStringLiteral("199"),
                            QStringLiteral("text:6")))
                     .code,
                 0);
        sqliteRows(file, kKnownBoards);
        const QStringList exportAll = {QStringLiteral("record"), QStringLiteral("export"), QStringLiteral("--record"), db};
        const Run all = cli(exportAll);
        QCOMPARE(all.code, 0);
        const QList<QByteArray> lines = all.out.split('\n');
        QCOMPARE(lines.size(), 5);  // the header, three rows, and the last line's end
        QCOMPARE(lines.at(0), QByteArray("time,host,file,sha256,part,idcode,kind,result,exit_code,seconds,restarts,"
                                         "location,serial,unchanged,programmed,erased,station,serial_pool,"
                                         "serial_number"));
        QCOMPARE(lines.at(3), QByteArray("2026-12-09T09:05:00+01:00,h,\"a,b.bin\",bb,xc7k325t,0x03651093,bin,PASS,0,"
                                         "20.0,0,1-2,,,,,s2,sn,000101"));
        const Run since = cli(exportAll + QStringList{QStringLiteral("--since"), QStringLiteral("2026-12-09T08:30:00Z")});
        QCOMPARE(since.code, 0);
        QCOMPARE(since.out, lines.at(0) + "\n2026-12-09T09:50:00+01:00,h,top.bin,aa,xc7k325t,0x03651093,bin,FAIL,7,"
                                          "40.0,1,1-1,,,,,s1,,\n");

        const Run reported = cli({QStringLiteral("report"), QStringLiteral("--record"), db, QStringLiteral("--json")});
        QCOMPARE(reported.code, 0);
        const QJsonObject report = QJsonDocument::fromJson(reported.out).object();
        QCOMPARE(report.value(QStringLiteral("boards")).toInt(), 3);
        QCOMPARE(report.value(QStringLiteral("passed")).toInt(), 2);
        QCOMPARE(report.value(QStringLiteral("failed")).toInt(), 1);
        QCOMPARE(report.value(QStringLiteral("median_seconds")).toDouble(), 20.0);
        const QJsonObject s1 = report.value(QStringLiteral("stations")).toArray().at(0).toObject();
        QCOMPARE(s1.value(QStringLiteral("station")).toString(), QStringLiteral("s1"));
        QCOMPARE(s1.value(QStringLiteral("yield")).toDouble(), 0.5);
        QCOMPARE(s1.value(QStringLiteral("median_seconds")).toDouble(), 25.0);
        const QJsonArray files = report.value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).toObject().value(QStringLiteral("file")).toString(), QStringLiteral("a,b.bin"));
        QCOMPARE(report.value(QStringLiteral("failures")).toArray().at(0).toObject().value(QStringLiteral("code")).toInt(),
                 7);
        const QJsonObject sn = report.value(QStringLiteral("pools")).toArray().at(0).toObject();
        QCOMPARE(sn.value(QStringLiteral("free")).toInt(), 100);

        // The export is a record a report reads too, station and all.
        const QString csv = path(QStringLiteral("line.csv"));
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::WriteOnly));
        exported.write(all.out);
        exported.close();
        const QString page = path(QStringLiteral("report.html"));
        const Run fromCsv = cli({QStringLiteral("report"), QStringLiteral("--record"), csv, QStringLiteral("--json"),
                                 QStringLiteral("--html"), page});
        QCOMPARE(fromCsv.code, 0);
        QJsonObject expected = report;
        expected.insert(QStringLiteral("pools"), QJsonArray());
        QCOMPARE(QJsonDocument::fromJson(fromCsv.out).object(), expected);
        QFile html(page);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray text = html.readAll();
        QVERIFY(text.contains("<svg") && text.contains("</svg>") && text.contains("<td>a,b.bin</td>"));
        for (const char *outside : {"http", "src=", "href", "<script", "<link", "url(", "@import"})
            QVERIFY2(!text.contains(outside), outside);

        const Run plain = cli({QStringLiteral("report"), QStringLiteral("--record"), db});
        QVERIFY2(plain.out.startsWith("in all: 3 boards, 2 passed, 1 failed, yield 66.7%, median 20.0 s per board\n"),
                 plain.out.constData());
        QCOMPARE(cli({QStringLiteral("record"), QStringLiteral("export"), QStringLiteral("--record"), csv}).code, 2);
        QCOMPARE(cli({QStringLiteral("report"), QStringLiteral("--record"), path(QStringLiteral("none.csv"))}).code, 4);
    }

    // The same rows in PostgreSQL: the same report.
    void postgresqlReported()
    {
        ThrowawayPostgres server;
        if (!startPostgres(server))
            QSKIP("PostgreSQL's server is not installed (Debian's postgresql)");
        QCOMPARE(cli(create(server.uri(), QStringLiteral("sn"), QStringLiteral("100"), QStringLiteral("199"),
                            QStringLiteral("text:6")))
                     .code,
                 0);
        postgresRows(server.uri(), kKnownBoards);
        const Run reported =
            cli({QStringLiteral("report"), QStringLiteral("--record"), server.uri(), QStringLiteral("--json")});
        QCOMPARE(reported.code, 0);
        const QJsonObject report = QJsonDocument::fromJson(reported.out).object();
        QCOMPARE(report.value(QStringLiteral("boards")).toInt(), 3);
        QCOMPARE(report.value(QStringLiteral("median_seconds")).toDouble(), 20.0);
        QCOMPARE(report.value(QStringLiteral("stations")).toArray().at(1).toObject().value(QStringLiteral("yield")).toDouble(),
                 1.0);
        QCOMPARE(report.value(QStringLiteral("pools")).toArray().size(), 1);
        const Run since = cli({QStringLiteral("record"), QStringLiteral("export"), QStringLiteral("--record"),
                               server.uri(), QStringLiteral("--since"), QStringLiteral("2026-12-09T09:00:00+01:00")});
        QCOMPARE(since.out.count('\n'), 3);
    }

    // Stations making the same pool at once: one makes it, the others are told.
    void postgresqlPoolMadeOnce()
    {
        ThrowawayPostgres server;
        if (!startPostgres(server))
            QSKIP("PostgreSQL's server is not installed (Debian's postgresql)");
        std::vector<std::unique_ptr<QProcess>> running;
        for (int n = 0; n < 6; ++n) {
            running.push_back(std::make_unique<QProcess>());
            startCli(*running.back(), create(server.uri(), QStringLiteral("line"), QString::number(n * 10),
                                             QStringLiteral("1000"), QStringLiteral("u64le")));
        }
        int made = 0;
        for (const auto &process : running) {
            QVERIFY(process->waitForFinished(120000));
            const int code = process->exitCode();
            QVERIFY2(code == 0 || code == 2, process->readAllStandardError().constData());
            made += code == 0 ? 1 : 0;
        }
        QCOMPARE(made, 1);
        QCOMPARE(postgresRows(server.uri(), "SELECT count(*) FROM serial_pools"), Rows({{QStringLiteral("1")}}));
        const Run shown = cli(pool(server.uri(), {QStringLiteral("show"), QStringLiteral("line"), QStringLiteral("--json")}));
        QCOMPARE(shown.code, 0);
        const QJsonObject line = QJsonDocument::fromJson(shown.out).object();
        QCOMPARE(line.value(QStringLiteral("free")).toDouble(),
                 1001.0 - line.value(QStringLiteral("first")).toDouble());
    }
};

QTEST_GUILESS_MAIN(CliRecords)
#include "tst_clirecords.moc"
