// Start-up benchmark: runs the corvanta executable and a minimal Qt Widgets program, each to
// its first drawn frame (the first-frame probe ends them there), alternately and several
// times, and prints min / median / max and the ratios of the medians. The minimal program runs
// twice over: as a bare window, and showing one line of Chinese text. The bare window never
// sets up fonts, which any window with text must (reading the font configuration, listing the
// installed fonts, loading a typeface); the second ratio compares like with like. It also says
// in how many runs libmpv or the web engine was loaded at the first frame (it should be none).
//
// Then the resident memory at rest: each program runs on for a while after its first frame
// (3 s, or STARTUP_BENCH_IDLE_MS) and reports its resident memory, alternately again. corvanta
// runs against the local service in a container where the disclaimer was agreed to (a later
// start: the home filled with its replies and posters), and in a fresh container (a first run:
// the disclaimer's page shown, which loads the web engine).
//
//   corvanta-startup-bench [runs] [corvanta-path]

#include "server/CatalogueServer.h"
#include "service/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run
{
    double ms = -1;
    QString probe; // what the first-frame probe said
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
    QString path;
    QStringList arguments;
    QString home; // empty: a fresh empty container each run
    QString service; // empty: the default address
};

Run runOnce(const Program &program, const QString &probe, int idleMs = 0)
{
    QTemporaryDir fresh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("CORVANTA_HOME"), program.home.isEmpty() ? fresh.path() : program.home);
    if (!program.service.isEmpty())
        env.insert(QStringLiteral("CORVANTA_SERVICE"), program.service);
    if (idleMs > 0)
        env.insert(QStringLiteral("FIRST_FRAME_PROBE_IDLE_MS"), QString::number(idleMs));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program.path, program.arguments);
    Run run;
    if (!process.waitForFinished(30000 + idleMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    for (const QString &line : QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("first-frame probe: ")))
            run.probe += line.mid(19) + QLatin1Char('\n');
    return run;
}

// The resident memory the probe reported, in MB; -1 when it did not.
double idleMb(const Run &run)
{
    const qsizetype at = run.probe.indexOf(QLatin1String("idle rss "));
    return at < 0 ? -1 : run.probe.mid(at + 9).section(QLatin1Char('\n'), 0, 0).toDouble() / 1024.0;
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
    const QString probe = QStringLiteral(CORVANTA_FIRST_FRAME_PROBE);
    const int idleMs = qEnvironmentVariableIsSet("STARTUP_BENCH_IDLE_MS")
        ? std::max(1, qEnvironmentVariableIntValue("STARTUP_BENCH_IDLE_MS"))
        : 3000;

    const Program corvanta {corvantaPath, {}, {}, {}};
    const Program minimal {peerPath, {}, {}, {}};
    const Program minimalText {peerPath, {QStringLiteral("--text")}, {}, {}};

    // One warm-up run each, so all start from a warm file cache.
    if (runOnce(corvanta, probe).ms < 0 || runOnce(minimal, probe).ms < 0 || runOnce(minimalText, probe).ms < 0) {
        std::fprintf(stderr, "a program did not reach its first frame\n");
        return 1;
    }
    Figures app, bare, text;
    int mpvAtFirstFrame = 0, engineAtFirstFrame = 0;
    for (int i = 0; i < runs; ++i) {
        const Run a = runOnce(corvanta, probe);
        app.values.push_back(a.ms);
        mpvAtFirstFrame += a.probe.contains(QLatin1String("libmpv is loaded"));
        engineAtFirstFrame += a.probe.contains(QLatin1String("web engine is loaded"));
        bare.values.push_back(runOnce(minimal, probe).ms);
        text.values.push_back(runOnce(minimalText, probe).ms);
    }
    for (const Figures *f : {&app, &bare, &text})
        if (f->min() < 0) {
            std::fprintf(stderr, "a run did not reach its first frame\n");
            return 1;
        }
    std::printf("to the first frame (%d runs):\n", runs);
    app.print("corvanta", "ms");
    bare.print("minimal Qt window", "ms");
    text.print("minimal Qt window with one line of text", "ms");
    std::printf("ratio of the medians: %.2f\n", app.median() / bare.median());
    std::printf("ratio of the medians to the window with text: %.2f (aim <= 1.2)\n", app.median() / text.median());
    ratios(app, text).print("ratio to the window with text, round by round", "");
    std::printf("runs with libmpv loaded at the first frame: %d of %d\n", mpvAtFirstFrame, runs);
    std::printf("runs with the web engine loaded at the first frame: %d of %d\n", engineAtFirstFrame, runs);

    // Resident memory at rest, against the local service.
    corvanta::server::CatalogueServer service;
    if (service.start() < 0) {
        std::fprintf(stderr, "the local service did not start: %s\n", service.lastError().c_str());
        return 1;
    }
    QTemporaryDir agreed;
    qputenv("CORVANTA_HOME", agreed.path().toUtf8());
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    const QString address = QString::fromStdString(service.baseUrl());
    const Program later {corvantaPath, {}, agreed.path(), address};
    const Program firstRun {corvantaPath, {}, {}, address};
    runOnce(later, probe, idleMs); // warm-up: the posters are in the picture cache from now on
    const int rssRuns = std::max(3, std::min(runs, 5));
    Figures laterMb, firstMb, bareMb, textMb;
    for (int i = 0; i < rssRuns; ++i) {
        laterMb.values.push_back(idleMb(runOnce(later, probe, idleMs)));
        textMb.values.push_back(idleMb(runOnce(minimalText, probe, idleMs)));
        bareMb.values.push_back(idleMb(runOnce(minimal, probe, idleMs)));
        firstMb.values.push_back(idleMb(runOnce(firstRun, probe, idleMs)));
    }
    for (const Figures *f : {&laterMb, &firstMb, &bareMb, &textMb})
        if (f->min() < 0) {
            std::fprintf(stderr, "a program did not report its memory\n");
            return 1;
        }
    std::printf("resident memory %.1f s after the first frame (%d runs):\n", idleMs / 1000.0, rssRuns);
    laterMb.print("corvanta, home filled (disclaimer agreed)", "MB");
    firstMb.print("corvanta, first run (disclaimer page shown)", "MB");
    bareMb.print("minimal Qt window", "MB");
    textMb.print("minimal Qt window with one line of text", "MB");
    std::printf("ratio of the medians, idle corvanta / window with text: %.2f (aim <= 1.3)\n",
                laterMb.median() / textMb.median());
    ratios(laterMb, textMb).print("ratio to the window with text, round by round", "");
    ratios(firstMb, textMb).print("first run's ratio to the window with text", "");
    return 0;
}
