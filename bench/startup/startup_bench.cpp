// Start-up benchmark: runs the corvanta executable and a minimal Qt Widgets program, each to
// its first drawn frame (the first-frame probe ends them there), alternately and several
// times, and prints the medians and their ratio. The minimal program runs twice over: as a
// bare window, and showing one line of Chinese text. The bare window never sets up fonts,
// which any window with text must (reading the font configuration, listing the installed
// fonts, loading a typeface); the second ratio compares like with like.
//
//   corvanta-startup-bench [runs] [corvanta-path]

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

double runOnce(const QString &program, const QString &probe, const QStringList &arguments = {})
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("CORVANTA_HOME"), home.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString corvanta
        = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir(dir).filePath(QStringLiteral("corvanta"));
    const QString peer = QDir(dir).filePath(QStringLiteral("minimal-window"));
    const QString probe = QStringLiteral(CORVANTA_FIRST_FRAME_PROBE);

    // One warm-up run each, so both start from a warm file cache.
    const QStringList withText {QStringLiteral("--text")};
    if (runOnce(corvanta, probe) < 0 || runOnce(peer, probe) < 0 || runOnce(peer, probe, withText) < 0) {
        std::fprintf(stderr, "a program did not reach its first frame\n");
        return 1;
    }
    std::vector<double> app, minimal, minimalText;
    for (int i = 0; i < runs; ++i) {
        app.push_back(runOnce(corvanta, probe));
        minimal.push_back(runOnce(peer, probe));
        minimalText.push_back(runOnce(peer, probe, withText));
    }
    const double a = median(app), m = median(minimal), t = median(minimalText);
    std::printf("corvanta to first frame: %.1f ms (median of %d)\n", a, runs);
    std::printf("minimal Qt window to first frame: %.1f ms (median of %d)\n", m, runs);
    std::printf("minimal Qt window with one line of text to first frame: %.1f ms (median of %d)\n", t, runs);
    std::printf("ratio: %.2f\n", a / m);
    std::printf("ratio to the window with text: %.2f\n", a / t);
    return 0;
}
