/*
 * Runs a loopback HTTP server on its own threads. The constructor binds a port chosen by the
 * system and starts an accept loop, and each connection gets a worker thread that reads the
 * request head, looks up an answer and writes it. Routes, the served folder, the request log and
 * the worker list sit behind one mutex shared by the test thread and the workers. Every wait polls
 * with a 50 ms timeout and checks one stop flag, so the destructor can set the flag and join all
 * threads promptly. Tests should check Running() before using Base().
 */
#pragma once

// A small HTTP/1.1 server on the loopback interface for tests of the network fetcher: canned
// answers by path (including one that never answers), and files of a folder for the rest.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace scorvia::testing {

// One canned reply: status, body and extra headers, plus flags for replies that never come, have
// no length, or state a length the body does not have.
struct HttpAnswer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool silent = false;                      ///< read the request, then never send anything
    bool noLength = false;                    ///< no Content-Length: the body ends when the connection does
    std::optional<std::size_t> claimedLength; ///< a Content-Length that the body does not have to match

    HttpAnswer(int s = 200, std::string b = {}) : status(s), body(std::move(b)) {}
    // A 302 with an empty body and a Location header; Serve still adds a Content-Length of 0.
    static HttpAnswer Redirect(const std::string& to) {
        HttpAnswer a(302);
        a.headers.emplace_back("Location", to);
        return a;
    }
    static HttpAnswer Silent() {
        HttpAnswer a;
        a.silent = true;
        return a;
    }
    /// A body sent without its length.
    static HttpAnswer Unsized(std::string b) {
        HttpAnswer a(200, std::move(b));
        a.noLength = true;
        return a;
    }
    /// A short body under a Content-Length that claims `length`.
    static HttpAnswer Claiming(std::size_t length) {
        // The body is four bytes long and Serve shuts the connection after it, so a larger claimed
        // length leaves the client seeing the stream end early.
        HttpAnswer a(200, "<a/>");
        a.claimedLength = length;
        return a;
    }
};

class HttpTestServer {
public:
    // Port 0 asks the system for a free port, which getsockname reads back; if bind or listen
    // fails m_port stays 0, no acceptor starts and Running() is false.
    HttpTestServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, 16) != 0) {
            return;
        }
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The acceptor starts only after m_port is set, so Base() is ready as soon as the
        // constructor returns.
        m_acceptor = std::thread([this] { Accept(); });
    }

    // The stop flag makes Accept, Receive and SendAll leave their loops within one 50 ms poll.
    // Joining the acceptor first means no worker is added later, and the workers are swapped out
    // under the lock but joined without it, because a worker's Answer takes the same mutex.
    ~HttpTestServer() {
        m_stop = true;
        if (m_acceptor.joinable()) {
            m_acceptor.join();
        }
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (std::thread& t : workers) {
            t.join();
        }
        close(m_listen);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool Running() const { return m_port != 0; }
    /// "http://127.0.0.1:PORT"
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Sets or replaces the answer for one exact decoded path; the query string is never part of
    // the match.
    void Route(const std::string& path, HttpAnswer answer) {
        std::lock_guard lock(m_mutex);
        m_routes[path] = std::move(answer);
    }
    /// Paths without a route are files below this folder.
    void ServeFolder(const std::filesystem::path& folder) {
        std::lock_guard lock(m_mutex);
        m_folder = folder;
    }
    /// The decoded paths asked for, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Waits in poll rather than in a blocking accept, so a stop request is seen within 50 ms; each
    // accepted socket goes to a worker that closes it when Serve returns.
    void Accept() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            int connection = accept(m_listen, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            // The lock guards m_workers, which the destructor swaps out from another thread.
            std::lock_guard lock(m_mutex);
            m_workers.emplace_back([this, connection] {
                Serve(connection);
                close(connection);
            });
        }
    }

    /// Waits for bytes while the server runs; false when the peer closed or the server stops.
    bool Receive(int connection, std::string& into) {
        char buffer[4096];
        while (!m_stop) {
            pollfd p{connection, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return false;
            }
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    }

    // Turns each %XX into its byte, so "/a%20b" becomes "/a b"; a % with fewer than two characters
    // after it is kept as it is.
    static std::string Decode(const std::string& path) {
        std::string out;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '%' && i + 2 < path.size()) {
                out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += path[i];
            }
        }
        return out;
    }

    // Logs the path, then answers with its route if one matches exactly; otherwise it reads the
    // file below m_folder, and gives a 404 with an empty body when there is no folder, the path
    // contains "..", or the file cannot be opened.
    HttpAnswer Answer(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(path);
        auto it = m_routes.find(path);
        if (it != m_routes.end()) {
            return it->second;
        }
        HttpAnswer answer;
        answer.status = 404;
        if (m_folder.empty() || path.find("..") != std::string::npos) {
            return answer;
        }
        // The leading slash is dropped first: joining an absolute path with operator/ would
        // replace the folder instead of going below it.
        std::ifstream in(m_folder / path.substr(1), std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            answer.status = 200;
            answer.body = bytes.str();
        }
        return answer;
    }

    void Serve(int connection) {
        // A client that stops reading must not hold the server at its end.
        timeval wait{2, 0};
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        std::string request;
        // Only the head is read, up to the blank line or 64 KiB, and any request body is ignored;
        // a peer that closes first ends the connection with no reply.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            if (!Receive(connection, request)) {
                return;
            }
        }
        std::istringstream line(request.substr(0, request.find("\r\n")));
        std::string method, target;
        line >> method >> target;
        // The query string is cut before decoding, so routes and the request log both hold bare
        // paths.
        const HttpAnswer answer = Answer(Decode(target.substr(0, target.find('?'))));
        if (answer.silent) {
            std::string ignored;
            // A silent answer keeps draining the connection until the peer closes or the server
            // stops, so the client gets no byte at all.
            while (Receive(connection, ignored)) {
            }
            return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Test\r\nConnection: close\r\n";
        for (const auto& [name, value] : answer.headers) {
            head += name + ": " + value + "\r\n";
        }
        // A claimed length wins over noLength; only when neither is set does the header carry the
        // real body size.
        if (answer.claimedLength) {
            head += "Content-Length: " + std::to_string(*answer.claimedLength) + "\r\n";
        } else if (!answer.noLength) {
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        }
        head += "\r\n";
        if (!SendAll(connection, head)) {
            return;
        }
        SendAll(connection, answer.body);
        // Closing the write side marks the end of the body, which is the only end a noLength
        // answer has.
        shutdown(connection, SHUT_WR);
    }

    // Loops over partial sends and returns true only when every byte went out; MSG_NOSIGNAL turns
    // a closed peer into an error instead of SIGPIPE, and the two-second send timeout set in Serve
    // makes a stalled client fail here too.
    bool SendAll(int connection, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size() && !m_stop) {
            const ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return sent == bytes.size();
    }

    int m_listen = -1;
    int m_port = 0;
    // Read by every thread without the mutex, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    // Mutable so the const Requests() can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::map<std::string, HttpAnswer> m_routes;
    std::filesystem::path m_folder;
    std::vector<std::string> m_requests;
};

} // namespace scorvia::testing
