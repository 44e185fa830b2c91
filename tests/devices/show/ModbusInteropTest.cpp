// Our Modbus frames against a real Modbus TCP server (pymodbus, started by
// the test on 127.0.0.1): the requests we build are understood, and its
// answers go through our deframer and parsers as a GPIO box's would.
#include "devices/show/Modbus.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Modbus::Bytes;

// The server's inputs as tests/peers/modbus_server.py sets them.
const std::vector<bool> pymodbusInputs{1, 0, 1, 0, 0, 0, 0, 0, 0, 1};

class PymodbusServer {
public:
    // Starts the server on a free port and waits, bounded, until it accepts
    // a connection; `socket()` is that connection, or -1.
    PymodbusServer() {
        // A port free a moment ago may be taken before the server binds it:
        // then the server exits and another port is tried.
        for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
            stop();
            port_ = testsupport::freeTcpPort();
            const std::string script = std::string(PARLANE_PEERS) + "/modbus_server.py";
            const std::string port = std::to_string(port_);
            // Debian's own interpreter: the server library is a Debian package.
            std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                                    const_cast<char*>(port.c_str()), nullptr};
            if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
                pid_ = -1;
                return;
            }
            connectWhenListening();
        }
    }
    ~PymodbusServer() { stop(); }
    PymodbusServer(const PymodbusServer&) = delete;
    PymodbusServer& operator=(const PymodbusServer&) = delete;

    int socket() const { return fd_; }

private:
    void connectWhenListening() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1; // it exited: the port was taken, or it cannot run
                return;
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<std::uint16_t>(port_));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                timeval timeout{5, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
                fd_ = fd;
                return;
            }
            ::close(fd);
            // Polling the listener while the interpreter starts.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void stop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    int fd_ = -1;
};

class ModbusInteropTest : public ::testing::Test {
protected:
    // Sends the PDU framed with this transaction and unit, and reads until
    // the deframer completes one reply (or the read times out).
    std::optional<Modbus::Reply> ask(const Bytes& pdu, std::uint16_t transaction, std::uint8_t unit = 1) {
        const Bytes frame = Modbus::frame(pdu, transaction, unit);
        if (::send(server.socket(), frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
            return std::nullopt;
        std::uint8_t buf[64];
        for (;;) {
            // Small reads, so the deframer meets the reply in pieces.
            const ssize_t n = ::recv(server.socket(), buf, 3, 0);
            if (n <= 0) return std::nullopt;
            const auto fed = deframer.feed(std::span(buf, static_cast<std::size_t>(n)));
            EXPECT_FALSE(fed.fault);
            if (fed.fault) return std::nullopt;
            if (!fed.replies.empty()) {
                EXPECT_EQ(fed.replies.size(), 1u);
                EXPECT_TRUE(deframer.pending.empty());
                EXPECT_EQ(fed.replies[0].transaction, transaction);
                EXPECT_EQ(fed.replies[0].unit, unit);
                return fed.replies[0];
            }
        }
    }

    std::optional<std::vector<bool>> coils(std::uint16_t transaction) {
        const auto reply = ask(*Modbus::readCoils(0, 8), transaction);
        if (!reply) return std::nullopt;
        return Modbus::bits(*reply, 8);
    }

    PymodbusServer server;
    Modbus::Deframer deframer;
};

TEST_F(ModbusInteropTest, InputsAreReadAndAReadPastThemIsRefused) {
    ASSERT_GE(server.socket(), 0) << "pymodbus server did not start (python3-pymodbus)";

    const auto inputs = ask(*Modbus::readDiscreteInputs(0, 10), 0x0102);
    ASSERT_TRUE(inputs);
    EXPECT_FALSE(inputs->isException());
    EXPECT_EQ(Modbus::bits(*inputs, 10), pymodbusInputs);
    EXPECT_EQ(Modbus::bits(*inputs, 8), std::nullopt); // its byte count is for 10

    const auto three = ask(*Modbus::readDiscreteInputs(7, 3), 0xFFFF, 17);
    ASSERT_TRUE(three);
    EXPECT_EQ(Modbus::bits(*three, 3), (std::vector<bool>{0, 0, 1}));

    const auto past = ask(*Modbus::readDiscreteInputs(0, 11), 3);
    ASSERT_TRUE(past);
    EXPECT_TRUE(past->isException());
    EXPECT_EQ(past->answers(), 0x02);
    ASSERT_EQ(past->exception(), std::uint8_t{0x02});
    EXPECT_EQ(Modbus::exceptionSaid(*past->exception()), "the box has no such relay or input (exception 02)");
    EXPECT_EQ(Modbus::bits(*past, 11), std::nullopt);
}

TEST_F(ModbusInteropTest, CoilWritesAreEchoedAndATogglesAnswerIsNot) {
    ASSERT_GE(server.socket(), 0) << "pymodbus server did not start (python3-pymodbus)";

    const Bytes on = Modbus::writeCoil(2, true);
    const auto onReply = ask(on, 10);
    ASSERT_TRUE(onReply);
    EXPECT_TRUE(Modbus::confirms(*onReply, on));
    EXPECT_EQ(coils(11), (std::vector<bool>{0, 0, 1, 0, 0, 0, 0, 0}));

    const Bytes off = Modbus::writeCoil(2, false);
    const auto offReply = ask(off, 12);
    ASSERT_TRUE(offReply);
    EXPECT_TRUE(Modbus::confirms(*offReply, off));
    EXPECT_FALSE(Modbus::confirms(*offReply, on));
    EXPECT_EQ(coils(13), std::vector<bool>(8, false));

    // This server knows no toggle: it answers the value it took, 00 00,
    // which is not the echo of 55 00 and so confirms nothing.
    const Bytes toggle = Modbus::toggleCoil(2);
    const auto toggleReply = ask(toggle, 14);
    ASSERT_TRUE(toggleReply);
    EXPECT_FALSE(toggleReply->isException());
    EXPECT_EQ(toggleReply->data, (Bytes{0x00, 0x02, 0x00, 0x00}));
    EXPECT_FALSE(Modbus::confirms(*toggleReply, toggle));
}

} // namespace
