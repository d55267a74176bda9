#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/LoopbackHttpServer.h"
#include "platform/io/AtomicFile.h"
#include "proxypool/ListSources.h"
#include "proxypool/SupplyList.h"
#include "settings/DwordSetting.h"
#include "support/TempHome.h"

namespace veilport::proxypool {
namespace {

using testing::LoopbackHttpServer;

class ListSourcesTest : public ::testing::Test {
protected:
    std::string writeList(const std::string& name, const std::string& text) {
        const auto file = home_.path() / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    std::vector<std::string> supplyTexts() const {
        std::vector<std::string> texts;
        for (const auto& supplied : sources_.supply()) texts.push_back(supplied.proxy.text());
        return texts;
    }

    ListSource only(const std::vector<ListSource>& after) {
        EXPECT_EQ(after.size(), 1u);
        return after.empty() ? ListSource{} : after.front();
    }

    testing::TempHome home_;
    ListSources sources_;
};

TEST_F(ListSourcesTest, AddRefusesWhatCannotBeASourceAndKeepsTheRest) {
    std::string error;
    EXPECT_FALSE(sources_.add("proxies.txt", "http", error));
    EXPECT_NE(error.find("absolute file path"), std::string::npos) << error;
    EXPECT_FALSE(sources_.add("http://", "http", error));
    EXPECT_FALSE(sources_.add("/tmp/a\tb", "http", error));
    EXPECT_FALSE(sources_.add("/tmp/list.txt", "socks4", error));
    EXPECT_NE(error.find("socks4"), std::string::npos);
    ASSERT_TRUE(sources_.add("https://lists.example/socks5.txt", "SOCKS5", error)) << error;
    ASSERT_TRUE(sources_.add("file:///tmp/list.txt", "http", error)) << error;
    EXPECT_FALSE(sources_.add("/tmp/list.txt", "http", error));
    EXPECT_NE(error.find("already"), std::string::npos);

    const auto listed = ListSources().list(error);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].location, "https://lists.example/socks5.txt");
    EXPECT_EQ((*listed)[0].scheme, "socks5");
    EXPECT_TRUE((*listed)[0].remote());
    EXPECT_EQ((*listed)[1].location, "/tmp/list.txt");
    EXPECT_FALSE((*listed)[1].remote());
}

TEST_F(ListSourcesTest, AFileSourceGivesItsProxiesWithItsSchemeAndMerges) {
    const auto socks = writeList("socks.txt", "# mine\r\n1.2.3.4:1080\r\n\r\nbad:line:x\r\n");
    const auto http = writeList("http.txt", "5.6.7.8:3128\nsocks5://1.2.3.4:1080\n");
    std::string error;
    ASSERT_TRUE(sources_.add(socks, "socks5", error));
    ASSERT_TRUE(sources_.add(http, "http", error));
    std::vector<ListSource> after;
    ASSERT_TRUE(sources_.fetch("", RealListFetcher(), after, error, 1000)) << error;
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].count, 1);
    EXPECT_EQ(after[0].invalid, 1);
    EXPECT_EQ(after[0].lastFetch, 1000);
    EXPECT_EQ(after[0].error, "");
    EXPECT_EQ(supplyTexts(), (std::vector<std::string>{"socks5://1.2.3.4:1080", "5.6.7.8:3128"}));
    EXPECT_EQ(sources_.supply()[1].source, http);
}

TEST_F(ListSourcesTest, AFailedOrEmptyFetchKeepsThePreviousList) {
    const auto file = writeList("list.txt", "1.2.3.4:80\n");
    std::string error;
    ASSERT_TRUE(sources_.add(file, "http", error));
    std::vector<ListSource> after;
    ASSERT_TRUE(sources_.fetch(file, RealListFetcher(), after, error, 1));

    writeList("list.txt", "<html>Service unavailable</html>\n");
    ASSERT_TRUE(sources_.fetch(file, RealListFetcher(), after, error, 2));
    EXPECT_EQ(only(after).error, "no proxy found in the answer");
    EXPECT_EQ(only(after).count, 1);
    EXPECT_EQ(supplyTexts(), (std::vector<std::string>{"1.2.3.4:80"}));

    std::filesystem::remove(file);
    ASSERT_TRUE(sources_.fetch(file, RealListFetcher(), after, error, 3));
    EXPECT_NE(only(after).error.find("cannot read the file"), std::string::npos);
    EXPECT_EQ(only(after).lastFetch, 3);
    EXPECT_EQ(supplyTexts(), (std::vector<std::string>{"1.2.3.4:80"}));

    EXPECT_FALSE(sources_.fetch("/no/such/source", RealListFetcher(), after, error));
    EXPECT_NE(error.find("no such source"), std::string::npos);
}

