// Start-up benchmark: runs the corvanta executable and a minimal Qt Widgets program, each to
// its first drawn frame (the first-frame probe ends them there), alternately and several
// times, and prints min / median / max and the ratios of the medians. corvanta runs twice over:
// in an empty container with no service (its first frame is an empty home, the lightest case),
// and as a later start against the local service, to the first frame of the full home with its
// posters: the window is followed until nothing is drawn for 0.4 s, and the time is that of the
// first frame that already looked as that settled frame does (the probe compares the drawn pixels;
// the settled frame's own time is printed too: the home's refresh header slides in and back out
// over a home that is already whole). The minimal program
// runs twice over: as a bare window, and showing one line of Chinese text. The bare window never sets up fonts, which
// any window with text must (reading the font configuration, listing the installed fonts, loading a typeface); the
// second ratio compares like with like. The full home has a peer of its own that does the same work the plain way
// (full_home_peer.cpp: the same requests to the same service, deciphered with OpenSSL, parsed with QJsonDocument,
// the same posters decoded and drawn in a scroll area), timed in the same way; the full home's
// ratio to that peer is the fair one. It also says in how many runs libmpv or the web engine was loaded at the first
// frame (it should be none), and in how many Qt Network was (the first request loads it on a worker thread, drawing or
// not).
//
// Then the resident memory at rest: each program runs on for a while after its first frame
// (3 s, or STARTUP_BENCH_IDLE_MS) and reports its resident memory, alternately again. corvanta
// runs against the local service in a container where the disclaimer was agreed to (a later
// start: the home filled with its replies and posters), and in a fresh container (a first run:
// the disclaimer's page shown, which loads the web engine; its own figure, and with the engine's
// processes added). A program that does not report its figure stops the benchmark with what it
// said on standard error and how it ended. The window with text runs once more with libmpv started
// after its first frame (loaded, one instance made and its audio output found), as corvanta starts
// its player then so that a tap finds it ready: the same work by the plain library, and the peer the
// memory's aim is measured against (Debian's libmpv alone brings some 48 MB of libraries, far more
// than the bare window's whole 28); the bare window's ratio is printed as well.
//
// STARTUP_BENCH_SMAPS=<folder> keeps each resting program's memory map there (<name>-<round>.smaps),
// to see where the memory goes.
//
//   corvanta-startup-bench [runs] [corvanta-path]

#include "server/CatalogueServer.h"
#include "service/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run
{
    double ms = -1; // to the first frame; with a settle time, to the first frame that looks as the settled one
    double settledMs = -1; // with a settle time: to the settled frame
    QString probe; // what the first-frame probe said
    QString errors; // the rest of its standard error
    QString end; // how it ended when that was not the probe's doing; empty otherwise
};

struct Figures
{
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    void print(const char *name, const char *unit) const
    {
        const int digits = *unit ? 1 : 2;
        std::printf("%-52s min %7.*f  median %7.*f  max %7.*f %s\n", name, digits, min(), digits, median(), digits,
                    max(), unit);
    }
};

// Each run's value over the peer's run of the same round.
Figures ratios(const Figures &a, const Figures &b)
{
    Figures out;
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        out.values.push_back(a.values[i] / b.values[i]);
    return out;
}

