#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/secret/KeptPasswords.h"
#include "proxypool/MyProxiesFile.h"
#include "proxypool/TestAndAdopt.h"
#include "settings/DwordSetting.h"
#include "settings/StringSetting.h"
#include "support/FakeProxyTester.h"
#include "support/PoolFakes.h"
#include "support/TempHome.h"

namespace veilport::proxypool {
namespace {

using namespace veilport::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class AdoptTest : public ::testing::Test {
protected:
    AdoptTest() {
        StringSetting(settings::kAppPath).set(home.veilportHome().string());
        dialog.live = {{"1.2.3.4:80", 100}, {"5.6.7.8:3128", 20}};
    }

    static std::string FileText() {
        std::ifstream in(MyProxiesPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    veilport::testing::TempHome home;
    CallLog log;
    FakeGateway gateway{log};
    FakeUi ui{log};
    veilport::testing::FakeProxyTester dialog{log};
    TestedProxyList tested;
    AdoptContext context{tested, dialog, gateway, ui, ui, ui};
};

TEST_F(AdoptTest, ANewProxyEntersTheListAndTheFileUnderItsNormalisedKey) {
    const std::string entry = "1.2.3.4:0080->X <supports POST>";
    EXPECT_EQ(TestAndAdopt(entry, "X <supports POST>", AdoptEntryPoint::NewList, context),
              AdoptOutcome::Adopted);
    ASSERT_EQ(tested.rowCount(), 1);
    EXPECT_EQ(tested.row(0),
              (ProxyRecord{"1.2.3.4:80", "X <supports POST>", "100 milliseconds", "16.56 KB/sec"}));
    EXPECT_EQ(FileText(), entry + "\n");
    EXPECT_THAT(log, ElementsAre("dialog 1.2.3.4 80 " + entry, "dropDown add " + entry));
    // Anonymity is off: ProxyName is still written by the tester, nothing else moves.
    EXPECT_EQ(StringSetting(settings::kProxyName).get(), entry);
}

TEST_F(AdoptTest, AKnownProxyIsReplacedInPlaceAndNotAppendedAgain) {
    for (const auto entryPoint : {AdoptEntryPoint::NewList, AdoptEntryPoint::Wizard,
                                  AdoptEntryPoint::AddPanel, AdoptEntryPoint::StatusPanelNew}) {
        tested.clear();
        ASSERT_TRUE(SaveTestedProxies(tested).ok);
        tested.appendRow({"9.9.9.9:1", "", "Not Tested", ""});
        tested.appendRow({"1.2.3.4:80", "Old", "Not Tested", ""});
        tested.appendRow({"8.8.8.8:1", "", "Not Tested", ""});
        log.clear();
        EXPECT_EQ(TestAndAdopt("1.2.3.4:80->New", "New", entryPoint, context),
                  AdoptOutcome::Adopted);
        ASSERT_EQ(tested.rowCount(), 3);
        EXPECT_EQ(tested.row(1),
                  (ProxyRecord{"1.2.3.4:80", "New", "100 milliseconds", "16.56 KB/sec"}));
        EXPECT_EQ(FileText(), "");
        EXPECT_THAT(log, ElementsAre("dialog 1.2.3.4 80 1.2.3.4:80->New"));
    }
}

TEST_F(AdoptTest, WithAnonymityOnTheGatewaySwitchesUpstreamAndTheStatusLineSaysSo) {
    DwordSetting(settings::kUseProxy).set(1);
    EXPECT_EQ(TestAndAdopt("5.6.7.8:3128", "", AdoptEntryPoint::AddPanel, context),
              AdoptOutcome::Adopted);
    EXPECT_THAT(log, ElementsAre("dialog 5.6.7.8 3128 5.6.7.8:3128", "dropDown add 5.6.7.8:3128",
                                 "updateUpstream 5.6.7.8 3128",
                                 "status Current IP Address in use: 5.6.7.8:3128"));
    EXPECT_EQ(StringSetting(settings::kProxyName).get(), "5.6.7.8:3128");
    EXPECT_EQ(tested.row(0).country, "");
}

TEST_F(AdoptTest, ACancelledOrFailedTestAdoptsNothing) {
    DwordSetting(settings::kUseProxy).set(1);
    dialog.result = ProxyTester::Result::Cancel;
    EXPECT_EQ(TestAndAdopt("1.2.3.4:80", "", AdoptEntryPoint::NewList, context),
              AdoptOutcome::NotAdopted);
    dialog.result = ProxyTester::Result::Ok;
    EXPECT_EQ(TestAndAdopt("7.7.7.7:80", "", AdoptEntryPoint::NewList, context),
              AdoptOutcome::NotAdopted);
    EXPECT_EQ(tested.rowCount(), 0);
    EXPECT_EQ(FileText(), "");
    EXPECT_THAT(log, Not(Contains(::testing::StartsWith("updateUpstream"))));
}

// The test passed, then the user pressed Cancel: the proxy in use stays.
TEST_F(AdoptTest, CancelAfterAPassedTestLeavesTheProxyInUse) {
    StringSetting(settings::kProxyName).set("9.9.9.9:80->Before");
    dialog.live["1.2.3.4:80"] = 50;
    dialog.result = ProxyTester::Result::Cancel;
    EXPECT_EQ(TestAndAdopt("1.2.3.4:80", "", AdoptEntryPoint::NewList, context),
              AdoptOutcome::NotAdopted);
    EXPECT_EQ(StringSetting(settings::kProxyName).get(), "9.9.9.9:80->Before");
}

TEST_F(AdoptTest, OkWithoutAStartActsOnTheResultsOfThePreviousRun) {
    dialog.pressStart = false;
    DwordSetting(settings::kFail).set(0);
    StringSetting(settings::kTmpResponseTime).set("42 milliseconds");
    StringSetting(settings::kTmpDownloadSpeed).set("39.43 KB/sec");
    EXPECT_EQ(TestAndAdopt("3.3.3.3:8", "", AdoptEntryPoint::AddPanel, context),
              AdoptOutcome::Adopted);
    EXPECT_EQ(tested.row(0).responseTime, "42 milliseconds");
}

TEST_F(AdoptTest, TestProxyOnADeadRowRemovesItFromTheViewOnly) {
    tested.appendRow({"1.2.3.4:80", "DE", "Not Tested", ""});
    tested.appendRow({"7.7.7.7:80", "Dead", "Not Tested", ""});
    ASSERT_TRUE(SaveTestedProxies(tested).ok);
    DwordSetting(settings::kUseProxy).set(1);
    EXPECT_EQ(TestTestedProxy(1, context), AdoptOutcome::NotAdopted);
    ASSERT_EQ(tested.rowCount(), 1);
    EXPECT_EQ(FileText(), "1.2.3.4:80->DE\n7.7.7.7:80->Dead\n");
}

TEST_F(AdoptTest, TestProxyOnALiveRowBringsItBackAtTheEndAndSavesWhileAnonymous) {
    tested.appendRow({"1.2.3.4:0080", "DE", "Not Tested", ""});
    tested.appendRow({"5.6.7.8:3128", "", "Not Tested", ""});
    ASSERT_TRUE(SaveTestedProxies(tested).ok);
    EXPECT_EQ(TestTestedProxy(0, context), AdoptOutcome::Adopted);
    ASSERT_EQ(tested.rowCount(), 2);
    EXPECT_EQ(tested.row(1), (ProxyRecord{"1.2.3.4:80", "DE", "100 milliseconds", "16.56 KB/sec"}));
    // Anonymity off: the file is not touched, and nothing is appended for Test Proxy.
    EXPECT_EQ(FileText(), "1.2.3.4:0080->DE\n5.6.7.8:3128->\n");

    DwordSetting(settings::kUseProxy).set(1);
    log.clear();
    EXPECT_EQ(TestTestedProxy(0, context), AdoptOutcome::Adopted);
    EXPECT_THAT(log,
                ElementsAre("dialog 5.6.7.8 3128 5.6.7.8:3128", "updateUpstream 5.6.7.8 3128"));
    EXPECT_EQ(FileText(), "1.2.3.4:80->DE\n5.6.7.8:3128->\n");
}

TEST_F(AdoptTest, AFileThatCannotBeWrittenStopsTheFlowBeforeTheSwitch) {
    std::filesystem::create_directory(MyProxiesPath());
    DwordSetting(settings::kUseProxy).set(1);
    EXPECT_EQ(TestAndAdopt("1.2.3.4:80", "", AdoptEntryPoint::Wizard, context),
              AdoptOutcome::FileError);
    EXPECT_EQ(tested.rowCount(), 1);
    EXPECT_THAT(log, Contains("message Access to " + MyProxiesPath().string() + " was denied."));
    EXPECT_THAT(log, Not(Contains(::testing::StartsWith("updateUpstream"))));
}

}  // namespace
}  // namespace veilport::proxypool

namespace veilport::proxypool {
namespace {

// However the password comes (in the text, or typed apart as the add panel
// does), it reaches the password store and no stored text.
TEST_F(AdoptTest, APasswordGoesToTheStoreAndNeverIntoProxyNameOrTheFile) {
    secret::KeptPasswords store(nullptr);
    context.passwords = &store;
    dialog.live = {{"127.0.0.9:1080", 5}, {"127.0.0.8:1080", 5}};
    EXPECT_EQ(TestAndAdopt("socks5://alice@127.0.0.9:1080", "", AdoptEntryPoint::AddPanel, context,
                           "typed apart"),
              AdoptOutcome::Adopted);
    EXPECT_EQ(TestAndAdopt("socks5://bob:in%20text@127.0.0.8:1080", "", AdoptEntryPoint::AddPanel,
                           context),
              AdoptOutcome::Adopted);
    EXPECT_EQ(store.lookup({"socks5", "alice", "127.0.0.9", 1080}), "typed apart");
    EXPECT_EQ(store.lookup({"socks5", "bob", "127.0.0.8", 1080}), "in text");
    EXPECT_EQ(StringSetting(settings::kProxyName).get(), "socks5://bob@127.0.0.8:1080");
    EXPECT_EQ(FileText(), "socks5://alice@127.0.0.9:1080\nsocks5://bob@127.0.0.8:1080\n");
    EXPECT_EQ(tested.row(0).address, "socks5://alice@127.0.0.9:1080");
}

}  // namespace
}  // namespace veilport::proxypool
