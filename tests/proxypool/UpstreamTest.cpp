#include <gtest/gtest.h>

#include <string>

#include "proxypool/ProxyText.h"
#include "proxypool/Upstream.h"

namespace veilport::proxypool {
namespace {

// Every text the pool has always read starts the same upstream as before.
TEST(ParseUpstream, PoolFormsSplitExactlyAsBefore) {
    const char* const texts[] = {
        "12.12.12.12:80",
        "1.2.3.4:80->Germany",
        "1.2.3.4:80->",
        "1.2.3.4:0080->X",
        "9.9.9.9:8080->United States <supports POST>",
        "1.2.3.4:80->A->B",
        "proxy.example.com:3128",
        "h:8080:9->A->B",
        "h:8080:9",
        "1.2.3.4: 3128",
        "1.2.3.4:+81",
        "1.2.3.4:80 <supports POST>",
        "1.2.3.4:65535",
        "1.2.3.4:1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto parsed = ParseUpstream(text);
        ASSERT_TRUE(parsed) << parsed.error;
        const auto split = SplitProxyText(text);
        EXPECT_EQ(parsed.upstream->host, split.host);
        EXPECT_EQ(parsed.upstream->port, split.port);
        EXPECT_EQ(parsed.upstream->country, split.country);
        EXPECT_EQ(parsed.upstream->scheme, UpstreamScheme::Http);
        EXPECT_FALSE(parsed.upstream->user);
        EXPECT_EQ(parsed.upstream->text, text);
        EXPECT_EQ(parsed.upstream->displayText(), AddressKey(split.host, split.port));
    }
}

struct Pasted {
    const char* text;
    UpstreamScheme scheme;
    const char* host;
    int port;
    const char* user;      // nullptr: none
    const char* password;  // nullptr: none
    const char* display;
};

TEST(ParseUpstream, FormsPeoplePaste) {
    const Pasted cases[] = {
        {"http://10.0.0.1:3128", UpstreamScheme::Http, "10.0.0.1", 3128, nullptr, nullptr,
         "10.0.0.1:3128"},
        {"HTTP://proxy.lan:8080/", UpstreamScheme::Http, "proxy.lan", 8080, nullptr, nullptr,
         "proxy.lan:8080"},
        {"socks5://127.0.0.1:1080", UpstreamScheme::Socks5, "127.0.0.1", 1080, nullptr, nullptr,
         "socks5://127.0.0.1:1080"},
        {"socks5h://127.0.0.1:9050", UpstreamScheme::Socks5h, "127.0.0.1", 9050, nullptr, nullptr,
         "socks5h://127.0.0.1:9050"},
        {"socks5://alice:s3cret@vpn.example:1080", UpstreamScheme::Socks5, "vpn.example", 1080,
         "alice", "s3cret", "socks5://alice@vpn.example:1080"},
        {"socks5h://alice@vpn.example:1080", UpstreamScheme::Socks5h, "vpn.example", 1080, "alice",
         nullptr, "socks5h://alice@vpn.example:1080"},
        {"http://a%40b.c:p%3Aw%25@h:8000", UpstreamScheme::Http, "h", 8000, "a@b.c", "p:w%",
         "http://a%40b.c@h:8000"},
        {"http://bob:pa:ss@h:8000", UpstreamScheme::Http, "h", 8000, "bob", "pa:ss",
         "http://bob@h:8000"},
        {"http://bob:p@ss@h:8000", UpstreamScheme::Http, "h", 8000, "bob", "p@ss",
         "http://bob@h:8000"},
        {"http://bob:@h:8000", UpstreamScheme::Http, "h", 8000, "bob", "", "http://bob@h:8000"},
        {"bob@h:8000", UpstreamScheme::Http, "h", 8000, "bob", nullptr, "http://bob@h:8000"},
        {"bob:pw@h:8000", UpstreamScheme::Http, "h", 8000, "bob", "pw", "http://bob@h:8000"},
        {"93.184.1.2:8000:bob:pw", UpstreamScheme::Http, "93.184.1.2", 8000, "bob", "pw",
         "http://bob@93.184.1.2:8000"},
        {"h:8000:me@mail.example:p:w", UpstreamScheme::Http, "h", 8000, "me@mail.example", "p:w",
         "http://me%40mail.example@h:8000"},
        {"  socks5://127.0.0.1:1080\r\n", UpstreamScheme::Socks5, "127.0.0.1", 1080, nullptr,
         nullptr, "socks5://127.0.0.1:1080"},
        {"\t10.0.0.1:3128", UpstreamScheme::Http, "10.0.0.1", 3128, nullptr, nullptr,
         "10.0.0.1:3128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseUpstream(c.text);
        ASSERT_TRUE(parsed) << parsed.error;
        const Upstream& up = *parsed.upstream;
        EXPECT_EQ(up.scheme, c.scheme);
        EXPECT_EQ(up.host, c.host);
        EXPECT_EQ(up.port, c.port);
        EXPECT_EQ(up.user.value_or("<none>"), c.user ? c.user : "<none>");
        EXPECT_EQ(up.password.value_or("<none>"), c.password ? c.password : "<none>");
        EXPECT_EQ(up.displayText(), c.display);
        // What is shown or stored reads back as the same account, without the password.
        const auto again = ParseUpstream(up.displayText());
        ASSERT_TRUE(again) << again.error;
        EXPECT_TRUE(again.upstream->sameAccount(up));
        EXPECT_FALSE(again.upstream->password);
    }
}

TEST(ParseUpstream, TheTextNeverKeepsAPassword) {
    auto parsed = ParseUpstream("socks5://alice:hunter2@h:1080->Sweden");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.upstream->text, "socks5://alice@h:1080->Sweden");
    EXPECT_EQ(parsed.upstream->country, "Sweden");

    parsed = ParseUpstream("h:8000:bob:hunter2");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.upstream->text, "http://bob@h:8000");