struct Program
{
    QString name; // in messages and file names
    QString path;
    QStringList arguments;
    QString home; // empty: a fresh empty container each run
    QString service; // empty: the default address
    int settleMs = 0; // more than 0: to the frame after which nothing is drawn for this long
    QMap<QString, QString> environment {}; // added to the program's environment
};

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A time the probe said, in ms since the program was started ("settled frame at ", "first frame as
// settled at "); -1 when it did not say it.
double probeMs(const Run &run, QLatin1String what)
{
    const qsizetype at = run.probe.indexOf(what);
    return at < 0 ? -1 : run.probe.mid(at + what.size()).section(QLatin1Char('\n'), 0, 0).toDouble();
}

Run runOnce(const Program &program, const QString &probe, int idleMs = 0, int round = 0)
{
    QTemporaryDir fresh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("CORVANTA_HOME"), program.home.isEmpty() ? fresh.path() : program.home);
    if (!program.service.isEmpty())
        env.insert(QStringLiteral("CORVANTA_SERVICE"), program.service);
    if (idleMs > 0) {
        env.insert(QStringLiteral("FIRST_FRAME_PROBE_IDLE_MS"), QString::number(idleMs));
        const QString smaps = qEnvironmentVariable("STARTUP_BENCH_SMAPS");
        if (!smaps.isEmpty())
            env.insert(QStringLiteral("FIRST_FRAME_PROBE_SMAPS"),
                       QDir(smaps).filePath(QStringLiteral("%1-%2.smaps").arg(program.name).arg(round)));
    }
    if (program.settleMs > 0) {
        env.insert(QStringLiteral("FIRST_FRAME_PROBE_SETTLE_MS"), QString::number(program.settleMs));
        env.insert(QStringLiteral("FIRST_FRAME_PROBE_T0"), QString::number(monotonicNs()));
    }
    for (auto it = program.environment.begin(); it != program.environment.end(); ++it)
        env.insert(it.key(), it.value());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The web engine refuses to start its sandbox as root and ends the program.
    if (::geteuid() == 0 && !env.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")))
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program.path, program.arguments);
    Run run;
    if (!process.waitForStarted()) {
        run.end = QStringLiteral("did not start: ") + process.errorString();
        return run;
    }
    if (process.waitForFinished(30000 + idleMs)) {
        run.ms = double(timer.nsecsElapsed()) / 1e6;
        if (process.exitStatus() != QProcess::NormalExit)
            run.end = QStringLiteral("crashed");
        else if (process.exitCode() != 0)
            run.end = QStringLiteral("ended with exit code %1").arg(process.exitCode());
    } else {
        process.kill();
        process.waitForFinished();
        run.end = QStringLiteral("was still running after %1 s").arg((30000 + idleMs) / 1000);
    }
    for (const QString &line : QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("first-frame probe: ")))
            run.probe += line.mid(19) + QLatin1Char('\n');
        else if (!line.trimmed().isEmpty())
            run.errors += line + QLatin1Char('\n');
    // FIRST_FRAME_PROBE_TRACE set (it reaches the programs too): what each program painted, and when.
    if (qEnvironmentVariableIsSet("FIRST_FRAME_PROBE_TRACE"))
        std::fprintf(stderr, "%s:\n%s", qPrintable(program.name), qPrintable(run.probe));
    if (program.settleMs > 0 && run.end.isEmpty()) {
        run.settledMs = probeMs(run, QLatin1String("settled frame at "));
        run.ms = probeMs(run, QLatin1String("first frame as settled at "));
        if (run.settledMs < 0 || run.ms < 0)
            run.end = QStringLiteral("never settled");
    }
    return run;
}

// Says which program failed and how: its end and the last lines it wrote on standard error.
int failed(const Program &program, const Run &run, const char *what)
{
    std::fprintf(stderr, "%s %s: %s\n", qPrintable(program.name), what,
                 run.end.isEmpty() ? "it ended without saying why" : qPrintable(run.end));
    const QStringList lines = run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 15); i < lines.size(); ++i)
        std::fprintf(stderr, "  | %s\n", qPrintable(lines[i]));
    return 1;
}

// The resident memory the probe reported, in MB; -1 when it did not.
double idleMb(const Run &run)
{
    const qsizetype at = run.probe.indexOf(QLatin1String("idle rss "));
    return at < 0 ? -1 : run.probe.mid(at + 9).section(QLatin1Char('\n'), 0, 0).toDouble() / 1024.0;
}

