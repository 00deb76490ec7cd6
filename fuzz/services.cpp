// Answers of any content from the measuring module's web service to its client, over a loopback connection. The
// input holds the HTTP responses to the client's calls in the order that it makes them, each behind two bytes of its
// length, least significant first; the peer closes the connection after each.
//
// What must hold besides the sanitizers' rules: every call ends, and none that failed gives values.
//
// Likewise the power supply's answers to its interface's queries, in a measurement of their own: each query line gets
// the next answer that the input holds, each behind one byte of its length.

#include "services.h"

#include "interfaces/measurement.h"
#include "platform/event.h"
#include "platform/ip_socket.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/line_server.h"
#include "targets/msx_service.h"
#include "targets/psceth_if.h"

#include <mutex>
#include <thread>

namespace {

using platform::Ipv4Endpoint;

/// The web service's end: reads each request whole, answers it with the next response and closes the connection.
class ServicePeer {
public:
    // Listening starts before the thread does, so a client can connect as soon as the constructor
    // returns.
    explicit ServicePeer(Ipv4Endpoint at)
    {
        require(listener_.listen(at), "the service listens");
        thread_ = std::thread([this] { serve(); });
    }

    // The serving thread reads these members too, hence the lock. Going back to the first response
    // drops whatever the previous input left over.
    void set_responses(std::vector<QByteArray> responses)
    {
        const std::lock_guard lock(mutex_);
        responses_ = std::move(responses);
        next_ = 0;
    }

private:
    // Runs for the life of the process, one connection at a time. As the thread can never be
    // joined, destroying a ServicePeer would end the program through std::terminate(), so its
    // owner must keep it for good.
    [[noreturn]] void serve()
    {
        for (;;) {
            const platform::Handle handles[] = {listener_.handle()};
            if (platform::wait_for_any(handles, 1000) != 0)
                continue;
            if (std::optional<platform::TcpConnection> connection = listener_.accept()) {
                if (read_request(*connection))
                    answer(*connection);
            }
        }
    }

    /// Until the headers and as many bytes as they announce have come.
    static bool read_request(platform::TcpConnection& connection)
    {
        QByteArray request;
        std::array<uint8_t, 4096> buffer;
        for (;;) {
            const platform::Handle handles[] = {connection.handle()};
            if (platform::wait_for_any(handles, 2000) != 0)
                return false;
            const auto read = connection.read(buffer);
            if (read.state == platform::TcpConnection::Read::closed)
                return false;
            request.append(reinterpret_cast<const char*>(buffer.data()), int(read.length));
            const int end = request.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            const int field = request.toLower().indexOf("content-length:");
            // 15 is the length of "content-length:". The value runs to the next carriage return; a
            // missing field or one that is no number counts as 0, so the request then ends with
            // its headers.
            const int length =
                field < 0 ? 0 : request.mid(field + 15, end - field - 15).split('\r')[0].trimmed().toInt();
            // The 4 covers the blank line: with headers ending at 120 and a length of 300, the
            // request is whole at 424 bytes.
            if (request.size() >= end + 4 + length)
                return true;
        }
    }

    void answer(platform::TcpConnection& connection)
    {
        QByteArray response;
        {
            // Held only to take the response, so that a slow send does not block set_responses().
            // Once the responses run out nothing is sent, and the client just sees the connection
            // close.
            const std::lock_guard lock(mutex_);
            if (next_ < responses_.size())
                response = responses_[next_++];
        }
        auto bytes = std::span(reinterpret_cast<const uint8_t*>(response.data()), std::size_t(response.size()));
        while (!bytes.empty()) {
            const int sent = connection.send(bytes);
            if (sent < 0)
                return;
            bytes = bytes.subspan(std::size_t(sent));
        }
    }