    // Without a password the text stays exactly what the user saw.
    parsed = ParseUpstream("socks5h://alice@h:1080");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.upstream->text, "socks5h://alice@h:1080");
}

TEST(ParseUpstream, RefusesBadTextsQuotingThemWithoutThePassword) {
    const char* const bad[] = {
        "",
        "   ",
        "proxy.example",
        "1.2.3.4:x",
        "1.2.3.4:",
        "1.2.3.4:0",
        "1.2.3.4:65536",
        "1.2.3.4:-80",
        ":8080",
        "->Germany",
        "ftp://h:21",
        "https://h:443",
        "socks4://h:1080",
        "socks5://h",
        "socks5://h:1080x",
        "socks5://h:99999999999999999999",
        "http://h:80/path",
        "http://@h:80",
        "bad host:80",
        "[::1]:1080",
        "socks5://h\n:1080",
        "http://bo%0Ab:pw@h:80",
        "http://bob:p%0Dw@h:80",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const auto parsed = ParseUpstream(text);
        EXPECT_FALSE(parsed);
        EXPECT_NE(parsed.error.find(std::string("\"") + MaskPassword(text) + "\""),
                  std::string::npos)
            << parsed.error;
    }

    const auto wrongPort = ParseUpstream("socks5://alice:hunter2@h:none");
    EXPECT_FALSE(wrongPort);
    EXPECT_EQ(wrongPort.error.find("hunter2"), std::string::npos) << wrongPort.error;
    EXPECT_NE(wrongPort.error.find("socks5://alice:***@h:none"), std::string::npos);

    const auto badSeller = ParseUpstream("h:80:bob:hunter2 x");
    EXPECT_TRUE(badSeller);  // a blank inside a password is the seller's business

    const auto sellerBadHost = ParseUpstream("bad_host!:80:bob:hunter2");
    EXPECT_FALSE(sellerBadHost);
    EXPECT_EQ(sellerBadHost.error.find("hunter2"), std::string::npos) << sellerBadHost.error;
}

TEST(ParseUpstream, FieldsUpToWhatSocksCanCarry) {
    const std::string longest(255, 'u');
    EXPECT_TRUE(ParseUpstream("socks5://" + longest + ":" + longest + "@h:1"));
    EXPECT_FALSE(ParseUpstream("socks5://" + longest + "u:p@h:1"));
    EXPECT_FALSE(ParseUpstream("socks5://u:" + longest + "p@h:1"));
    const std::string longHost(255, 'a');
    EXPECT_TRUE(ParseUpstream(longHost + ":80"));
    EXPECT_FALSE(ParseUpstream(longHost + "a:80"));
}

TEST(Upstream, SameAccountIgnoresHostCaseAndPassword) {
    auto a = ParseUpstream("socks5://alice:one@Proxy.Example:1080").upstream;
    auto b = ParseUpstream("socks5://alice:two@proxy.example:1080").upstream;
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->sameAccount(*b));
    b = ParseUpstream("socks5h://alice@proxy.example:1080").upstream;
    EXPECT_FALSE(a->sameAccount(*b));
    b = ParseUpstream("socks5://bob@proxy.example:1080").upstream;
    EXPECT_FALSE(a->sameAccount(*b));
}

}  // namespace
}  // namespace veilport::proxypool
