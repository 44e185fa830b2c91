/*
 * Runs a Python service as a child process and exchanges data with it through files in the given
 * folder: the reply goes in by one, the request log comes out by another. The constructor writes
 * these, starts the child and blocks until it prints its port. A failure on the way returns early
 * with port_ still 0, which ok() reports as false.
 */
#include "support/FakeZeroTier.h"

#include <QProcess>

#include "support/TestSupport.h"

#include <fstream>

namespace testsupport {

namespace {
void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}
} // namespace

FakeZeroTier::FakeZeroTier(const std::filesystem::path& dir, const std::string& token, const std::string& reply,
                           Options options)
    : replyFile_(dir / "zerotier-reply.json"), logFile_(dir / "zerotier-requests.log"),
      portFile_(dir / "zerotier-one.port"), tokenFile_(dir / "authtoken.secret") {
    setReply(reply);
    // Truncates the log, so requests() starts empty even in a folder used before.
    write(logFile_, "");
    write(tokenFile_, token + "\n");

    QStringList args{QString::fromUtf8(PARLANE_PEERS) + QStringLiteral("/zerotier_service.py"),
                     "--host", QString::fromStdString(options.host),
                     "--token", QString::fromStdString(token),
                     "--reply", QString::fromStdString(replyFile_.string()),
                     "--log", QString::fromStdString(logFile_.string()),
                     "--delay", QString::number(options.delaySeconds)};
    if (options.redirect) args << "--redirect";
    process_ = new QProcess;
    process_->setStandardInputFile(QProcess::nullDevice());
    // Only stderr is forwarded; stdout stays piped, since the port is read from it.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral("python3"), args);
    if (!process_->waitForStarted(int(testsupport::patience.count()))) return;
    // Each pass waits anew, so a line arriving in fragments is read whole; a timeout or the
    // child's exit ends the loop.
    while (!process_->canReadLine() && process_->waitForReadyRead(int(testsupport::patience.count()))) {}
    if (!process_->canReadLine()) return;
    bool number = false;
    const int port = process_->readLine().trimmed().toInt(&number);
    // "40123\n" trims to 40123 and passes; text, an empty line or 0 stops before the port file is
    // written.
    if (!number || port <= 0) return;
    port_ = port;
    write(portFile_, std::to_string(port) + "\n");
}

FakeZeroTier::~FakeZeroTier() {
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(10000);
    }
    delete process_;
}

void FakeZeroTier::setReply(const std::string& reply) { write(replyFile_, reply); }

std::vector<std::string> FakeZeroTier::requests() const {
    std::vector<std::string> lines;
    std::ifstream in(logFile_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace testsupport