// The resident memory of the program's child processes (the web engine's), in MB; 0 when none.
double childrenMb(const Run &run)
{
    const qsizetype at = run.probe.indexOf(QLatin1String("children rss "));
    return at < 0 ? 0 : run.probe.mid(at + 13).section(QLatin1Char(' '), 0, 0).toDouble() / 1024.0;
}

int filesUnder(const QString &path)
{
    int count = 0;
    for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString corvantaPath
        = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir(dir).filePath(QStringLiteral("corvanta"));
    const QString peerPath = QDir(dir).filePath(QStringLiteral("minimal-window"));
    const QString fullHomePeerPath = QDir(dir).filePath(QStringLiteral("full-home-peer"));
    const QString probe = QStringLiteral(CORVANTA_FIRST_FRAME_PROBE);
    const int idleMs = qEnvironmentVariableIsSet("STARTUP_BENCH_IDLE_MS")
        ? std::max(1, qEnvironmentVariableIntValue("STARTUP_BENCH_IDLE_MS"))
        : 3000;

    // The local service, and a container where the disclaimer was agreed to: a later start, whose
    // home fills with the service's replies and posters.
    corvanta::server::CatalogueServer service;
    if (service.start() < 0) {
        std::fprintf(stderr, "the local service did not start: %s\n", service.lastError().c_str());
        return 1;
    }
    QTemporaryDir agreed;
    qputenv("CORVANTA_HOME", agreed.path().toUtf8());
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    const QString address = QString::fromStdString(service.baseUrl());

    const Program corvanta {QStringLiteral("corvanta"), corvantaPath, {}, {}, {}};
    // The full home: its five replies and the posters drawn (from the picture cache after the
    // warm-up, as at any later start), to the frame after which nothing is drawn for 0.4 s. (A
    // list that reloads flashes its scroll indicators, which hide 0.5 s later: no new content.)
    const Program fullHome {QStringLiteral("corvanta-full-home"), corvantaPath, {}, agreed.path(), address, 400};
    // The same later start to its first frame only: the home as its archives and the picture cache
    // show it before any reply.
    const Program fullHomeFirst {QStringLiteral("corvanta-full-home-first"), corvantaPath, {}, agreed.path(), address};
    const Program minimal {QStringLiteral("minimal-window"), peerPath, {}, {}, {}};
    const Program minimalText {QStringLiteral("minimal-window-text"), peerPath, {QStringLiteral("--text")}, {}, {}};

    // Runs a program to its first frame; a run that does not get there (or ends otherwise than
    // by the probe) stops the benchmark.
    bool stopped = false;
    auto toFirstFrame = [&](const Program &program) {
        service.clearRequests();
        Run run = runOnce(program, probe);
        if (!stopped && (run.ms < 0 || !run.end.isEmpty())) {
            failed(program, run, "did not reach its first frame");
            stopped = true;
        } else if (!stopped && program.settleMs > 0 && service.requests().empty()) {
            // Only a program followed until it settles must have asked: one stopped at its first
            // frame may end before its first request is out.
            failed(program, run, "asked the local service for nothing");
            stopped = true;
        }
        return run;
    };
    // One warm-up run each, so all start from a warm file cache (and the posters are cached).
    for (const Program *program : {&corvanta, &fullHome, &minimal, &minimalText}) {
        toFirstFrame(*program);
        if (stopped)
            return 1;
    }
    const QString pictures = QDir(agreed.path()).filePath(QStringLiteral("Library/Caches/ImageCache"));
    if (filesUnder(pictures) == 0) {
        std::fprintf(stderr, "corvanta-full-home kept no picture in %s: the home did not show its posters\n",
                     qPrintable(pictures));
        return 1;
    }
    // The full home's peer sends what the full home sent (its last run's requests, as received) and
    // draws the posters it kept.
    toFirstFrame(fullHome);
    QTemporaryDir peerFiles;
    const QString requestsFile = QDir(peerFiles.path()).filePath(QStringLiteral("requests"));
    {
        QFile out(requestsFile);
        if (stopped || !out.open(QIODevice::WriteOnly))
            return 1;
        // The user's id first: the others carry the id it answers with.
        std::vector<corvanta::server::ReceivedRequest> sent = service.requests();
        std::stable_partition(sent.begin(), sent.end(), [](const auto &request) {
            const auto method = request.fields.find("Method");
            return method != request.fields.end() && method->second == "getUid";
        });
        for (const auto &request : sent) {
            QUrlQuery form;
            for (const auto &[name, value] : request.fields)
                form.addQueryItem(QString::fromStdString(name),
                                  QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(value))));
            out.write(QByteArray::fromStdString(request.endpoint) + '\t' + form.toString(QUrl::FullyEncoded).toUtf8()
                      + '\n');
        }
    }
    const Program fullHomePeer {QStringLiteral("full-home-peer"),
                                fullHomePeerPath,
                                {},
                                {},
                                address,
                                400,
                                {{QStringLiteral("FULL_HOME_PEER_REQUESTS"), requestsFile},
                                 {QStringLiteral("FULL_HOME_PEER_PICTURES"), pictures}}};
    toFirstFrame(fullHomePeer);
    if (stopped)
        return 1;
    Figures app, fullFirst, full, fullPeer, fullSettled, fullPeerSettled, bare, text;
    int mpvAtFirstFrame = 0, engineAtFirstFrame = 0, networkAtFirstFrame = 0;
    for (int i = 0; i < runs && !stopped; ++i) {
        const Run a = toFirstFrame(corvanta);
        app.values.push_back(a.ms);
        mpvAtFirstFrame += a.probe.contains(QLatin1String("libmpv is loaded"));
        engineAtFirstFrame += a.probe.contains(QLatin1String("web engine is loaded"));
        networkAtFirstFrame += a.probe.contains(QLatin1String("QtNetwork is loaded"));
        bare.values.push_back(toFirstFrame(minimal).ms);
        text.values.push_back(toFirstFrame(minimalText).ms);
        fullFirst.values.push_back(toFirstFrame(fullHomeFirst).ms);
        // The full home and its peer in turn, the order alternating.
        auto runFull = [&] {
            const Run run = toFirstFrame(fullHome);
            full.values.push_back(run.ms);
            fullSettled.values.push_back(run.settledMs);
        };
        auto runPeer = [&] {
            const Run run = toFirstFrame(fullHomePeer);
            fullPeer.values.push_back(run.ms);
            fullPeerSettled.values.push_back(run.settledMs);
        };
        if (i % 2 == 0) {
            runFull();
            runPeer();
        } else {
            runPeer();
            runFull();
        }
    }
    if (stopped)
        return 1;
    std::printf("to the first frame (%d runs):\n", runs);
    app.print("corvanta, empty home (no service)", "ms");
    fullFirst.print("corvanta, later start's first frame (local service)", "ms");
    full.print("corvanta, full home with posters (local service)", "ms");
    fullPeer.print("plain Qt peer of the full home (same replies, posters)", "ms");
    fullSettled.print("  corvanta's full home, to its settled frame", "ms");
    fullPeerSettled.print("  its plain Qt peer, to its settled frame", "ms");
    bare.print("minimal Qt window", "ms");
    text.print("minimal Qt window with one line of text", "ms");
    std::printf("empty home: ratio of the medians %.2f, to the window with text %.2f\n", app.median() / bare.median(),
                app.median() / text.median());
    ratios(app, text).print("empty home to the window with text, round by round", "");
    std::printf("later start's first frame: ratio of the medians to the window with text %.2f\n",
                fullFirst.median() / text.median());
    ratios(fullFirst, text).print("later start's first frame to the window with text, by round", "");
    std::printf("full home: ratio of the medians to the window with text %.2f (aim <= 1.2)\n",
                full.median() / text.median());
    ratios(full, text).print("full home to the window with text, round by round", "");
    std::printf("full home: ratio of the medians to its plain Qt peer %.2f (aim <= 1.2)\n",
                full.median() / fullPeer.median());
    ratios(full, fullPeer).print("full home to its plain Qt peer, round by round", "");
    ratios(fullSettled, fullPeerSettled).print("settled frames, full home to its peer, round by round", "");
    std::printf("runs with libmpv loaded at the first frame: %d of %d\n", mpvAtFirstFrame, runs);
    std::printf("runs with the web engine loaded at the first frame: %d of %d\n", engineAtFirstFrame, runs);
    std::printf("runs with QtNetwork loaded at the first frame: %d of %d\n", networkAtFirstFrame, runs);

    // Resident memory at rest, against the local service.
    const Program later {QStringLiteral("corvanta-later"), corvantaPath, {}, agreed.path(), address};
    const Program firstRun {QStringLiteral("corvanta-first"), corvantaPath, {}, {}, address};
    // Runs a program to its resting point; one that does not report its memory stops the
    // benchmark. corvanta must have asked the service for its home each time.
    auto atRest = [&](const Program &program, int round) {
        service.clearRequests();
        const Run run = runOnce(program, probe, idleMs, round);
        double mb = idleMb(run);
        if (mb < 0 || !run.end.isEmpty()) {
            failed(program, run, "did not report its memory");
            mb = -1;
        } else if (!program.service.isEmpty() && service.requests().empty()) {
            failed(program, run, "asked the local service for nothing");
            mb = -1;
        }
        if (mb < 0)
            stopped = true;
        return std::make_pair(mb, childrenMb(run));
    };
    // Warm-up.
    if (atRest(later, 0).first < 0)
        return 1;
    const int rssRuns = std::max(3, std::min(runs, 5));
    const Program minimalPlayer {QStringLiteral("minimal-window-text-libmpv"),
                                 peerPath,
                                 {QStringLiteral("--text"), QStringLiteral("--player")},
                                 {},
                                 {}};
    Figures laterMb, firstMb, firstAllMb, bareMb, textMb, playerMb;
    for (int i = 1; i <= rssRuns && !stopped; ++i) {
        laterMb.values.push_back(atRest(later, i).first);
        textMb.values.push_back(atRest(minimalText, i).first);
        bareMb.values.push_back(atRest(minimal, i).first);
        playerMb.values.push_back(atRest(minimalPlayer, i).first);
        const auto [first, engine] = atRest(firstRun, i);
        firstMb.values.push_back(first);
        firstAllMb.values.push_back(first + engine);
    }
    if (stopped)
        return 1;
    std::printf("resident memory %.1f s after the first frame (%d runs):\n", idleMs / 1000.0, rssRuns);
    laterMb.print("corvanta, home filled (disclaimer agreed)", "MB");
    firstMb.print("corvanta, first run (disclaimer page shown)", "MB");
    firstAllMb.print("  the same with the web engine's processes", "MB");
    bareMb.print("minimal Qt window", "MB");
    textMb.print("minimal Qt window with one line of text", "MB");
    std::printf("ratio of the medians, idle corvanta / window with text: %.2f (the window loads no player)\n",
                laterMb.median() / textMb.median());
    ratios(laterMb, textMb).print("ratio to the window with text, round by round", "");
    ratios(firstMb, textMb).print("first run's ratio to the window with text", "");
    playerMb.print("minimal Qt window with text, libmpv started", "MB");
    std::printf("corvanta over the window with text: %.1f MB, of which starting libmpv in the window costs %.1f MB\n",
                laterMb.median() - textMb.median(), playerMb.median() - textMb.median());
    // The peer that does the same work: corvanta starts its player after its first frame so that
    // a tap finds it ready, and libmpv's own libraries are most of what that costs.
    std::printf("ratio of the medians, idle corvanta / window with text and libmpv started: %.2f (aim <= 1.3)\n",
                laterMb.median() / playerMb.median());
    ratios(laterMb, playerMb).print("ratio to the window with text and libmpv started, by round", "");
    return 0;
}