TEST_F(ListSourcesTest, RemovingASourceForgetsItsList) {
    const auto file = writeList("list.txt", "1.2.3.4:80\n");
    std::string error;
    ASSERT_TRUE(sources_.add(file, "http", error));
    std::vector<ListSource> after;
    ASSERT_TRUE(sources_.fetch("", RealListFetcher(), after, error));
    const auto kept = ListSourceStore().listFile(after.front());
    EXPECT_TRUE(std::filesystem::exists(kept));
    ASSERT_TRUE(sources_.remove(file, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_TRUE(supplyTexts().empty());
    EXPECT_FALSE(sources_.remove(file, error));
}

// A download may take a minute; the window or veilportctl may add or remove a
// source meanwhile. The fetch used to write back the sources as they were
// when it began, so an added one vanished and a removed one came back.
TEST_F(ListSourcesTest, SourcesChangedDuringAFetchStayAsTheUserLeftThem) {
    const auto first = writeList("first.txt", "1.1.1.1:80\n");
    const auto second = writeList("second.txt", "2.2.2.2:80\n");
    const auto added = writeList("added.txt", "3.3.3.3:80\n");
    std::string error;
    ASSERT_TRUE(sources_.add(first, "http", error));
    ASSERT_TRUE(sources_.add(second, "http", error));
    const ListFetcher real = RealListFetcher();
    const ListFetcher meddling = [&](const ListSource& source) {
        std::string why;
        if (source.location == first) {
            EXPECT_TRUE(sources_.add(added, "socks5", why)) << why;
            EXPECT_TRUE(sources_.remove(second, why)) << why;
        }
        return real(source);
    };
    std::vector<ListSource> after;
    ASSERT_TRUE(sources_.fetch("", meddling, after, error)) << error;
    const auto listed = sources_.list(error);
    ASSERT_TRUE(listed);
    std::vector<std::string> locations;
    for (const auto& source : *listed) locations.push_back(source.location);
    EXPECT_EQ(locations, (std::vector<std::string>{first, added}));
    EXPECT_EQ(listed->front().count, 1);
    EXPECT_EQ(after, *listed);
    EXPECT_EQ(supplyTexts(), (std::vector<std::string>{"1.1.1.1:80"}));
}

TEST_F(ListSourcesTest, PasswordsOfAListAreNeverWritten) {
    const auto file =
        writeList("list.txt", "socks5://alice:Secr3tPw@10.0.0.1:1080\n10.0.0.2:80:bob:0therPw\n");
    std::string error;
    ASSERT_TRUE(sources_.add(file, "http", error));
    std::vector<ListSource> after;
    ASSERT_TRUE(sources_.fetch("", RealListFetcher(), after, error));
    EXPECT_EQ(supplyTexts(),
              (std::vector<std::string>{"socks5://alice@10.0.0.1:1080", "http://bob@10.0.0.2:80"}));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.veilportHome())) {
        if (!entry.is_regular_file()) continue;
        const auto text = io::readWholeFile(entry.path());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->find("Secr3tPw"), std::string::npos) << entry.path();
        EXPECT_EQ(text->find("0therPw"), std::string::npos) << entry.path();
    }
}

TEST_F(ListSourcesTest, WebSourcesGoDirectlyOrThroughTheGatewayAndKeepToTheirLimits) {
    LoopbackHttpServer list([](const std::string& request) -> std::optional<std::string> {
        if (request.find("/missing") != std::string::npos)
            return std::string("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        if (request.find("/huge") != std::string::npos)
            return LoopbackHttpServer::Ok(std::string(kMaxListBytes + 1, '1'));
        return LoopbackHttpServer::Ok("1.2.3.4:80\n5.6.7.8:8080\n");
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(list.port());
    std::string error;
    ASSERT_TRUE(sources_.add(base + "/list.txt", "http", error));
    ASSERT_TRUE(sources_.add(base + "/missing", "http", error));
    ASSERT_TRUE(sources_.add(base + "/huge", "http", error));
    std::vector<ListSource> after;
    ASSERT_TRUE(sources_.fetch("", RealListFetcher(), after, error));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].count, 2);
    EXPECT_EQ(after[1].error, "the server answered with status 404");
    EXPECT_EQ(after[2].error, "the list is larger than 8 MiB");
    EXPECT_EQ(list.requests().size(), 3u);

    // While anonymity is on the download goes to the Gateway's port, never
    // straight to the list's site.
    LoopbackHttpServer gateway([](const std::string&) -> std::optional<std::string> {
        return LoopbackHttpServer::Ok("9.9.9.9:3128\n");
    });
    DwordSetting useProxy(settings::kUseProxy);
    useProxy.set(1);
    useProxy.write();
    DwordSetting localPort(settings::kLocalPort);
    localPort.set(gateway.port());
    localPort.write();
    ASSERT_TRUE(sources_.fetch(base + "/list.txt", RealListFetcher(), after, error));
    EXPECT_EQ(list.requests().size(), 3u);
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].rfind("GET " + base + "/list.txt HTTP/1.1\r\n", 0), 0u)
        << gateway.requests()[0];
    EXPECT_EQ(after[0].count, 1);
}

}  // namespace
}  // namespace veilport::proxypool

namespace veilport::proxypool {
namespace {

TEST(BuildSupply, ServiceEntriesFirstThenSourcesWithoutRepeats) {
    auto listed = [](std::string scheme, std::string host, int port) {
        ListedProxy proxy;
        proxy.scheme = std::move(scheme);
        proxy.host = std::move(host);
        proxy.port = port;
        return proxy;
    };
    const std::vector<SuppliedProxy> supplied = {
        {listed("http", "1.1.1.1", 80), "/lists/a.txt"},
        {listed("socks5", "1.1.1.1", 80), "/lists/a.txt"},
        {listed("http", "9.9.9.9", 3128), "https://lists.example/b"},
    };
    const auto rows = BuildSupply(
        "1.1.1.1:80->Niger<br />2.2.2.2:80->X <supports POST><br />2.2.2.2:80->X<br />", supplied);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].entry, "1.1.1.1:80->Niger");
    EXPECT_EQ(rows[0].source, kServiceSourceName);
    EXPECT_EQ(rows[1].picture, 1);
    EXPECT_EQ(rows[2].entry, "2.2.2.2:80->X");  // the service's own duplicates stay
    EXPECT_EQ(rows[3].entry, "socks5://1.1.1.1:80");
    EXPECT_EQ(rows[3].source, "/lists/a.txt");
    EXPECT_EQ(rows[4].entry, "9.9.9.9:3128");
    EXPECT_EQ(rows[4].proxy.port, 3128);
    // Without a service, the sources alone.
    EXPECT_EQ(BuildSupply("", supplied).size(), 3u);
}

}  // namespace
}  // namespace veilport::proxypool