    platform::TcpListener listener_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<QByteArray> responses_;
    std::size_t next_ = 0;
};

constexpr Ipv4Endpoint service_address{0x7f001d03, 47292};

// Undoes framed(): 03 00 61 62 63 gives "abc". mid() cuts a length that reaches past the end, so
// the last part may be shorter than announced; a single byte left over is ignored.
std::vector<QByteArray> split(const QByteArray& input)
{
    std::vector<QByteArray> parts;
    for (int at = 0; at + 2 <= input.size();) {
        const int length = uint8_t(input[at]) | uint8_t(input[at + 1]) << 8;
        parts.push_back(input.mid(at + 2, length));
        at += 2 + length;
    }
    return parts;
}

void call_service(const QString& path)
{
    // Made for the first input and never deleted, because its thread does not end.
    static auto* const peer = new ServicePeer(service_address);
    peer->set_responses(split(test_support::read_file(path)));

    MsxService service;
    require(service.is_valid(), "a SOAP context");
    service.set_endpoint("127.0.29.3:47292");
    std::string text = "unchanged";
    if (service.get_module_type(text).call != 0)
        require(text == "unchanged", "a failed call gives no text");
    std::array<uint32_t, 16> types;
    // Sevens mark untouched entries: after a failure all 16 must still be there, so even a partly
    // filled array ends the run.
    types.fill(7);
    if (service.get_channel_types(types).call != 0)
        require(std::ranges::count(types, 7u) == 16, "a failed call gives no types");
    MsxSequenceRequest request{.channel_count = 2, .channel_list = {0, 1}};
    // The remaining calls are made whatever this one answers, so a refused start also leads
    // through the error text and the stop. Their results are not checked; they need only end.
    const MsxService::Answer started = service.init_and_start_sequence(request);
    service.strerror(started.return_value, text);
    service.stop_and_release_sequence();
}

QByteArray http_response(const QByteArray& body, int status = 200)
{
    const QByteArray envelope =
        R"(<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
        R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
        R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:c="http://module.test/schemas/MXCommon.xsd" )"
        R"(xmlns:d="http://module.test/schemas/MSXE301x.xsd"><SOAP-ENV:Body>)" +
        body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Internal Server Error") +
           "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(envelope.size()) +
           "\r\n\r\n" + envelope;
}

// Lengths must stay below 65536, as only two bytes are kept: 700 is 0x02BC and becomes BC 02. The
// high byte is a QByteArray because two chars would be added as numbers.
QByteArray framed(const std::vector<QByteArray>& responses)
{
    QByteArray input;
    for (const QByteArray& response : responses)
        input += char(response.size() & 0xff) + QByteArray(1, char(response.size() >> 8)) + response;
    return input;
}

std::vector<QByteArray> service_seeds()
{
    const QByteArray codes = "<iReturnValue>0</iReturnValue><syserrno>0</syserrno>";
    // The closing zero byte counts as an item, so a text of 9 characters announces and holds 10.
    const auto byte_array = [](const QByteArray& text) {
        QByteArray items;
        for (const char byte : text + '\0')
            items += "<item>" + QByteArray::number(uint8_t(byte)) + "</item>";
        return R"(<sArray SOAP-ENC:arrayType="xsd:unsignedByte[)" + QByteArray::number(text.size() + 1) + "]\">" +
               items + "</sArray>";
    };
    QByteArray types;
    for (int i = 0; i < 16; ++i)
        types += "<item>" + QByteArray::number(i % 2) + "</item>";
    const QByteArray module_type = http_response("<c:ByteArrayResponse><sResponse>" + codes + "</sResponse>" +
                                                 byte_array("MSX-E3011") + "</c:ByteArrayResponse>");
    const QByteArray channel_types =
        http_response("<d:AnalogInputGetChannelTypeResponse><sResponse>" + codes + "</sResponse>" +
                      R"(<ulType SOAP-ENC:arrayType="xsd:unsignedLong[16]">)" + types +
                      "</ulType></d:AnalogInputGetChannelTypeResponse>");
    const QByteArray done = http_response("<d:Response>" + codes + "</d:Response>");
    const QByteArray busy =
        http_response("<d:Response><iReturnValue>-100</iReturnValue><syserrno>4</syserrno></d:Response>");
    const QByteArray error_text = http_response("<c:ByteArrayResponse><sResponse>" + codes + "</sResponse>" +
                                                byte_array("module error -100") + "</c:ByteArrayResponse>");
    const QByteArray fault = http_response("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>refused"
                                           "</faultstring></SOAP-ENV:Fault>",
                                           500);
    // Each holds five responses in the order of call_service(): module type, channel types, start,
    // error text, stop. The first run succeeds throughout, the second has its start refused with
    // -100 and its stop answered by a fault, the third gets only faults.
    return {
        framed({module_type, channel_types, done, error_text, done}),
        framed({module_type, channel_types, busy, error_text, fault}),
        framed({fault, fault, fault, fault, fault}),
    };
}

