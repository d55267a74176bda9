#include <gtest/gtest.h>

#include <string>

#include "gateway/ErrorPage.h"
#include "gateway/ForwardPlan.h"
#include "gateway/Socks5Messages.h"

namespace veilport {
namespace {

using proxypool::UpstreamScheme;

GatewaySettings Upstream(UpstreamScheme scheme, const char* user = nullptr,
                         const char* password = nullptr) {
    GatewaySettings settings;
    settings.upstreamHost = "10.0.0.2";
    settings.upstreamPort = 1080;
    settings.scheme = scheme;
    if (user) settings.user = user;
    if (password) settings.password = password;
    return settings;
}

TEST(ForwardPlan, HttpUpstreamGetsOurLoginAndNeverTheBrowsers) {
    const std::string request =
        "GET http://site.example/a?b HTTP/1.1\r\nHost: site.example\r\n"
        "proxy-authorization: Basic YnJvd3Nlcjpvd24=\r\nConnection: close\r\n\r\nbody";
    auto plan = PlanForward(request, Upstream(UpstreamScheme::Http));
    EXPECT_TRUE(plan.ok);
    EXPECT_EQ(plan.bytes, request);  // without a login, as it always was

    plan = PlanForward(request, Upstream(UpstreamScheme::Http, "Aladdin", "open sesame"));
    EXPECT_EQ(plan.bytes,
              "GET http://site.example/a?b HTTP/1.1\r\n"
              "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
              "Host: site.example\r\nConnection: close\r\n\r\nbody");

    plan = PlanForward("CONNECT site.example:443 HTTP/1.1\r\nConnection: close\r\n\r\n",
                       Upstream(UpstreamScheme::Http, "u", ""));
    EXPECT_TRUE(plan.connect);
    EXPECT_FALSE(plan.tunnelBySocks);
    EXPECT_EQ(plan.bytes,
              "CONNECT site.example:443 HTTP/1.1\r\nProxy-Authorization: Basic dTo=\r\n"
              "Connection: close\r\n\r\n");
}

TEST(ForwardPlan, SocksUpstreamSendsThePathToTheSitesHostAndPort) {
    const auto socks = Upstream(UpstreamScheme::Socks5h);
    auto plan = PlanForward(
        "POST http://Site.Example:8080/form?x=1 HTTP/1.1\r\nHost: Site.Example:8080\r\n"
        "Proxy-Authorization: Basic eDp5\r\nConnection: close\r\n\r\na=b",
        socks);
    ASSERT_TRUE(plan.ok) << plan.failure;
    EXPECT_EQ(plan.host, "Site.Example");
    EXPECT_EQ(plan.port, 8080);
    EXPECT_EQ(plan.bytes,
              "POST /form?x=1 HTTP/1.1\r\nHost: Site.Example:8080\r\nConnection: close\r\n\r\na=b");

    plan = PlanForward("GET http://site.example HTTP/1.1\r\nConnection: close\r\n\r\n", socks);
    EXPECT_EQ(plan.port, 80);
    EXPECT_EQ(plan.bytes, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");

    plan = PlanForward("GET http://site.example?q HTTP/1.1\r\nConnection: close\r\n\r\n", socks);
    EXPECT_EQ(plan.bytes, "GET /?q HTTP/1.1\r\nConnection: close\r\n\r\n");

    // A request in origin form finds its site in Host.
    plan = PlanForward("GET /p HTTP/1.1\r\nHost: 10.1.2.3:81\r\nConnection: close\r\n\r\n", socks);
    EXPECT_EQ(plan.host, "10.1.2.3");
    EXPECT_EQ(plan.port, 81);

    plan = PlanForward(
        "CONNECT [2001:db8::1]:8443 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\nearly", socks);
    EXPECT_TRUE(plan.tunnelBySocks);
    EXPECT_EQ(plan.host, "2001:db8::1");
    EXPECT_EQ(plan.port, 8443);
    EXPECT_EQ(plan.bytes, "early");
}

TEST(ForwardPlan, SocksUpstreamRefusesWhatItCannotCarry) {
    const auto socks = Upstream(UpstreamScheme::Socks5);
    for (const char* request : {
             "GET https://site.example/ HTTP/1.1\r\nConnection: close\r\n\r\n",
             "GET ftp://site.example/ HTTP/1.1\r\nConnection: close\r\n\r\n",
             "GET /no-host HTTP/1.1\r\nConnection: close\r\n\r\n",
             "CONNECT site.example:0 HTTP/1.1\r\nConnection: close\r\n\r\n",
             "CONNECT site.example:99999 HTTP/1.1\r\nConnection: close\r\n\r\n",
             "CONNECT :443 HTTP/1.1\r\nConnection: close\r\n\r\n",
             " HTTP/1.1\r\nConnection: close\r\n\r\n",
         }) {
        const auto plan = PlanForward(request, socks);
        EXPECT_FALSE(plan.ok) << request;
        EXPECT_FALSE(plan.failure.empty());
    }
}

TEST(Socks5Messages, NamesGoToTheProxyAndOnlyPlainAddressesAsAddresses) {
    EXPECT_EQ(Socks5ConnectRequest("site.example", 443),
              std::string("\x05\x01\x00\x03\x0csite.example\x01\xbb", 19));
    EXPECT_EQ(Socks5ConnectRequest("10.0.0.1", 80),
              std::string("\x05\x01\x00\x01\x0a\x00\x00\x01\x00\x50", 10));
    // Forms the C library would read as addresses are still names to us.
    EXPECT_EQ(Socks5ConnectRequest("10.1", 80)[3], '\x03');
    EXPECT_EQ(Socks5ConnectRequest("", 80), "");
    EXPECT_EQ(Socks5ConnectRequest(std::string(256, 'a'), 80), "");
    EXPECT_EQ(Socks5ConnectRequest(std::string(255, 'a'), 80).size(), 5u + 255 + 2);

    EXPECT_EQ(Socks5Greeting(false), std::string("\x05\x01\x00", 3));
    EXPECT_EQ(Socks5Greeting(true), std::string("\x05\x01\x02", 3));
    EXPECT_EQ(Socks5LoginRequest("ab", "c"), std::string("\x01\x02"
                                                         "ab"
                                                         "\x01"
                                                         "c",
                                                         6));
}

TEST(Socks5Messages, RepliesAreReadInPiecesOfTheirOwnLength) {
    auto reply = ReadConnectReply(std::string("\x05\x00\x00", 3));
    EXPECT_EQ(reply.state, Socks5Reply::State::NeedMore);
    EXPECT_EQ(reply.needed, 5u);
    const std::string byName("\x05\x00\x00\x03\x04host\x00\x50", 11);
    reply = ReadConnectReply(byName.substr(0, 5));
    EXPECT_EQ(reply.state, Socks5Reply::State::NeedMore);
    EXPECT_EQ(reply.needed, 11u);
    reply = ReadConnectReply(byName);
    EXPECT_EQ(reply.state, Socks5Reply::State::Done);
    EXPECT_EQ(reply.size, 11u);
    reply = ReadConnectReply(std::string("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    EXPECT_EQ(reply.state, Socks5Reply::State::Done);
    EXPECT_EQ(reply.code, 5);
    EXPECT_EQ(Socks5ReplyText(reply.code), "connection refused");
    EXPECT_EQ(ReadConnectReply(std::string("\x04\x00\x00\x01\x00", 5)).state,
              Socks5Reply::State::Bad);
    EXPECT_EQ(ReadConnectReply(std::string("\x05\x00\x00\x09\x00", 5)).state,
              Socks5Reply::State::Bad);
    EXPECT_FALSE(ReadMethodChoice(std::string("\x04\x00", 2)).valid);
    EXPECT_FALSE(LoginAccepted(std::string("\x01\x01", 2)));
    EXPECT_TRUE(LoginAccepted(std::string("\x01\x00", 2)));
}

TEST(ErrorPage, NamesTheUpstreamAndTheReasonEscaped) {
    const auto page = BadGatewayAnswer("socks5://a<b>@h:1", "It & failed.", false);
    EXPECT_EQ(page.rfind("HTTP/1.1 502 Bad Gateway\r\n", 0), 0u);
    EXPECT_NE(page.find("socks5://a&lt;b&gt;@h:1"), std::string::npos);
    EXPECT_NE(page.find("It &amp; failed."), std::string::npos);
    const auto body = page.substr(page.find("\r\n\r\n") + 4);
    EXPECT_NE(page.find("Content-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace veilport
