/*
 * Runs external tools as child processes: openssl writes keys and certificates into a directory in
 * the test temp folder, and python3 then serves with one of those pairs. The certificates are made
 * once, on first use, and shared by every server in the process. A server learns its port from a
 * file the script writes, and its destructor ends the child. Failures don't throw on the paths
 * that check child results: they leave ok false or the port at zero, so tests should check
 * running() before using a URL.
 */
#pragma once
// Test support: a certificate authority made for this test process with the openssl command, and
// an HTTPS server (tests/support/https_test_server.py) on 127.0.0.1 using a certificate it signed.
// Only WebRequest::SetCaBundle(ca.pem) makes the client trust it.
//
//   const auto& certs = rbtest::TestCertificates::Get();
//   rbtest::HttpsTestServer server("ok", root);           // serves files under root
//   engine::WebRequest::SetCaBundle(certs.caFile);
//   auto req = engine::WebRequest::Get(server.Url("/ad/AdMatris.json"));

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this; passing it on gives the children this process's
// environment.
extern char** environ;

namespace rbtest {

// Returns the child's exit code, or -1 if it could not be started or was ended by a signal. The
// arguments are taken by value because the spawn call needs writable char pointers, which point
// into these strings until the call is done.
inline int RunArgv(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CertificatePair {
    std::filesystem::path cert, key;
};

class TestCertificates {
public:
    std::filesystem::path dir;
    std::filesystem::path caFile;  ///< the CA the client is told to trust
    CertificatePair server;        ///< 127.0.0.1, signed by that CA
    CertificatePair otherCa;       ///< 127.0.0.1, signed by a CA nobody trusts
    CertificatePair wrongName;     ///< signed by the trusted CA, but for another host name
    bool ok = false;

    static const TestCertificates& Get() {
        static TestCertificates c;
        return c;
    }

private:
    TestCertificates() {
        // The process id keeps test processes running side by side apart; leftovers under a reused
        // id are removed next.
        dir = std::filesystem::path(::testing::TempDir()) / ("rb-certs-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Order matters: both CAs must exist before MakeServer signs with their keys. The chain
        // stops at the first failure, and the paths below are filled in even then, so only ok
        // tells whether the files are usable.
        ok = MakeCa("ca") && MakeCa("other") && MakeServer("server", "ca", "subjectAltName=IP:127.0.0.1") &&
             MakeServer("othersigned", "other", "subjectAltName=IP:127.0.0.1") &&
             MakeServer("wrongname", "ca", "subjectAltName=DNS:promo.invalid");
        caFile = dir / "ca.pem";
        server = {dir / "server.pem", dir / "server.key"};
        otherCa = {dir / "othersigned.pem", dir / "othersigned.key"};
        wrongName = {dir / "wrongname.pem", dir / "wrongname.key"};
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    // Makes a self-signed certificate: "ca" gives ca.key and ca.pem. The key is left unencrypted,
    // so openssl never asks for a passphrase.
    bool MakeCa(const std::string& n) {
        return RunArgv({"openssl",
                        "req",
                        "-x509",
                        "-newkey",
                        "ec",
                        "-pkeyopt",
                        "ec_paramgen_curve:prime256v1",
                        "-nodes",
                        "-keyout",
                        P(n + ".key"),
                        "-out",
                        P(n + ".pem"),
                        "-days",
                        "2",
                        "-subj",
                        "/CN=Ridgeback test CA " + n,
                        "-addext",
                        "basicConstraints=critical,CA:TRUE",
                        "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"}) == 0;
    }
    // Works in two steps: a new key with a signing request, then a certificate signed by the named
    // CA. The host identity comes from san, not from the subject, which is the same for all.
    bool MakeServer(const std::string& n, const std::string& ca, const std::string& san) {
        {
            // The inner scope closes the file, so its text is written out before openssl reads it.
            std::ofstream ext(P(n + ".ext"));
            ext << san << "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
        }
        return RunArgv({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", P(n + ".key"), "-out", P(n + ".csr"), "-subj", "/CN=ridgeback test server"}) == 0 &&
               RunArgv({"openssl", "x509", "-req", "-in", P(n + ".csr"), "-CA", P(ca + ".pem"), "-CAkey",
                        P(ca + ".key"), "-CAcreateserial", "-out", P(n + ".pem"), "-days", "2", "-extfile",
                        P(n + ".ext")}) == 0;
    }
};

class HttpsTestServer {
public:
    /// Starts the server in `mode` (see the script) with `certs` (default: the trusted one).
    explicit HttpsTestServer(const std::string& mode, const std::filesystem::path& root = ".",
                             const CertificatePair* certs = nullptr) {
        const TestCertificates& c = TestCertificates::Get();
        if (!c.ok) return;
        if (!certs) certs = &c.server;
        // Numbers the port files, so servers alive at the same time don't share one.
        static int counter = 0;
        portFile_ = c.dir / ("port-" + std::to_string(++counter));
        std::filesystem::remove(portFile_);
        std::vector<std::string> args = {
            "python3",     std::string(RB_SOURCE_DIR) + "/tests/support/https_test_server.py",
            "--cert",      certs->cert.string(),
            "--key",       certs->key.string(),
            "--root",      std::filesystem::absolute(root).string(),
            "--port-file", portFile_.string(),
            "--mode",      mode};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
            // Zero means there is no child for the destructor to signal.
            pid_ = 0;
            return;
        }
        // Wait for the port (generously: a loaded machine may take a while to start python).
        for (int i = 0; i < 6000 && port_ == 0; ++i) {
            // Reopened on each pass, since the file appears only once the script writes it. 6000
            // passes of 10 ms give about a minute.
            std::ifstream in(portFile_);
            if (!(in >> port_)) {
                port_ = 0;
                int status = 0;
                // WNOHANG returns at once, with the pid only if the child has already exited. It
                // is then reaped, so pid_ is cleared to keep the destructor from signalling a
                // reused id.
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = 0;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    // Also stops a child that never reported its port. The wait reaps it, leaving no zombie.
    ~HttpsTestServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    // A copy would signal and wait for the same child twice.
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Tells that a port was read during construction; it does not look at the child again.
    bool running() const { return port_ != 0; }
    int port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    // The path is appended as it is, so it must start with a slash.
    std::string Url(const std::string& path) const { return "https://" + HostPort() + path; }

private:
    pid_t pid_ = 0;
    int port_ = 0;
    std::filesystem::path portFile_;
};

}  // namespace rbtest