/// The power supply's end: answers every line that ends in '?' with the next answer, and nothing else.
class ScpiPeer {
public:
    explicit ScpiPeer(Ipv4Endpoint at)
        : server_(at, [this](platform::TcpConnection& connection, const std::string& line) {
              if (line.ends_with('?')) {
                  // A copy taken under the lock, which is free again before the sending. No line
                  // end is added, so the input decides whether the client gets a whole line.
                  const QByteArray answer = next_answer();
                  connection.send(std::span(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()));
              }
              return true;
          })
    {
        require(server_.is_listening(), "the device listens");
    }

    void set_answers(std::vector<QByteArray> answers)
    {
        const std::lock_guard lock(mutex_);
        answers_ = std::move(answers);
        next_ = 0;
    }
    // True once the last answer is taken, which is before it is sent, and at once for an empty
    // list.
    bool all_given() const
    {
        const std::lock_guard lock(mutex_);
        return next_ >= answers_.size();
    }

private:
    QByteArray next_answer()
    {
        const std::lock_guard lock(mutex_);
        // After the input's answers, further queries still get a whole line, so the interface is
        // not left waiting for one.
        return next_ < answers_.size() ? answers_[next_++] : QByteArray("0\n");
    }

    mutable std::mutex mutex_;
    std::vector<QByteArray> answers_;
    std::size_t next_ = 0;
    test_support::LineServer server_; ///< last: its thread uses all the above
};

struct PowerSupplyRig {
    test_support::ScopedStartupOptions options;
    test_support::FakeHost host;
    ScpiPeer device{{0x7f001d04, 47293}};
};

void ask_power_supply(const QString& path)
{
    static auto* const rig = new PowerSupplyRig;
    const QByteArray input = test_support::read_file(path);
    std::vector<QByteArray> answers;
    // As many as the interface asks for before its first poll ends.
    constexpr std::size_t most_answers = 6;
    // 02 31 0A gives the answer "1\n" and moves on by 3. Whatever follows the sixth answer is
    // ignored.
    for (int at = 0; at < input.size() && answers.size() < most_answers; at += 1 + uint8_t(input[at]))
        answers.push_back(input.mid(at + 1, uint8_t(input[at])));
    rig->device.set_answers(std::move(answers));

    ZelPscEthIf power_supply(&rig->host, &rig->host.notification);
    power_supply.apply_settings({.active = true, .remote_address = "127.0.29.4", .remote_port = 47293});
    ZelMeasurement measurement(rig->host);
    measurement.start();
    // An answer without its line end holds up the next query.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    // Ends early when the last answer is taken. Running into the deadline is no failure.
    while (!rig->device.all_given() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1)); // for the last answer to be read
    measurement.stop();
    rig->host.clear_log();
}

std::vector<QByteArray> power_supply_seeds()
{
    // One byte holds the length, so an answer may have at most 255 bytes; the first one below has
    // 12 and begins with 0C.
    const auto framed = [](std::initializer_list<QByteArray> answers) {
        QByteArray input;
        for (const QByteArray& answer : answers)
            input += char(answer.size()) + answer;
        return input;
    };
    // The second holds harder cases: two lines in one answer, a number too large for a double, a
    // negative one, one that is no number, and one split over two answers.
    return {
        framed({"PSC-ETH 1.0\n", "30.000\n", "5.000\n", "+1.2345E+01\n", "1.5\r\n", "3\n"}),
        framed({"PSC-ETH\n77.0\n", "1e400\n", "-5\n", "nan\n", "12.", "345\n", "\n"}),
    };
}

} // namespace

// The functions are passed on without being called, so neither server starts before its first
// input is read.
std::vector<FuzzedReader> service_peers()
{
    return {
        {"soap", call_service, service_seeds},
        {"scpi", ask_power_supply, power_supply_seeds},
    };
}
