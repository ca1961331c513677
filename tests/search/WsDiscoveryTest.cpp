// WS-Discovery: answers in the forms wsdd and Windows hosts send, read
// alone, and one probe a search against a responder on the loopback
// interface that the test starts.
#include <gtest/gtest.h>

#include "search/WsDiscovery.h"
#include "search/WsdResponder.h"

namespace
{

const std::string Id = "urn:uuid:5f0c6f2a-1d2b-4c3d-8e4f-a0b1c2d3e4f5";

TEST(WsDiscoveryAnswer, ComputersAreTakenAndEverythingElseIsNot)
{
    struct Case
    {
        std::string answer;
        std::vector<std::string> addresses;
    } cases[] = {
        // wsdd gives no transport address: the host is the sender.
        {WsdAnswer("wsdd-computer.xml", Id), {"10.1.2.3"}},
        {WsdAnswer("windows-computer.xml", Id), {"192.168.1.20", "[fe80::1c2d:3e4f:5a6b:7c8d]"}},
        {WsdAnswer("printer.xml", Id), {}},
        {WsdAnswer("hello.xml", Id), {}},
        {WsdAnswer("wsdd-computer.xml", "urn:uuid:another-probe"), {}},
        // Cut off inside the types.
        {WsdAnswer("wsdd-computer.xml", Id).substr(0, WsdAnswer("wsdd-computer.xml", Id).find("</wsd:Types>")), {}},
        {"", {}},
        {"<<<>>><a:RelatesTo>" + Id + "</a:RelatesTo><Types>pub:Computer", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WsdComputerAddresses(c.answer, Id, "10.1.2.3"), c.addresses) << c.answer.substr(0, 400);
}

TEST(WsDiscoveryAnswer, ProbeCarriesItsIdAndAsksForDevices)
{
    std::string probe = WsdProbeMessage(Id);
    EXPECT_NE(probe.find("<wsa:MessageID>" + Id + "</wsa:MessageID>"), std::string::npos);
    EXPECT_NE(probe.find("<wsd:Types>wsdp:Device</wsd:Types>"), std::string::npos);
    EXPECT_NE(probe.find("/discovery/Probe</wsa:Action>"), std::string::npos);
}

TEST(WsDiscoveryProbe, TakesTheComputersThatAnswerWithinTheLimitEachOnce)
{
    WsdResponder responder({WsdAnswer("printer.xml"), WsdAnswer("wsdd-computer.xml"), WsdAnswer("windows-computer.xml"),
                                 WsdAnswer("wsdd-computer.xml"), WsdAnswer("wsdd-computer.xml", "urn:uuid:old")});
    ASSERT_NE(responder.Port(), 0);
    WsdTarget target{"127.0.0.1", responder.Port(), 1500};
    std::vector<std::string> found = WsdDiscover(target, {});
    EXPECT_EQ(found, (std::vector<std::string>{"127.0.0.1", "192.168.1.20", "[fe80::1c2d:3e4f:5a6b:7c8d]"}));
    EXPECT_NE(responder.Probe().find("wsdp:Device"), std::string::npos);
}

TEST(WsDiscoveryProbe, StopEndsTheWaitAndABadAddressFindsNothing)
{
    WsdResponder responder({});
    WsdTarget target{"127.0.0.1", responder.Port(), 600000};
    // Without the stop this would wait ten minutes; the test's own limit would end it.
    EXPECT_TRUE(WsdDiscover(target, [] { return true; }).empty());
    EXPECT_TRUE(WsdDiscover({"not an address", 3702, 600000}, {}).empty());
}

}  // namespace
